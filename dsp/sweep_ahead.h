// The Sin sweep's updates of a stretch worked out ahead of its samples. One update hangs on the one
// before it only through the table position, a float plus the step; the delay position it gives,
// through the raised cosine, hangs on nothing but that table position. So the table positions of a
// stretch are formed first, one after the other, and the delay positions after them, each apart
// from the others, which lets the processor work on several at once. Where no turn falls within the
// stretch these are the very bits that update() gives one update at a time.
#pragma once

#include <cstdint>

#include "dsp/cos_table.h"
#include "dsp/sweep.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

// The raised cosine at table position p, read from the table itself: what tableShape gives from
// any entries it may hold, since those are always the ones this reads.
template <SweepVariant variant>
inline double shapeAt(double p) {
    const int32_t i = tableIndex<variant>(p);
    const double here = CosTable[static_cast<std::size_t>(i)];
    if constexpr (variant == SweepVariant::Interpolating) {
        const double next = CosTable[static_cast<std::size_t>(i) + 1];
        const double from = i;
        return here * ((from + 1.0) - p) + next * (p - from);
    } else {
        return here;
    }
}

// The table positions that `updates` Sin updates step from, one after the other from `table` on,
// and in `after` where the last of them leaves the table. False where one of the updates would
// turn (its position on or past a turn): the steps then change along the way, which only update()
// follows. A float plus a fixed step never moves back, so the first and the last positions bound
// all of them; a NaN or an infinity fails the test.
template <SweepVariant variant>
inline bool tablePositionsAhead(float table, float step, int32_t updates, float* tables,
                                float& after) {
    for (int32_t j = 0; j < updates; ++j) {
        tables[j] = table;
        table = stepped(table, step);
    }
    after = table;
    const auto inside = [](float t) { return t > kLowerTurn && t < kUpperTurn<variant>; };
    return updates == 0 || (inside(tables[0]) && inside(tables[updates - 1]));
}

// The position the Sin update from table position `table` gives, between the bounds the update
// reads: `low`, and `span` above it.
template <SweepVariant variant>
inline float sinPosition(float table, float step, double low, double span) {
    const double p = static_cast<double>(table) + step;
    return static_cast<float>(low + span * shapeAt<variant>(p));
}

}  // namespace sweep
}  // namespace tavrenix
