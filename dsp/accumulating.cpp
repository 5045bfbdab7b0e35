// The accumulating path: reads the line with linear interpolation, pans the whole mix and adds
// it to what the host's outputs already hold.
#include <cassert>

#include "dsp/accumulating_groups.h"
#include "dsp/baseline_lanes.h"
#include "dsp/dispatch.h"
#include "dsp/sweep.h"

namespace accumulating {
namespace {

// The groups in the form this process runs, fixed at load.
const dispatch::Chosen<GroupRunner> kGroups =
    dispatch::pick<GroupRunner>(runGroups<lanes::Baseline>, TAVRENIX_IF_AVX2(runGroupsAvx2));

// The rest of one sample, reading `distance` behind the slot after w: returns the slot it wrote.
TAVRENIX_ALWAYS_INLINE int32_t oneSample(const SweepDelay& plugin, float* line, int32_t w,
                                         double distance, float x, PanGains& gains, float& left,
                                         float& right) {
    w = nextWriteSlot(w, kRing);
    const double r = wrapReadPosition(w - distance, kRing);
    const int32_t n = static_cast<int32_t>(r);
    const double f = r - n;
    const int32_t b = n + 1 > kRing - 1 ? 0 : n + 1;
    assert(n >= 0 && n < kRing && w >= 0 && w < kRing);
    const double delayed = line[n] * (1.0 - f) + line[b] * f;

    line[w] = feedbackWrite(x, plugin.fFeedback.get(), delayed);
    const double y = mix(x, plugin.fEffect.get(), delayed);
    gains.follow(plugin.fPan.get());
    // Left is written before right is read: a host may hand the same buffer for both outputs.
    left = stored(fromHost(left) + gains.left * y);
    right = stored(fromHost(right) + gains.right * y);
    return w;
}

// Samples one at a time from sample k of a stretch: up to `stop` (a group that could not run at
// once, or the stretch's last samples), then on for as long as the read lies too near for groups.
// Returns the first sample not done. Out of line, as the groups, with the write slot and the pan
// gains in registers.
TAVRENIX_NOINLINE int32_t runSingles(const SweepDelay& plugin, float* line, int32_t& w,
                                     PanGains& gains, const double* backs, const float* in,
                                     float* left, float* right, int32_t k, int32_t stop,
                                     int32_t frames) {
    // The input is read before anything is added, for a host working in place.
    int32_t slot = w;
    PanGains g = gains;
    for (; k < stop; ++k) {
        slot = oneSample(plugin, line, slot, backs[k], fromHost(in[k]), g, left[k], right[k]);
    }
    for (; k < frames && backs[k] <= kNearestGroupRead; ++k) {
        slot = oneSample(plugin, line, slot, backs[k], fromHost(in[k]), g, left[k], right[k]);
    }
    gains = g;
    w = slot;
    return k;
}

}  // namespace
}  // namespace accumulating

void SweepDelay::process(float** inputs, float** outputs, int32_t sampleFrames) {
    using namespace accumulating;
    const float* in = inputs[0];
    float* left = outputs[0];
    float* right = outputs[1];
    // What only this thread writes stays in registers for the block; the outputs may be any
    // memory, so the compiler could not keep it there otherwise.
    float* const line = delayBuffer;
    int32_t w = writeIndex;
    PanGains gains(fPan.get());
    // The delay position, as a distance in samples behind the write slot.
    const auto samplesBack = [](float position) { return kSamplesPerPosition * position; };
    const float position = sweepPos.get();
    sweep::Trace<double> trace{position, samplesBack(position)};

    // The block runs in stretches: first the sweep steps through every sample of a stretch, then
    // the line and the mix run through them, four at a time where they can. Each sample still runs
    // with values it read afresh (a group that cannot run at once reads them again, one sample at a
    // time); only reads of different fields change their order, which no other thread can tell from
    // the order of its own relaxed writes. Kept apart, each loop keeps what it needs in registers.
    const bool groups = lanes::groupsAllowed(in, left, right);
    Settings settings{fFeedback.get(), fEffect.get(), gains};
    for (int32_t start = 0; start < sampleFrames; start += lanes::kStretch) {
        const int32_t frames =
            sampleFrames - start < lanes::kStretch ? sampleFrames - start : lanes::kStretch;
        double backs[lanes::kStretch];
        sweep::traceStretch<SweepVariant::Interpolating>(*this, trace, backs, frames, samplesBack);

        int32_t k = 0;
        while (k < frames) {
            if (groups) {
                k = kGroups.run(*this, line, w, backs, in + start, left + start, right + start, k,
                                frames, settings);
            }
            // A group that could not run at once, or the stretch's last samples.
            const int32_t stop = frames - k < lanes::kWidth ? frames : k + lanes::kWidth;
            if (k == stop) continue;
            k = runSingles(*this, line, w, gains, backs, in + start, left + start, right + start, k,
                           stop, frames);
            settings = Settings{fFeedback.get(), fEffect.get(), gains};
        }
    }
    writeIndex = w;
    lanesRan = kGroups.form;
}
