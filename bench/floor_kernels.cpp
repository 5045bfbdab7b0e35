// Out of line, as the plug-in's paths are behind the host's call: no benchmark can fold a kernel
// into its own loop and gain what the plug-in cannot.
#include "bench/floor_kernels.h"

#include "dsp/lanes.h"
#include "shell/sweep_delay.h"

namespace floorkernel {

namespace {

constexpr double kSamplesPerPosition = 333.0;

}  // namespace

Settings Settings::fromValues(float delay, float feedback, float effect, float pan) {
    float position = static_cast<float>(delay * 0.2);
    if (position < 0.01) position = static_cast<float>(0.01);
    return Settings{position, feedback, effect < 0.05 ? static_cast<float>(0.05) : effect, pan};
}

Line::Line() : slots(SweepDelay::kDelayBufferSize, 0.0f) {}

namespace {

constexpr int32_t kReplacingRing = SweepDelay::kReplacingRing;
constexpr int32_t kAccumulatingRing = SweepDelay::kAccumulatingRing;

// What both forms of a kernel hold for a block: the settings as doubles, the delay as the path
// reads it, and the write slot.
struct Replacing {
    Replacing(const Line& line, const Settings& settings)
        // Held within the ring by every position the mapping gives (at most 0.95 x 333 samples).
        : delay(static_cast<int32_t>(kSamplesPerPosition * settings.position)),
          feedback(settings.feedback),
          effect(settings.effect),
          w(line.writeIndex) {}

    void sample(float* slots, const float* in, float* left, float* right, int32_t k) {
        const float x = fromHost(in[k]);
        w = w == kReplacingRing - 1 ? 0 : w + 1;
        int32_t r = w - delay;
        if (r < 0) r += kReplacingRing;
        const double delayed = slots[r];
        slots[w] = stored(x + feedback * delayed);
        const float y = stored(x + effect * delayed);
        left[k] = y;
        right[k] = y;
    }

    // Four samples at once while the reads and writes need no wrap and the reads lie behind the
    // group's writes.
    bool four(float* slots, const float* in, float* left, float* right) {
        const int32_t r = w + 1 - delay;
        if (w + lanes::kWidth > kReplacingRing - 1 || r < 0 || delay < lanes::kWidth) return false;
        const lanes::Wide delayed = lanes::load(slots + r);
        const lanes::Floats xs = lanes::loadFloats(in);
        const lanes::Wide x = lanes::widen(xs);
        const lanes::Floats written =
            lanes::narrow(lanes::add(x, lanes::mul(lanes::splat(feedback), delayed)));
        const lanes::Floats y =
            lanes::narrow(lanes::add(x, lanes::mul(lanes::splat(effect), delayed)));
        if (lanes::nearTheEdge(xs, written, y)) return false;
        lanes::store(slots + w + 1, written);
        lanes::store(left, y);
        lanes::store(right, y);
        w += lanes::kWidth;
        return true;
    }

    const int32_t delay;
    const double feedback;
    const double effect;
    int32_t w;
};

struct Accumulating {
    Accumulating(const Line& line, const Settings& settings)
        : back(kSamplesPerPosition * settings.position),
          feedback(settings.feedback),
          effect(settings.effect),
          leftGain((1.0 - settings.pan) * 2.0 > 1.0 ? 1.0 : (1.0 - settings.pan) * 2.0),
          rightGain(2.0 * settings.pan > 1.0 ? 1.0 : 2.0 * settings.pan),
          w(line.writeIndex) {}

    void sample(float* slots, const float* in, float* left, float* right, int32_t k) {
        const float x = fromHost(in[k]);
        w = w == kAccumulatingRing - 1 ? 0 : w + 1;
        double r = w - back;
        if (r < 0.0) r += kAccumulatingRing;
        // A read that rounds onto the ring's length is slot 0.
        if (r >= kAccumulatingRing) r -= kAccumulatingRing;
        const auto n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n == kAccumulatingRing - 1 ? 0 : n + 1;
        const double delayed = slots[n] * (1.0 - f) + slots[b] * f;
        slots[w] = stored(x + feedback * delayed);
        const double y = x + effect * delayed;
        left[k] = stored(fromHost(left[k]) + leftGain * y);
        right[k] = stored(fromHost(right[k]) + rightGain * y);
    }

    // Four samples at once while the reads and writes need no wrap, the reads are one run of
    // consecutive slots and lie behind the group's writes.
    bool four(float* slots, const float* in, float* left, float* right) {
        if (w + lanes::kWidth > kAccumulatingRing - 1) return false;
        const lanes::Wide r = lanes::sub(lanes::slotsFrom(w + 1), lanes::splat(back));
        if (!lanes::noneBelowZero(r)) return false;
        int32_t n0 = 0;
        lanes::Wide f{};
        if (!lanes::consecutiveSlots(r, n0, f) || n0 + lanes::kWidth > w) return false;
        const lanes::Wide delayed = lanes::interpolated(slots + n0, f);
        const lanes::Floats xs = lanes::loadFloats(in);
        const lanes::Wide x = lanes::widen(xs);
        const lanes::Floats written =
            lanes::narrow(lanes::add(x, lanes::mul(lanes::splat(feedback), delayed)));
        if (lanes::nearTheEdge(xs, written)) return false;
        lanes::store(slots + w + 1, written);
        const lanes::Wide y = lanes::add(x, lanes::mul(lanes::splat(effect), delayed));
        lanes::store(left, lanes::addedTo(left, lanes::mul(lanes::splat(leftGain), y)));
        lanes::store(right, lanes::addedTo(right, lanes::mul(lanes::splat(rightGain), y)));
        w += lanes::kWidth;
        return true;
    }

    const double back;
    const double feedback;
    const double effect;
    const double leftGain;
    const double rightGain;
    int32_t w;
};

template <typename Kernel>
void oneAtATime(Line& line, const Settings& settings, const float* in, float* left, float* right,
                int32_t frames) {
    Kernel kernel(line, settings);
    float* slots = line.slots.data();
    for (int32_t k = 0; k < frames; ++k) kernel.sample(slots, in, left, right, k);
    line.writeIndex = kernel.w;
}

template <typename Kernel>
void inLanes(Line& line, const Settings& settings, const float* in, float* left, float* right,
             int32_t frames) {
    Kernel kernel(line, settings);
    float* slots = line.slots.data();
    int32_t k = 0;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (kernel.four(slots, in + k, left + k, right + k)) continue;
        for (int32_t lane = 0; lane < lanes::kWidth; ++lane) {
            kernel.sample(slots, in, left, right, k + lane);
        }
    }
    for (; k < frames; ++k) kernel.sample(slots, in, left, right, k);
    line.writeIndex = kernel.w;
}

}  // namespace

void replacing(Line& line, const Settings& settings, const float* in, float* left, float* right,
               int32_t frames) {
    oneAtATime<Replacing>(line, settings, in, left, right, frames);
}

void accumulating(Line& line, const Settings& settings, const float* in, float* left, float* right,
                  int32_t frames) {
    oneAtATime<Accumulating>(line, settings, in, left, right, frames);
}

void replacingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                      float* right, int32_t frames) {
    inLanes<Replacing>(line, settings, in, left, right, frames);
}

void accumulatingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                         float* right, int32_t frames) {
    inLanes<Accumulating>(line, settings, in, left, right, frames);
}

}  // namespace floorkernel
