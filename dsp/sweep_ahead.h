// The Sin sweep's updates of a stretch worked out ahead of its samples. One update hangs on the one
// before it only through the table position, a float plus the step; the delay position it gives,
// through the raised cosine, hangs on nothing but that table position. So the table positions of a
// stretch are formed first, one after the other, and the delay positions after them, two updates
// at a time in the lanes of a vector. Where no turn falls within the stretch these are the very
// bits that update() gives one update at a time: the same IEEE operations, lane by lane.
#pragma once

#include <cstdint>
#include <cstring>

#include "dsp/cos_table.h"
#include "dsp/sweep.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

// Two updates' values side by side, in whatever vector registers the processor has (SSE2, NEON,
// WebAssembly SIMD); the compiler's vector types keep the arithmetic IEEE, lane by lane.
using TwoDoubles = double __attribute__((vector_size(16)));
using TwoFloats = float __attribute__((vector_size(8)));
using TwoInts = int32_t __attribute__((vector_size(8)));

// The table positions that `updates` Sin updates step from, one after the other from `table` on,
// with one more after them, so that the updates can be taken in twos; `after` is where the last
// update leaves the table. False where the updates cannot be worked out ahead: where one of them
// would turn (its position on or past a turn, where the step changes along the way, which only
// update() follows), or where a read would need the index held back from the table's end
// (tableIndex). A float plus a fixed step never moves back, so the first and the last positions
// bound all of them; a NaN or an infinity fails the test.
template <SweepVariant variant>
inline bool tablePositionsAhead(float table, float step, int32_t updates, float* tables,
                                float& after) {
    for (int32_t j = 0; j < updates; ++j) {
        tables[j] = table;
        table = stepped(table, step);
    }
    after = table;
    if (updates == 0) return true;
    tables[updates] = tables[updates - 1];
    const auto inside = [step](float t) {
        const double p = static_cast<double>(t) + step;
        return t > kLowerTurn && t < kUpperTurn<variant> && p >= 0.0 && p < kLastIndex<variant>;
    };
    return inside(tables[0]) && inside(tables[updates - 1]);
}

// The positions the Sin updates from `tables` give (tablePositionsAhead's, which no read leaves the
// table from), between the bounds the updates read: `low`, and `span` above it. One more position
// than updates where their number is odd.
template <SweepVariant variant>
inline void sinPositionsAhead(const float* tables, int32_t updates, float step, double low,
                              double span, float* positions) {
    for (int32_t j = 0; j < updates; j += 2) {
        TwoFloats t;
        std::memcpy(&t, tables + j, sizeof t);
        const TwoDoubles p = __builtin_convertvector(t, TwoDoubles) + static_cast<double>(step);
        const TwoInts i = __builtin_convertvector(p, TwoInts);  // floor: p is not below 0
        const TwoDoubles here = {CosTable[static_cast<std::size_t>(i[0])],
                                 CosTable[static_cast<std::size_t>(i[1])]};
        TwoDoubles shape = here;
        if constexpr (variant == SweepVariant::Interpolating) {
            const TwoDoubles next = {CosTable[static_cast<std::size_t>(i[0]) + 1],
                                     CosTable[static_cast<std::size_t>(i[1]) + 1]};
            const TwoDoubles from = __builtin_convertvector(i, TwoDoubles);
            shape = here * ((from + 1.0) - p) + next * (p - from);
        }
        const TwoFloats position = __builtin_convertvector(low + span * shape, TwoFloats);
        std::memcpy(positions + j, &position, sizeof position);
    }
}

}  // namespace sweep
}  // namespace tavrenix
