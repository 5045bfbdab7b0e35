// The delay positions of a stretch's Sin updates, `width` updates at a time in the lanes of the
// compiler's vector types: the same IEEE operations as one update at a time, lane by lane. The
// baseline runs two at a time; a form whose registers hold more (AVX2's four doubles, AVX-512's
// eight) includes this inside its own target region and runs as many as they hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dsp/cos_table.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

template <int32_t width>
struct SweepVectors;

template <>
struct SweepVectors<2> {
    using Doubles = double __attribute__((vector_size(16)));
    using Floats = float __attribute__((vector_size(8)));
    using Ints = int32_t __attribute__((vector_size(8)));
};

template <>
struct SweepVectors<4> {
    using Doubles = double __attribute__((vector_size(32)));
    using Floats = float __attribute__((vector_size(16)));
    using Ints = int32_t __attribute__((vector_size(16)));
};

template <>
struct SweepVectors<8> {
    using Doubles = double __attribute__((vector_size(64)));
    using Floats = float __attribute__((vector_size(32)));
    using Ints = int32_t __attribute__((vector_size(32)));
};

// The positions the Sin updates from `tables` give, between the bounds the updates read: `low`,
// and `span` above it. `tables` holds the updates' table positions, padded to a whole number of
// `width` with positions no read leaves the table from (tablePositionsAhead); as many positions
// come out. A stretch's positions rarely cross more than one entry of the table: there each lane
// chooses between the entries read once for the stretch, and only a sweep fast enough to cross
// more reads the table lane by lane.
template <int32_t width, SweepVariant variant>
inline void sinPositionsInLanes(const float* tables, int32_t updates, float step, double low,
                                double span, float* positions) {
    using V = SweepVectors<width>;
    using Doubles = typename V::Doubles;
    if (updates <= 0) return;
    // The positions only rise or only fall, so the first and the last bound the entries read.
    const auto entryOf = [step](float table) {
        return static_cast<int32_t>(static_cast<double>(table) + step);
    };
    const int32_t firstEntry = entryOf(tables[0]);
    const int32_t lastEntry = entryOf(tables[updates - 1]);
    const int32_t lowest = firstEntry < lastEntry ? firstEntry : lastEntry;
    const bool twoEntries =
        (firstEntry < lastEntry ? lastEntry - firstEntry : firstEntry - lastEntry) <= 1;
    const auto entry = [](int32_t e) {
        return static_cast<double>(CosTable[static_cast<std::size_t>(e)]);
    };
    const Doubles none{};
    const Doubles lowestFrom = none + static_cast<double>(lowest);
    const Doubles atLowest = none + entry(lowest);
    const Doubles afterLowest = none + entry(lowest + 1);
    const Doubles twoAfter =
        none + (variant == SweepVariant::Interpolating && twoEntries ? entry(lowest + 2) : 0.0);
    for (int32_t j = 0; j < updates; j += width) {
        typename V::Floats t;
        std::memcpy(&t, tables + j, sizeof t);
        const Doubles p = __builtin_convertvector(t, Doubles) + static_cast<double>(step);
        const typename V::Ints i =
            __builtin_convertvector(p, typename V::Ints);  // p is not below 0
        const Doubles from = __builtin_convertvector(i, Doubles);
        Doubles here{};
        Doubles next{};
        if (twoEntries) {
            const auto onLowest = from == lowestFrom;
            here = onLowest ? atLowest : afterLowest;
            next = onLowest ? afterLowest : twoAfter;
        } else {
            for (int32_t lane = 0; lane < width; ++lane) {
                here[lane] = entry(i[lane]);
                if constexpr (variant == SweepVariant::Interpolating)
                    next[lane] = entry(i[lane] + 1);
            }
        }
        Doubles shape = here;
        if constexpr (variant == SweepVariant::Interpolating) {
            shape = here * ((from + 1.0) - p) + next * (p - from);
        }
        const typename V::Floats position =
            __builtin_convertvector(low + span * shape, typename V::Floats);
        std::memcpy(positions + j, &position, sizeof position);
    }
}

// Either variant's, as a form's runner takes them (dsp/sweep_positions.h).
template <int32_t width>
inline void sinPositionsEither(SweepVariant variant, const float* tables, int32_t updates,
                               float step, double low, double span, float* positions) {
    if (variant == SweepVariant::Interpolating) {
        sinPositionsInLanes<width, SweepVariant::Interpolating>(tables, updates, step, low, span,
                                                                positions);
    } else {
        sinPositionsInLanes<width, SweepVariant::Plain>(tables, updates, step, low, span,
                                                        positions);
    }
}

}  // namespace sweep
}  // namespace tavrenix
