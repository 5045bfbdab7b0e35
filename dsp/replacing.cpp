// The replacing path: reads the line a whole number of samples back, without interpolation, and
// writes one and the same mix to both outputs, without a pan.
#include <cassert>

#include "dsp/baseline_lanes.h"
#include "dsp/dispatch.h"
#include "dsp/replacing_groups.h"
#include "dsp/sweep.h"

namespace replacing {
namespace {

// The groups in the form this process runs, fixed at load.
const dispatch::Chosen<GroupRunner> kGroups =
    dispatch::pick<GroupRunner>(runGroups<lanes::Baseline>, TAVRENIX_IF_AVX2(runGroupsAvx2));

// The delay in whole samples, truncated toward zero: a position of 0.06 (the float 0.0599999987)
// is 19.98 samples and reads 19 back. The factor is a single-precision constant here, but the
// product is formed in double precision, as in the accumulating path.
inline int32_t delaySamples(float position) {
    return static_cast<int32_t>(static_cast<double>(kSamplesPerPositionF) * position);
}

// How far back the read slot lies, as a distance in [0, ring): a negative delay (only inverted
// sweep bounds give one) reads the same slot as that delay plus one ring, so that the read needs
// only the wrap below 0. The sweep's reach keeps every delay within one ring either way.
inline int32_t readDistance(float position) {
    const int32_t delay = delaySamples(position);
    assert(delay > -kRing && delay < kRing);
    return delay < 0 ? delay + kRing : delay;
}

// The rest of one sample, reading `distance` behind the slot after w: returns the slot it wrote.
TAVRENIX_ALWAYS_INLINE int32_t oneSample(const SweepDelay& plugin, float* line, int32_t w,
                                         int32_t distance, float x, float& left, float& right) {
    w = nextWriteSlot(w, kRing);
    const int32_t r = wrapReadSlot(w - distance, kRing);
    assert(r >= 0 && r < kRing && w >= 0 && w < kRing);
    const float delayed = line[r];

    line[w] = feedbackWrite(x, plugin.fFeedback.get(), delayed);
    const float y = stored(mix(x, plugin.fEffect.get(), delayed));
    left = y;
    right = y;
    return w;
}

// Samples one at a time from sample k of a stretch: up to `stop` (a group that could not run at
// once, or the stretch's last samples), then on for as long as the read lies too near for groups.
// Returns the first sample not done. Out of line, as runGroups, with the write slot in a register.
TAVRENIX_NOINLINE int32_t runSingles(const SweepDelay& plugin, float* line, int32_t& w,
                                     const int32_t* distances, const float* in, float* left,
                                     float* right, int32_t k, int32_t stop, int32_t frames) {
    // The input is read before the sample is written, for a host working in place.
    int32_t slot = w;
    for (; k < stop; ++k) {
        slot = oneSample(plugin, line, slot, distances[k], fromHost(in[k]), left[k], right[k]);
    }
    for (; k < frames && distances[k] < kShortestGroupDistance; ++k) {
        slot = oneSample(plugin, line, slot, distances[k], fromHost(in[k]), left[k], right[k]);
    }
    w = slot;
    return k;
}

}  // namespace
}  // namespace replacing

void SweepDelay::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    using namespace replacing;
    const float* in = inputs[0];
    float* left = outputs[0];
    float* right = outputs[1];
    // What only this thread writes stays in registers for the block (see process).
    float* const line = delayBuffer;
    int32_t w = writeIndex;
    // sweepPos is read on every sample, but the conversion to whole samples runs again only when
    // its bits change: at most on every second sample, while the sweep moves.
    const float position = sweepPos.get();
    sweep::Trace<int32_t> trace{position, readDistance(position)};

    // In stretches, the sweep first and then the line four samples at a time (see process).
    const bool groups = lanes::groupsAllowed(in, left, right);
    Settings settings{fFeedback.get(), fEffect.get()};
    for (int32_t start = 0; start < sampleFrames; start += lanes::kStretch) {
        const int32_t frames =
            sampleFrames - start < lanes::kStretch ? sampleFrames - start : lanes::kStretch;
        int32_t distances[lanes::kStretch];
        sweep::traceStretch<SweepVariant::Plain>(*this, trace, distances, frames, readDistance);

        int32_t k = 0;
        while (k < frames) {
            if (groups) {
                k = kGroups.run(*this, line, w, distances, in + start, left + start, right + start,
                                k, frames, settings);
            }
            // A group that could not run at once, or the stretch's last samples.
            const int32_t stop = frames - k < lanes::kWidth ? frames : k + lanes::kWidth;
            if (k == stop) continue;
            k = runSingles(*this, line, w, distances, in + start, left + start, right + start, k,
                           stop, frames);
            settings = Settings{fFeedback.get(), fEffect.get()};
        }
    }
    writeIndex = w;
    lanesRan = kGroups.form;
}
