// The replacing path: reads the line a whole number of samples back, without interpolation, and
// writes one and the same mix to both outputs, without a pan.
#include <cassert>

#include "dsp/delay_line.h"
#include "dsp/lanes.h"
#include "dsp/sweep.h"
#include "shell/sweep_delay.h"

namespace {

constexpr int32_t kRing = SweepDelay::kReplacingRing;

// Groups of four run only where the read lies at least two groups back. Nearer, a group reads
// slots that the group just before it has only now written with one wide store, and a load that
// takes part of a store cannot be served from it: each group would wait for the one before to
// reach the cache, which is slower than one sample at a time, each reading a single earlier store.
constexpr int32_t kShortestGroupDistance = 2 * lanes::kWidth;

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

// What groups of four samples run with: Feedback and Effect as each sample of a group must find
// them, one value for all four lanes.
struct GroupSettings {
    uint32_t feedbackBits;
    uint32_t effectBits;
    lanes::Splat feedback;
    lanes::Splat effect;

    GroupSettings(float feedbackNow, float effectNow)
        : feedbackBits(bitsOf(feedbackNow)),
          effectBits(bitsOf(effectNow)),
          feedback(lanes::splat(feedbackNow)),
          effect(lanes::splat(effectNow)) {}
};

// Four samples at once, writing the four slots after w, when their reads allow it: all four read
// the same distance back (the whole-sample delay changes rarely, even while the sweep moves), so
// their reads are one run of consecutive slots; the run lies inside the ring without a wrap, at
// least two groups back, which every delay of eight samples or more gives but for the few samples
// after the write slot wraps. Otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run one at a time.
inline bool fourSamples(float* line, int32_t w, const int32_t* distances, const float* in,
                        float* left, float* right, const GroupSettings& s) {
    if (w + lanes::kWidth > kRing - 1) return false;
    if (!lanes::allEqual(distances)) return false;
    const int32_t distance = distances[0];
    const int32_t r = w + 1 - distance;
    if (r < 0 || distance < kShortestGroupDistance) return false;
    assert(r + lanes::kWidth <= w + 1 && w + lanes::kWidth < kRing);

    const lanes::Wide delayed = lanes::load(line + r);
    const lanes::Floats xs = lanes::loadFloats(in);
    const lanes::Wide x = lanes::widen(xs);
    const lanes::Floats written = lanes::narrow(lanes::add(x, lanes::mul(s.feedback, delayed)));
    const lanes::Floats y = lanes::narrow(lanes::add(x, lanes::mul(s.effect, delayed)));
    if (lanes::nearTheEdge(xs, written, y)) return false;
    lanes::store(line + w + 1, written);
    lanes::store(left, y);
    lanes::store(right, y);
    return true;
}

// Groups of four from sample k of a stretch on, for as long as each group can run at once: every
// sample of it finds Feedback and Effect as the settings hold them, and its reads allow it.
// Returns the first sample not done. Out of line, so that the loop has the registers to itself.
TAVRENIX_NOINLINE int32_t runGroups(const SweepDelay& plugin, float* line, int32_t& w,
                                    const int32_t* distances, const float* in, float* left,
                                    float* right, int32_t k, int32_t frames,
                                    const GroupSettings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings s = settings;
    int32_t slot = w;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (!lanes::heldForGroup(plugin.fFeedback, s.feedbackBits) ||
            !lanes::heldForGroup(plugin.fEffect, s.effectBits) ||
            !fourSamples(line, slot, distances + k, in + k, left + k, right + k, s)) {
            break;
        }
        slot += lanes::kWidth;
    }
    w = slot;
    return k;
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

void SweepDelay::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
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
    GroupSettings settings(fFeedback.get(), fEffect.get());
    for (int32_t start = 0; start < sampleFrames; start += lanes::kStretch) {
        const int32_t frames =
            sampleFrames - start < lanes::kStretch ? sampleFrames - start : lanes::kStretch;
        int32_t distances[lanes::kStretch];
        sweep::traceStretch<SweepVariant::Plain>(*this, trace, distances, frames, readDistance);

        int32_t k = 0;
        while (k < frames) {
            if (groups) {
                k = runGroups(*this, line, w, distances, in + start, left + start, right + start, k,
                              frames, settings);
            }
            // A group that could not run at once, or the stretch's last samples.
            const int32_t stop = frames - k < lanes::kWidth ? frames : k + lanes::kWidth;
            if (k == stop) continue;
            k = runSingles(*this, line, w, distances, in + start, left + start, right + start, k,
                           stop, frames);
            settings = GroupSettings(fFeedback.get(), fEffect.get());
        }
    }
    writeIndex = w;
}
