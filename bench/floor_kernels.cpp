// Out of line, as the plug-in's paths are behind the host's call: no benchmark can fold a kernel
// into its own loop and gain what the plug-in cannot.
#include "bench/floor_kernels.h"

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

void replacing(Line& line, const Settings& settings, const float* in, float* left, float* right,
               int32_t frames) {
    constexpr int32_t ring = SweepDelay::kReplacingRing;
    float* slots = line.slots.data();
    // Held within the ring by every position the mapping gives (at most 0.95 x 333 samples).
    const auto delay = static_cast<int32_t>(kSamplesPerPosition * settings.position);
    const double feedback = settings.feedback;
    const double effect = settings.effect;
    int32_t w = line.writeIndex;
    for (int32_t k = 0; k < frames; ++k) {
        const float x = in[k];
        w = w == ring - 1 ? 0 : w + 1;
        int32_t r = w - delay;
        if (r < 0) r += ring;
        const double delayed = slots[r];
        slots[w] = static_cast<float>(x + feedback * delayed);
        const auto y = static_cast<float>(x + effect * delayed);
        left[k] = y;
        right[k] = y;
    }
    line.writeIndex = w;
}

void accumulating(Line& line, const Settings& settings, const float* in, float* left, float* right,
                  int32_t frames) {
    constexpr int32_t ring = SweepDelay::kAccumulatingRing;
    float* slots = line.slots.data();
    const double back = kSamplesPerPosition * settings.position;
    const double feedback = settings.feedback;
    const double effect = settings.effect;
    const double pan = settings.pan;
    const double leftGain = (1.0 - pan) * 2.0 > 1.0 ? 1.0 : (1.0 - pan) * 2.0;
    const double rightGain = 2.0 * pan > 1.0 ? 1.0 : 2.0 * pan;
    int32_t w = line.writeIndex;
    for (int32_t k = 0; k < frames; ++k) {
        const float x = in[k];
        w = w == ring - 1 ? 0 : w + 1;
        double r = w - back;
        if (r < 0.0) r += ring;
        if (r >= ring) r -= ring;  // a read that rounds onto the ring's length is slot 0
        const auto n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n == ring - 1 ? 0 : n + 1;
        const double delayed = slots[n] * (1.0 - f) + slots[b] * f;
        slots[w] = static_cast<float>(x + feedback * delayed);
        const double y = x + effect * delayed;
        left[k] = static_cast<float>(left[k] + leftGain * y);
        right[k] = static_cast<float>(right[k] + rightGain * y);
    }
    line.writeIndex = w;
}

}  // namespace floorkernel
