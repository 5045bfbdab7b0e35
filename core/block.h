// One block of either audio path. The paths differ in a handful of choices, which each gives as
// a Path (dsp/accumulating_path.h, dsp/replacing_path.h):
//   kVariant               the sweep's variant
//   Delay, delayOf         how a delay position becomes the distance a sample reads behind the
//                          write slot (a fraction of samples, or whole samples), given the
//                          instance's samples per position
//   Mix, startMix          what the one-sample form carries from sample to sample beside the
//                          write slot (PAN's gains, or nothing)
//   Settings, settings     what groups of four start from
//   tooNearForGroups       a distance at which no group can run
//   oneSample              the rest of one sample after the sweep's step: the path's definition
//   groups                 the groups in the form of the lanes this process runs
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"
#include "core/sweep_stepping.h"
#include "dsp/hints.h"
#include "dsp/lanes.h"
#include "dsp/subnormals.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {

namespace block {

// Samples one at a time from sample k of a stretch: up to `stop` (a group that could not run at
// once, or the stretch's last samples), then on for as long as the read lies too near for groups.
// Returns the first sample not done. Out of line, as the groups, with the write slot and what the
// path carries in registers. The input is read before the sample's outputs are written, for a
// host working in place, and a NaN or an infinity in it is read as +0.
template <typename Path>
TAVRENIX_NOINLINE int32_t runSingles(const MixControls& fields, float* line, int32_t& w,
                                     typename Path::Mix& mix, const typename Path::Delay* delays,
                                     const float* in, float* left, float* right, int32_t k,
                                     int32_t stop, int32_t frames) {
    int32_t slot = w;
    typename Path::Mix m = mix;
    for (; k < stop; ++k) {
        slot = Path::oneSample(fields, line, slot, delays[k], inputFromHost(in[k]), m, left[k],
                               right[k]);
    }
    for (; k < frames && Path::tooNearForGroups(delays[k]); ++k) {
        slot = Path::oneSample(fields, line, slot, delays[k], inputFromHost(in[k]), m, left[k],
                               right[k]);
    }
    mix = m;
    w = slot;
    return k;
}

}  // namespace block

template <typename Path>
void SweepDelayCore::runBlock(const float* in, float* left, float* right, int32_t sampleFrames) {
    // What only this thread writes stays in registers for the block; the outputs may be any
    // memory, so the compiler could not keep it there otherwise.
    float* const line = delayBuffer;
    int32_t w = writeIndex;
    typename Path::Mix mix = Path::startMix(*this);
    // sweepPos is read on every sample, but turned into a distance again only when its bits
    // change: at most on every second sample, while the sweep moves.
    const double perPosition = samplesPerPosition;
    const auto delayOf = [perPosition](float position) {
        return Path::delayOf(perPosition, position);
    };
    const float position = sweepPos.get();
    sweep::Trace<typename Path::Delay> trace{position, delayOf(position)};
    const auto& groups = Path::groups();

    // The block runs in stretches: first the sweep steps through every sample of a stretch, then
    // the line and the mix run through them, four at a time where they can. Each sample still runs
    // with values it read afresh (a group that cannot run at once reads them again, one sample at a
    // time); only reads of different fields change their order, which no other thread can tell from
    // the order of its own relaxed writes. Kept apart, each loop keeps what it needs in registers.
    const bool grouped = lanes::groupsAllowed(in, left, right);
    typename Path::Settings settings = Path::settings(*this, mix);
    for (int32_t start = 0; start < sampleFrames;) {
        const int32_t frames =
            sampleFrames - start < lanes::kStretch ? sampleFrames - start : lanes::kStretch;
        if constexpr (Path::kRamps) {
            // While a change ramps, its stretches run apart; none costs the steady path more than
            // this test.
            if (TAVRENIX_UNLIKELY(ramps.running())) {
                const int32_t done =
                    runRampedStretch<Path>(trace, delayOf, line, w, mix, in + start, left + start,
                                           right + start, frames, grouped);
                if (done > 0) {
                    start += done;
                    settings = Path::settings(*this, mix);
                    continue;
                }
            }
        }
        typename Path::Delay delays[sweep::kTracedDelays];
        if (schedule.designed) {
            traceStretch<Path::kVariant, SweepTiming::Designed>(trace, delays, frames, delayOf);
        } else {
            traceStretch<Path::kVariant, SweepTiming::AtRate>(trace, delays, frames, delayOf);
        }

        int32_t k = 0;
        while (k < frames) {
            if (grouped) {
                k = groups.run(*this, line, w, delays, in + start, left + start, right + start, k,
                               frames, settings);
            }
            // A group that could not run at once, or the stretch's last samples.
            const int32_t stop = frames - k < lanes::kWidth ? frames : k + lanes::kWidth;
            if (k == stop) continue;
            k = block::runSingles<Path>(*this, line, w, mix, delays, in + start, left + start,
                                        right + start, k, stop, frames);
            settings = Path::settings(*this, mix);
        }
        start += frames;
    }
    writeIndex = w;
}

}  // namespace tavrenix
