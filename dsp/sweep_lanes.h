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
// come out.
template <int32_t width, SweepVariant variant>
inline void sinPositionsInLanes(const float* tables, int32_t updates, float step, double low,
                                double span, float* positions) {
    using V = SweepVectors<width>;
    for (int32_t j = 0; j < updates; j += width) {
        typename V::Floats t;
        std::memcpy(&t, tables + j, sizeof t);
        const typename V::Doubles p =
            __builtin_convertvector(t, typename V::Doubles) + static_cast<double>(step);
        const typename V::Ints i =
            __builtin_convertvector(p, typename V::Ints);  // p is not below 0
        typename V::Doubles shape;
        for (int32_t lane = 0; lane < width; ++lane) {
            shape[lane] = CosTable[static_cast<std::size_t>(i[lane])];
        }
        if constexpr (variant == SweepVariant::Interpolating) {
            typename V::Doubles next;
            for (int32_t lane = 0; lane < width; ++lane) {
                next[lane] = CosTable[static_cast<std::size_t>(i[lane]) + 1];
            }
            const typename V::Doubles from = __builtin_convertvector(i, typename V::Doubles);
            shape = shape * ((from + 1.0) - p) + next * (p - from);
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
