// Changes that reach the accumulating path without a click: where each ramp starts from, and the
// changes that wait for a cross-fade. The samples themselves run in core/ramped_block.h.
#include <cmath>

#include "core/sweep_delay_core.h"
#include "dsp/accumulating.h"
#include "dsp/delay_line.h"
#include "params/parameters.h"

namespace tavrenix {

static_assert(kNumParams <= Ramps::kCapacity, "every parameter may wait for a cross-fade");

namespace {

uint32_t bitOf(int32_t index) { return uint32_t{1} << index; }

// The gains the accumulating path runs with, in double precision, as its samples take them.
struct Gains {
    double feedback;
    double effect;
    double left;
    double right;
};

Gains steadyGains(const MixControls& fields) {
    const double pan = fields.fPan.get();
    return {fields.fFeedback.get(), fields.fEffect.get(), accumulating::leftGain(pan),
            accumulating::rightGain(pan)};
}

// Where the gains stood at the last sample: on their ramp while it runs, else where the fields
// put them.
Gains gainsNow(const MixControls& fields, const Ramps& r) {
    if (r.gainsLeft == 0) return steadyGains(fields);
    const double remaining = r.gainsLeft * r.perSample;
    return {r.feedback.at(remaining), r.effect.at(remaining), r.left.at(remaining),
            r.right.at(remaining)};
}

}  // namespace

void SweepDelayCore::rampParameter(int32_t index, float value) {
    if (index < 0 || index >= kNumParams || std::isnan(value)) return;
    switch (kParameters[index].moves) {
        case Moves::Gain: {
            // A ramp that a change meets on its way starts again from where it has got to.
            const Gains from = gainsNow(*this, ramps);
            setParameter(index, value);
            const Gains to = steadyGains(*this);
            ramps.feedback.startFrom(from.feedback, to.feedback);
            ramps.effect.startFrom(from.effect, to.effect);
            ramps.left.startFrom(from.left, to.left);
            ramps.right.startFrom(from.right, to.right);
            ramps.gainsLeft = ramps.length;
            break;
        }
        case Moves::Tap: {
            if (ramps.fadeLeft > 0 || ramps.waiting != 0) {
                ramps.waiting |= bitOf(index);
                ramps.waitingValue[index] = value;
                break;
            }
            // The tap the last sample read fades out as the one the change gives fades in.
            const double back = samplesBehind(sweepPos.get(), samplesPerPosition);
            setParameter(index, value);
            startFade(back);
            break;
        }
        case Moves::Rates:
            setParameter(index, value);
            break;
    }
}

void SweepDelayCore::restartSweep() {
    // A Delay change waiting for the cross-fade restarts the sweep when it applies, with its own
    // value, which is the one to keep.
    if ((ramps.waiting & bitOf(kDelay)) != 0) return;
    const bool atOnce = ramps.fadeLeft == 0 && ramps.waiting == 0;
    rampParameter(kDelay, fDelay.get());
    if (atOnce) {
        motion.sweepCountdown = schedule.firstCountdown;
        motion.updatePhase = 0;
    }
}

void SweepDelayCore::holdGains() {
    const Gains now = steadyGains(*this);
    ramps.feedback = GainRamp{now.feedback, 0.0};
    ramps.effect = GainRamp{now.effect, 0.0};
    ramps.left = GainRamp{now.left, 0.0};
    ramps.right = GainRamp{now.right, 0.0};
}

void SweepDelayCore::startFade(double back) {
    ramps.fadingBack = back;
    ramps.fadeLeft = ramps.length;
}

// In index order, as the LV2 edition hands over the controls of one block.
void SweepDelayCore::applyWaitingChanges() {
    const uint32_t waiting = ramps.waiting;
    ramps.waiting = 0;
    for (int32_t i = 0; i < kNumParams; ++i) {
        if ((waiting & bitOf(i)) != 0) setParameter(i, ramps.waitingValue[i]);
    }
}

// Every ramp at its end at once, and what waited applied: for a line that starts again empty.
void SweepDelayCore::endRamps() {
    applyWaitingChanges();
    ramps.gainsLeft = 0;
    ramps.fadeLeft = 0;
}

}  // namespace tavrenix
