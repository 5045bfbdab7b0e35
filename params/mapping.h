// The arithmetic by which a normalised parameter value becomes the delay positions, sweep bounds,
// rates and gains that the audio paths read, and by which the host reads SWEEP back. The instance
// (SweepDelayCore::setParameter) decides which of these a change works out, and in what order.
// Inline: a host's automation may change a parameter on every block.
#pragma once

#include <cstdint>

#include "dsp/delay_line.h"

namespace tavrenix {
namespace mapping {

// Delay: 0..1 maps to delay positions 0..0.2, bounded to 0.01..0.95.
constexpr double kDelayScale = 0.2;
constexpr double kDelayFloor = 0.01;
constexpr double kDelayCeiling = 0.95;
// Range: 0..1 maps to a sweep width of 0..0.2 delay positions.
constexpr double kRangeScale = 0.2;
// The upper sweep bound has two ceilings, one after a Delay change and one after a Range change;
// parameter values from 0 to 1 reach neither (the bound is then at most 0.4).
constexpr double kSweepMaxCeilingAfterDelay = 0.995;
constexpr double kSweepMaxCeilingAfterRange = 0.95;
constexpr double kSweepMinFloor = 0.002;
constexpr double kEffectFloor = 0.05;
constexpr double kSweepTimeFloor = 0.015;
// A Triangle ramp from one bound to the other takes fSweepTime / 2.267e-6 sweep updates, about
// fSweepTime x 20 s at 44.1 kHz with one update every second sample.
constexpr double kTriangleRateFactor = 2.267e-6;
// 255.5 x 2.267e-6: in the same number of updates the Sin covers 255.5 table entries, from the low
// end of CosTable to its peak at entry 256.
constexpr double kSineRateFactor = 0.0005792185;
// getParameter(SWEEP): mode x 10/19, so that 2.9 times the read-back selects the same mode again.
constexpr double kSweepReadBackScale = 0.5263157894736842;
constexpr double kSweepReadBackCeiling = 0.99;

// A bound that replaces a value is stored as the float nearest the bound.
constexpr float nearest(double bound) { return static_cast<float>(bound); }

// Delay as a delay position: 0..1 maps to 0..0.2, held to 0.01..0.95.
inline float delayPosition(float value) {
    const double d = value * kDelayScale;
    float base = static_cast<float>(d);
    if (d > kDelayCeiling) base = nearest(kDelayCeiling);
    if (base < kDelayFloor) base = nearest(kDelayFloor);
    return base;
}

// The upper sweep bound after a Delay change: the Range span above the new position, under its
// ceiling and within the reach of the line.
inline float sweepMaxAfterDelay(float span, float base, float reach) {
    const double top = static_cast<double>(span) + base;
    float max = static_cast<float>(top);
    if (top > kSweepMaxCeilingAfterDelay) max = nearest(kSweepMaxCeilingAfterDelay);
    return holdWithinReach(max, reach);
}

// Effect and SweepTime after their floors.
inline float effectGain(float value) {
    return value < kEffectFloor ? nearest(kEffectFloor) : value;
}

inline float sweepTimeAfterFloor(float value) {
    return value < kSweepTimeFloor ? nearest(kSweepTimeFloor) : value;
}

// The sweep's span and bounds after a Range change, above the delay position `base`.
struct RangeBounds {
    float span;
    float min;
    float max;
};

inline RangeBounds rangeBounds(float value, float base, float reach) {
    const double span = value * kRangeScale;
    // The bound is worked out from the span before it is rounded to float.
    float max = static_cast<float>(span + base);
    if (max > kSweepMaxCeilingAfterRange) max = nearest(kSweepMaxCeilingAfterRange);
    // Only a Range far below 0 (or -inf) would push the bound beyond the line's reach.
    return {static_cast<float>(span), base < kSweepMinFloor ? nearest(kSweepMinFloor) : base,
            holdWithinReach(max, reach)};
}

// The rates of the sweep between its bounds at a sweep time: the Triangle's step per update,
// worked out from the time as stored (before its floor, which only a fresh instance lacks), and
// the Sin's step in table entries from the time after its floor.
inline float triangleRate(float max, float min, float time) {
    const double span = static_cast<double>(max) - min;
    return static_cast<float>(span * kTriangleRateFactor / time);
}

inline float sineRate(float time) { return static_cast<float>(kSineRateFactor / time); }

// getParameter(SWEEP): the mode, not the value sent, scaled so that the read-back selects the
// same mode again.
inline float sweepReadBack(int32_t mode) {
    const double shown = mode * kSweepReadBackScale;
    return shown > kSweepReadBackCeiling ? nearest(kSweepReadBackCeiling)
                                         : static_cast<float>(shown);
}

}  // namespace mapping
}  // namespace tavrenix
