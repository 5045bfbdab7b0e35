// The accumulating path: reads the line with linear interpolation, pans the whole mix and adds
// it to what the host's outputs already hold, or writes it over them. What it does with one
// sample is oneSample below; the block around it is the one both paths share (core/block.h).
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/accumulating.h"
#include "dsp/delay_line.h"
#include "dsp/dispatch.h"
#include "dsp/hints.h"
#include "dsp/mix_controls.h"
#include "dsp/ramps.h"
#include "dsp/subnormals.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace accumulating {

// The line `distance` behind write slot w, interpolated between the two slots around it.
inline double interpolatedRead(const float* line, int32_t w, double distance) {
    const double r = wrapReadPosition(w - distance, kRing);
    const int32_t n = static_cast<int32_t>(r);
    const double f = r - n;
    const int32_t b = n + 1 > kRing - 1 ? 0 : n + 1;
    assert(n >= 0 && n < kRing && w >= 0 && w < kRing);
    return line[n] * (1.0 - f) + line[b] * f;
}

template <Outputs outputs>
struct Path {
    static constexpr SweepVariant kVariant = SweepVariant::Interpolating;

    // The delay position as a distance in samples behind the write slot, fraction and all.
    using Delay = double;
    static double delayOf(double perPosition, float position) {
        return samplesBehind(position, perPosition);
    }

    // PAN's gains, carried from sample to sample.
    using Mix = PanGains;
    static PanGains startMix(const MixControls& fields) { return PanGains(fields.fPan.get()); }

    using Settings = accumulating::Settings;
    using RampedSettings = accumulating::RampedSettings;
    static Settings settings(const MixControls& fields, const PanGains& gains) {
        return Settings{fields.fFeedback.get(), fields.fEffect.get(), gains};
    }

    static bool tooNearForGroups(double distance) { return distance <= kNearestGroupRead; }

    // The rest of one sample, reading `distance` behind the slot after w: returns the slot it
    // wrote.
    static TAVRENIX_ALWAYS_INLINE int32_t oneSample(const MixControls& fields, float* line,
                                                    int32_t w, double distance, float x,
                                                    PanGains& gains, float& left, float& right) {
        w = nextWriteSlot(w, kRing);
        const double delayed = interpolatedRead(line, w, distance);
        line[w] = feedbackWrite(x, fields.fFeedback.get(), delayed);
        const double y = mix(x, fields.fEffect.get(), delayed);
        gains.follow(fields.fPan.get());
        // Left is written before right is read: a host may hand the same buffer for both outputs.
        left = outputSample<outputs>(left, gains.left * y);
        right = outputSample<outputs>(right, gains.right * y);
        return w;
    }

    static const dispatch::Chosen<GroupRunner>& groups() { return chosenGroups(outputs); }

    // While ramps run (dsp/ramps.h): the same sample with the gains where their ramp has them
    // after sample k of the stretch, and the read cross-faded from the tap `fadingBack` behind.
    // With no ramp moving, these are the very values oneSample takes from the fields.
    static constexpr bool kRamps = true;
    static TAVRENIX_ALWAYS_INLINE int32_t oneRampedSample(float* line, int32_t w, double distance,
                                                          float x, const RampedSettings& s,
                                                          int32_t k, float& left, float& right) {
        w = nextWriteSlot(w, kRing);
        double delayed = interpolatedRead(line, w, distance);
        if (s.fading) {
            const double faded = interpolatedRead(line, w, s.fadingBack);
            delayed = delayed + (faded - delayed) * s.fadeRemaining(k);
        }
        const double remaining = s.gainsRemaining(k);
        line[w] = feedbackWrite(x, s.feedback.at(remaining), delayed);
        const double y = mix(x, s.effect.at(remaining), delayed);
        left = outputSample<outputs>(left, s.left.at(remaining) * y);
        right = outputSample<outputs>(right, s.right.at(remaining) * y);
        return w;
    }

    static const dispatch::Chosen<RampedGroupRunner>& rampedGroups() {
        return chosenRampedGroups(outputs);
    }
};

}  // namespace accumulating
}  // namespace tavrenix
