// Spread, the stereo instance's control in place of PAN: where the right side's sweep stands in
// its course against the left side's. One row per mark, in the style of the parameter table.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/cos_table.h"
#include "dsp/sweep_course.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {

// The marks, by the index the stereo instance takes.
enum SpreadIndex : int32_t {
    kSpreadTogether = 0,
    kSpreadQuarter = 1,
    kSpreadOpposite = 2,
    kNumSpreadMarks = 3,
};

// What a mark is: its name as a panel shows it, the angle it stands for, and that angle as a
// share of the period of the sweep's shape, by which the right side stands ahead of the left.
struct SpreadMark {
    const char* label;
    float degrees;
    double share;
};

namespace spread_table {

// clang-format off
constexpr SpreadMark kSpreadMarks[kNumSpreadMarks] = {
    // label, degrees, share of the shape's period
    // Together: each side sounds as the mono effect on its own input.
    {"0°",   0.0f,   0.0},
    // A quarter ahead: one side's comb climbs as the other's is at its top.
    {"90°",  90.0f,  0.25},
    // Opposite: one side's delay at its longest as the other's is at its shortest, the classic
    // stereo flange.
    {"180°", 180.0f, 0.5},
};
// clang-format on

}  // namespace spread_table

using spread_table::kSpreadMarks;

// A new stereo instance, and every mono factory preset in the stereo bank, plays opposite.
constexpr int32_t kDefaultSpread = kSpreadOpposite;

constexpr bool isSpreadMark(int32_t mark) { return mark >= 0 && mark < kNumSpreadMarks; }

// The LV2 control's symbol and name; its values are the marks' indices.
constexpr const char* kSpreadSymbol = "spread";
constexpr const char* kSpreadName = "Spread";

// The mark a control value selects: the nearest, held to the marks there are; -1 for a NaN, which
// selects nothing.
inline int32_t spreadMarkFor(float value) {
    if (std::isnan(value)) return -1;
    if (!(value > 0.0f)) return 0;
    if (value >= static_cast<float>(kNumSpreadMarks - 1)) return kNumSpreadMarks - 1;
    return static_cast<int32_t>(std::lround(value));
}

// How far along its course the right side's sweep stands ahead of the left's at a mark. The
// Triangle's shape repeats once a course (up and back down), so the share is of the course. The
// Sin's repeats once each way: its raised cosine runs through the whole table from the low end to
// the high end, so the share is of the table, counted along the course (and back at its ends).
inline double spreadAhead(int32_t mark, const sweep::Course& c) {
    if (!isSpreadMark(mark)) return 0.0;
    const double share = kSpreadMarks[mark].share;
    if (c.mode == kSweepSin) return share * kCosTableSize;
    return share * c.length;
}

}  // namespace tavrenix
