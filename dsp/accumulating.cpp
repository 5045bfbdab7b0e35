// The accumulating path: reads the line with linear interpolation, pans the whole mix and adds
// it to what the host's outputs already hold.
#include <cassert>

#include "dsp/delay_line.h"
#include "dsp/lanes.h"
#include "dsp/sweep.h"
#include "shell/sweep_delay.h"

namespace {

constexpr int32_t kRing = SweepDelay::kAccumulatingRing;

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

// What groups of four samples run with: Feedback, Effect and PAN as each sample of a group must
// find them, and the gains they give, one value for all four lanes.
struct GroupSettings {
    uint32_t feedbackBits;
    uint32_t effectBits;
    uint32_t panBits;
    lanes::Splat feedback;
    lanes::Splat effect;
    lanes::Splat gainLeft;
    lanes::Splat gainRight;

    GroupSettings(float feedbackNow, float effectNow, const PanGains& gains)
        : feedbackBits(bitsOf(feedbackNow)),
          effectBits(bitsOf(effectNow)),
          panBits(bitsOf(gains.pan)),
          feedback(lanes::splat(feedbackNow)),
          effect(lanes::splat(effectNow)),
          gainLeft(lanes::splat(gains.left)),
          gainRight(lanes::splat(gains.right)) {}
};

// Four samples at once, writing the four slots after w, when their reads allow it: every read
// lies inside the ring without a wrap, in one run of consecutive slots, behind every slot the
// group writes. That holds for every delay of more than four samples but for the few samples
// after the write slot wraps; otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run one at a time.
inline bool fourSamples(float* line, int32_t w, const double* backs, const float* in, float* left,
                        float* right, const GroupSettings& s) {
    if (w + lanes::kWidth > kRing - 1) return false;
    // Each sample's read position as it works out its own, w - back in double precision.
    const lanes::Wide r = lanes::sub(lanes::slotsFrom(w + 1), lanes::load(backs));
    if (!lanes::noneBelowZero(r)) return false;  // a read that wraps, or a position not a number
    int32_t n0 = 0;
    lanes::Wide f{};
    if (!lanes::consecutiveSlots(r, n0, f)) return false;
    // The last lane reads slot n0 + 4, which must not be one that the group writes.
    if (n0 + lanes::kWidth > w) return false;
    assert(n0 >= 0 && n0 + lanes::kWidth < kRing && w + lanes::kWidth < kRing);

    const lanes::Wide delayed = lanes::interpolated(line + n0, f);
    const lanes::Floats xs = lanes::loadFloats(in);
    const lanes::Wide x = lanes::widen(xs);
    const lanes::Floats written = lanes::narrow(lanes::add(x, lanes::mul(s.feedback, delayed)));
    if (lanes::nearTheEdge(xs, written)) return false;
    // Stored at once: at short delays the next group reads these slots.
    lanes::store(line + w + 1, written);
    const lanes::Wide y = lanes::add(x, lanes::mul(s.effect, delayed));
    // Left is written before right is read, as one sample at a time does: a host may hand the same
    // buffer for both outputs.
    lanes::store(left, lanes::addedTo(left, lanes::mul(s.gainLeft, y)));
    lanes::store(right, lanes::addedTo(right, lanes::mul(s.gainRight, y)));
    return true;
}

// Groups of four from sample k of a stretch on, for as long as each group can run at once: every
// sample of it finds Feedback, Effect and PAN as the settings hold them, and its reads allow it.
// Returns the first sample not done. Out of line, so that the loop has the registers to itself.
TAVRENIX_NOINLINE int32_t runGroups(const SweepDelay& plugin, float* line, int32_t& w,
                                    const double* backs, const float* in, float* left, float* right,
                                    int32_t k, int32_t frames, const GroupSettings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings s = settings;
    int32_t slot = w;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (!lanes::heldForGroup(plugin.fFeedback, s.feedbackBits) ||
            !lanes::heldForGroup(plugin.fEffect, s.effectBits) ||
            !lanes::heldForGroup(plugin.fPan, s.panBits) ||
            !fourSamples(line, slot, backs + k, in + k, left + k, right + k, s)) {
            break;
        }
        slot += lanes::kWidth;
    }
    w = slot;
    return k;
}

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
// Returns the first sample not done. Out of line, as runGroups, with the write slot and the pan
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

void SweepDelay::process(float** inputs, float** outputs, int32_t sampleFrames) {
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
    GroupSettings settings(fFeedback.get(), fEffect.get(), gains);
    for (int32_t start = 0; start < sampleFrames; start += lanes::kStretch) {
        const int32_t frames =
            sampleFrames - start < lanes::kStretch ? sampleFrames - start : lanes::kStretch;
        double backs[lanes::kStretch];
        sweep::traceStretch<SweepVariant::Interpolating>(*this, trace, backs, frames, samplesBack);

        int32_t k = 0;
        while (k < frames) {
            if (groups) {
                k = runGroups(*this, line, w, backs, in + start, left + start, right + start, k,
                              frames, settings);
            }
            // A group that could not run at once, or the stretch's last samples.
            const int32_t stop = frames - k < lanes::kWidth ? frames : k + lanes::kWidth;
            if (k == stop) continue;
            k = runSingles(*this, line, w, gains, backs, in + start, left + start, right + start, k,
                           stop, frames);
            settings = GroupSettings(fFeedback.get(), fEffect.get(), gains);
        }
    }
    writeIndex = w;
}
