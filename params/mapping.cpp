// How a normalised parameter value becomes the delay positions, sweep bounds, rates, mode and
// gains that the audio path reads, and how the host reads the values back.
#include <cmath>
#include <limits>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "params/parameters.h"

namespace {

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

}  // namespace

int32_t truncateToInt(double value) {
    constexpr double kBelowRange = static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0;
    constexpr double kAboveRange = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
    if (std::isnan(value)) return 0;
    if (value <= kBelowRange) return std::numeric_limits<int32_t>::min();
    if (value >= kAboveRange) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t sweepModeFor(float value) { return truncateToInt(value * 2.9); }

void SweepDelayCore::setParameter(int32_t index, float value) {
    // A NaN has no place on any scale: it changes nothing, neither the program nor the instance.
    if (index < 0 || index >= kNumParams || std::isnan(value)) {
        return;
    }
    (currentProgram().*kParameters[index].programField).set(value);

    switch (index) {
        case kDelay: {
            fDelay.set(value);
            const double d = value * kDelayScale;
            float base = static_cast<float>(d);
            if (d > kDelayCeiling) base = nearest(kDelayCeiling);
            if (base < kDelayFloor) base = nearest(kDelayFloor);
            delayBase.set(base);
            // A Delay change restarts the sweep from its low end, in every mode (as a table index,
            // 0.01 to 0.95 lies within the first interval of CosTable).
            tablePos.set(base);
            sweepPos.set(base);
            restDelay.set(base);
            const double top = static_cast<double>(rangeSpan.get()) + base;
            float max = static_cast<float>(top);
            if (top > kSweepMaxCeilingAfterDelay) max = nearest(kSweepMaxCeilingAfterDelay);
            sweepMin.set(base);
            sweepMax.set(holdWithinReach(max, sweepReach));
            rateStep();
            break;
        }
        case kEffect:
            fEffect.set(value < kEffectFloor ? nearest(kEffectFloor) : value);
            break;
        case kFeedback:
            fFeedback.set(value);
            break;
        case kSweepTime:
            fSweepTime.set(value < kSweepTimeFloor ? nearest(kSweepTimeFloor) : value);
            rateStep();
            break;
        case kRange: {
            fGetRange.set(value);
            const double span = value * kRangeScale;
            const float base = delayBase.get();
            rangeSpan.set(static_cast<float>(span));
            float max = static_cast<float>(span + base);
            if (max > kSweepMaxCeilingAfterRange) max = nearest(kSweepMaxCeilingAfterRange);
            // Only a Range far below 0 (or -inf) would push the bound beyond the line's reach.
            sweepMin.set(base < kSweepMinFloor ? nearest(kSweepMinFloor) : base);
            sweepMax.set(holdWithinReach(max, sweepReach));
            rateStep();
            break;
        }
        case kSweep: {
            fSweep.set(value);
            const int32_t mode = sweepModeFor(value);
            sweepMode.set(mode);
            // Switching OFF (also when already OFF) puts the delay back at rest at once.
            if (mode == kSweepOff) {
                sweepPos.set(restDelay.get());
                tablePos.set(0.0f);
            }
            break;
        }
        case kPan:
            fPan.set(value);
            break;
        default:
            break;
    }
}

// Rate step shared by Delay, SweepTime and Range. The Triangle rate divides by the stored sweep
// time before its floor applies; once any SweepTime has been set the floor is already in place.
void SweepDelayCore::rateStep() {
    float time = fSweepTime.get();
    const double span = static_cast<double>(sweepMax.get()) - sweepMin.get();
    triangleRate.set(static_cast<float>(span * kTriangleRateFactor / time));
    if (time < kSweepTimeFloor) {
        time = nearest(kSweepTimeFloor);
        fSweepTime.set(time);
    }
    sineRate.set(static_cast<float>(kSineRateFactor / time));
}

float SweepDelayCore::getParameter(int32_t index) const {
    if (index < 0 || index >= kNumParams) return 0.0f;
    if (index == kSweep) {
        // The mode, not the value sent: mode x 10/19, so that 2.9 times it selects the mode again.
        const double shown = sweepMode.get() * kSweepReadBackScale;
        return shown > kSweepReadBackCeiling ? nearest(kSweepReadBackCeiling)
                                             : static_cast<float>(shown);
    }
    return (this->*kParameters[index].readBack).get();
}
