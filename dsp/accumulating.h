// What the accumulating path's one-sample form and every form of its groups share: the ring, the
// pan's gains, and how the path calls a form's groups. Nothing here depends on a form, so the
// AVX2 form includes it outside its target region, with the baseline.
#pragma once

#include <cstdint>

#include "dsp/delay_line.h"
#include "dsp/dispatch.h"
#include "dsp/lanes.h"
#include "dsp/mix_controls.h"
#include "dsp/ramps.h"

namespace tavrenix {

namespace accumulating {

constexpr int32_t kRing = kAccumulatingRing;

// A group's last sample reads the slot after the one its delay lands in, which must lie behind the
// first slot the group writes: no read distance of four samples or less allows a group.
constexpr double kNearestGroupRead = lanes::kWidth;

// The side toward which the pan moves stays at unity, the other falls linearly to 0 at the end.
// Both gains have a ceiling and no floor: a PAN outside 0 to 1 turns one side negative.
inline double leftGain(double pan) {
    const double gain = (1.0 - pan) * 2.0;
    return gain > 1.0 ? 1.0 : gain;
}

inline double rightGain(double pan) {
    const double gain = 2.0 * pan;
    return gain > 1.0 ? 1.0 : gain;
}

// PAN as the last sample found it, and the gains it gives. PAN is read on every sample, but its
// gains are worked out again only when its bits change: hosts move it rarely, if ever, within a
// block.
struct PanGains {
    float pan;
    double left;
    double right;

    explicit PanGains(float value) : pan(value), left(leftGain(value)), right(rightGain(value)) {}

    void follow(float now) {
        if (TAVRENIX_UNLIKELY(bitsOf(now) != bitsOf(pan))) *this = PanGains(now);
    }
};

// Where the path puts its panned mix: added to what the host's outputs hold (the VST call), or
// written over them (the LV2 run), with the very bits the sum onto outputs holding +0 gives, the
// signs of zeros included: +0 plus the share, so that a share of -0 comes out +0.
enum class Outputs { AddedTo, Written };

// One output sample: the share of the mix added to what the output holds, read as the host's, or
// to +0, stored by the rule.
template <Outputs outputs>
inline float outputSample(float held, double share) {
    if constexpr (outputs == Outputs::AddedTo) {
        return stored(fromHost(held) + share);
    } else {
        return stored(0.0 + share);
    }
}

// What the groups start from: Feedback and Effect as the path last read them, and PAN's gains.
struct Settings {
    float feedback;
    float effect;
    PanGains gains;
};

// Groups from sample k of a stretch on, for as long as each group can run at once (see
// dsp/accumulating_groups.h): moves the write slot w on and returns the first sample not done.
using GroupRunner = int32_t (*)(const MixControls& fields, float* line, int32_t& w,
                                const double* backs, const float* in, float* left, float* right,
                                int32_t k, int32_t frames, const Settings& settings);

// The AVX2 form's (dsp/avx2_groups.cpp), in builds that hold it.
int32_t runGroupsAvx2(const MixControls& fields, float* line, int32_t& w, const double* backs,
                      const float* in, float* left, float* right, int32_t k, int32_t frames,
                      const Settings& settings);
int32_t runWritingGroupsAvx2(const MixControls& fields, float* line, int32_t& w,
                             const double* backs, const float* in, float* left, float* right,
                             int32_t k, int32_t frames, const Settings& settings);
// The AVX-512 form's (dsp/avx512_groups.cpp), in builds that hold it.
int32_t runGroupsAvx512(const MixControls& fields, float* line, int32_t& w, const double* backs,
                        const float* in, float* left, float* right, int32_t k, int32_t frames,
                        const Settings& settings);
int32_t runWritingGroupsAvx512(const MixControls& fields, float* line, int32_t& w,
                               const double* backs, const float* in, float* left, float* right,
                               int32_t k, int32_t frames, const Settings& settings);

// What samples run with while ramps run (dsp/ramps.h): the gains' ramps and the tap that fades
// out, where a cross-fade runs. A ramp with `ahead` samples still to run after the first of a
// stretch has (ahead - k) / length of itself still ahead after sample k; the stretch never runs
// past the end of a ramp, and gains that hold still hold with any share ahead.
struct RampedSettings {
    GainRamp feedback;
    GainRamp effect;
    GainRamp left;
    GainRamp right;
    int32_t gainsAhead;
    int32_t fadeAhead;
    bool fading;
    double perSample;
    double fadingBack;

    double gainsRemaining(int32_t k) const { return (gainsAhead - k) * perSample; }
    double fadeRemaining(int32_t k) const { return (fadeAhead - k) * perSample; }
};

// Ramped groups from sample k of a stretch on, for as long as each group can run at once.
using RampedGroupRunner = int32_t (*)(float* line, int32_t& w, const double* backs, const float* in,
                                      float* left, float* right, int32_t k, int32_t frames,
                                      const RampedSettings& settings);

int32_t runRampedGroupsAvx2(float* line, int32_t& w, const double* backs, const float* in,
                            float* left, float* right, int32_t k, int32_t frames,
                            const RampedSettings& settings);
int32_t runWritingRampedGroupsAvx2(float* line, int32_t& w, const double* backs, const float* in,
                                   float* left, float* right, int32_t k, int32_t frames,
                                   const RampedSettings& settings);
int32_t runRampedGroupsAvx512(float* line, int32_t& w, const double* backs, const float* in,
                              float* left, float* right, int32_t k, int32_t frames,
                              const RampedSettings& settings);
int32_t runWritingRampedGroupsAvx512(float* line, int32_t& w, const double* backs, const float* in,
                                     float* left, float* right, int32_t k, int32_t frames,
                                     const RampedSettings& settings);

// The groups in the form this process runs (dsp/accumulating.cpp), for either kind of outputs.
const dispatch::Chosen<GroupRunner>& chosenGroups(Outputs outputs);
const dispatch::Chosen<RampedGroupRunner>& chosenRampedGroups(Outputs outputs);

}  // namespace accumulating

}  // namespace tavrenix
