// The Sin sweep's updates of a stretch worked out ahead of its samples. One update hangs on the one
// before it only through the table position, a float plus the step; the delay position it gives,
// through the raised cosine, hangs on nothing but that table position. So the table positions of a
// stretch are formed first, one after the other, and the delay positions after them, several
// updates at a time in the lanes of a vector (dsp/sweep_lanes.h). Where no turn falls within the
// stretch these are the very bits that update() gives one update at a time.
#pragma once

#include <cstdint>

#include "dsp/lanes.h"
#include "dsp/sweep.h"
#include "dsp/sweep_motion.h"
#include "dsp/sweep_positions.h"

namespace tavrenix {
namespace sweep {

// The most updates any form works out at once (AVX-512's eight doubles): the table positions are
// padded to a whole number of them.
constexpr int32_t kMostSweepLanes = 8;

// Room for a stretch's table positions, or for the positions they give, with the padding.
constexpr int32_t kAheadRoom = lanes::kStretch + kMostSweepLanes;

// The table positions that `updates` Sin updates step from, one after the other from `table` on,
// padded with the last of them to a whole number of kMostSweepLanes, so that any form's lanes can
// take the updates in full vectors; `after` is where the last update leaves the table. False where
// the updates cannot be worked out ahead: where one of them would turn (its position on or past a
// turn, where the step changes along the way, which only update() follows), or where a read would
// need the index held back from the table's end (tableIndex). A float plus a fixed step never moves
// back, so the first and the last positions bound all of them; a NaN or an infinity fails the test.
template <SweepVariant variant>
inline bool tablePositionsAhead(float table, float step, int32_t updates, float* tables,
                                float& after) {
    for (int32_t j = 0; j < updates; ++j) {
        tables[j] = table;
        table = stepped(table, step);
    }
    after = table;
    if (updates == 0) return true;
    for (int32_t j = updates; j % kMostSweepLanes != 0; ++j) tables[j] = tables[updates - 1];
    const auto inside = [step](float t) {
        const double p = static_cast<double>(t) + step;
        return t > kLowerTurn && t < kUpperTurn<variant> && p >= 0.0 && p < kLastIndex<variant>;
    };
    return inside(tables[0]) && inside(tables[updates - 1]);
}

}  // namespace sweep
}  // namespace tavrenix
