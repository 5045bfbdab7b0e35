// The accumulating path: reads the line with linear interpolation, pans the whole mix and adds
// it to what the host's outputs already hold.
#include <cassert>

#include "dsp/delay_line.h"
#include "dsp/sweep.h"
#include "shell/sweep_delay.h"

namespace {

constexpr int32_t kRing = SweepDelay::kAccumulatingRing;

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

}  // namespace

void SweepDelay::process(float** inputs, float** outputs, int32_t sampleFrames) {
    const float* in = inputs[0];
    float* left = outputs[0];
    float* right = outputs[1];
    for (int32_t k = 0; k < sampleFrames; ++k) {
        const float x = in[k];  // read before anything is added, for a host working in place
        advanceSweep<SweepVariant::Interpolating>();
        writeIndex = nextWriteSlot(writeIndex, kRing);

        const double r = wrapReadPosition(writeIndex - kSamplesPerPosition * sweepPos.get(), kRing);
        const int32_t n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n + 1 > kRing - 1 ? 0 : n + 1;
        assert(n >= 0 && n < kRing && writeIndex >= 0 && writeIndex < kRing);
        const double delayed = delayBuffer[n] * (1.0 - f) + delayBuffer[b] * f;

        delayBuffer[writeIndex] = feedbackWrite(x, fFeedback.get(), delayed);
        const double y = mix(x, fEffect.get(), delayed);
        const double pan = fPan.get();
        left[k] = static_cast<float>(left[k] + leftGain(pan) * y);
        right[k] = static_cast<float>(right[k] + rightGain(pan) * y);
    }
}
