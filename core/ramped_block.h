// The stretches of a block that ramps run through (dsp/ramps.h): the sweep steps through them as
// through any other, then the line and the mix run with the ramps' values, four samples at a time
// where they can. A stretch ends where a ramp ends, so that each ramp runs through the whole of a
// stretch or not at all, and where a cross-fade ends while changes wait for it: they begin at the
// very sample that follows, whatever the block's length.
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"
#include "core/sweep_stepping.h"
#include "dsp/hints.h"
#include "dsp/lanes.h"
#include "dsp/ramps.h"
#include "dsp/subnormals.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {

namespace ramped {

// Samples one at a time from sample k of a stretch: up to `stop`, then on for as long as either
// read lies too near for groups. Returns the first sample not done.
template <typename Path>
TAVRENIX_NOINLINE int32_t runSingles(float* line, int32_t& w, const typename Path::Delay* delays,
                                     const typename Path::RampedSettings& s, const float* in,
                                     float* left, float* right, int32_t k, int32_t stop,
                                     int32_t frames) {
    const bool fadeTooNear = s.fading && Path::tooNearForGroups(s.fadingBack);
    int32_t slot = w;
    for (; k < frames && (k < stop || fadeTooNear || Path::tooNearForGroups(delays[k])); ++k) {
        slot = Path::oneRampedSample(line, slot, delays[k], inputFromHost(in[k]), s, k, left[k],
                                     right[k]);
    }
    w = slot;
    return k;
}

}  // namespace ramped

template <typename Path, typename Trace, typename DelayOf>
int32_t SweepDelayCore::runRampedStretch(Trace& trace, DelayOf delayOf, float* line, int32_t& w,
                                         typename Path::Mix& mix, const float* in, float* left,
                                         float* right, int32_t frames, bool grouped) {
    Ramps& r = ramps;
    // Changes that waited begin where the cross-fade before them ended: from the tap the last
    // sample read.
    if (r.fadeLeft == 0 && r.waiting != 0) {
        applyWaitingChanges();
        startFade(trace.delay);
    }
    if (r.gainsLeft == 0) holdGains();
    if (r.gainsLeft == 0 && r.fadeLeft == 0) return 0;
    int32_t n = frames;
    if (r.gainsLeft > 0 && r.gainsLeft < n) n = r.gainsLeft;
    if (r.fadeLeft > 0 && r.fadeLeft < n) n = r.fadeLeft;

    typename Path::Delay delays[sweep::kTracedDelays];
    if (schedule.designed) {
        traceStretch<Path::kVariant, SweepTiming::Designed>(trace, delays, n, delayOf);
    } else {
        traceStretch<Path::kVariant, SweepTiming::AtRate>(trace, delays, n, delayOf);
    }
    // Gains that hold still may take any share ahead: the stretch's own length will do.
    const bool fading = r.fadeLeft > 0;
    const typename Path::RampedSettings s{
        r.feedback,     r.effect, r.left,      r.right,     (r.gainsLeft > 0 ? r.gainsLeft : n) - 1,
        r.fadeLeft - 1, fading,   r.perSample, r.fadingBack};

    const auto& groups = Path::rampedGroups();
    int32_t k = 0;
    while (k < n) {
        if (grouped) k = groups.run(line, w, delays, in, left, right, k, n, s);
        const int32_t stop = n - k < lanes::kWidth ? n : k + lanes::kWidth;
        if (k == stop) continue;
        k = ramped::runSingles<Path>(line, w, delays, s, in, left, right, k, stop, n);
    }

    if (r.gainsLeft > 0) r.gainsLeft -= n;
    if (fading) r.fadeLeft -= n;
    // PAN's gains as the steady path takes them up again.
    mix = Path::startMix(*this);
    return n;
}

}  // namespace tavrenix
