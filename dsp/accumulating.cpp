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
    // What only this thread writes stays in registers for the block; the outputs may be any
    // memory, so the compiler could not keep it there otherwise.
    float* const line = delayBuffer;
    SweepMotion m = motion;
    int32_t w = writeIndex;
    // PAN is read on every sample, but its gains are worked out again only when its bits change:
    // hosts move it rarely, if ever, within a block.
    float pan = fPan.get();
    // The same for the delay position: most samples find sweepPos as the last sweep update left
    // it, and the Sin and Triangle update it only on every second sample.
    float position = sweepPos.get();
    double back = kSamplesPerPosition * position;
    double gainLeft = leftGain(pan);
    double gainRight = rightGain(pan);
    for (int32_t k = 0; k < sampleFrames; ++k) {
        const float x = in[k];  // read before anything is added, for a host working in place
        advanceSweep<SweepVariant::Interpolating>(m);
        w = nextWriteSlot(w, kRing);

        const float positionNow = sweepPos.get();
        if (TAVRENIX_UNLIKELY(bitsOf(positionNow) != bitsOf(position))) {
            position = positionNow;
            back = kSamplesPerPosition * position;
        }
        const double r = wrapReadPosition(w - back, kRing);
        const int32_t n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n + 1 > kRing - 1 ? 0 : n + 1;
        assert(n >= 0 && n < kRing && w >= 0 && w < kRing);
        const double delayed = line[n] * (1.0 - f) + line[b] * f;

        line[w] = feedbackWrite(x, fFeedback.get(), delayed);
        const double y = mix(x, fEffect.get(), delayed);
        const float panNow = fPan.get();
        if (TAVRENIX_UNLIKELY(bitsOf(panNow) != bitsOf(pan))) {
            pan = panNow;
            gainLeft = leftGain(pan);
            gainRight = rightGain(pan);
        }
        left[k] = static_cast<float>(left[k] + gainLeft * y);
        right[k] = static_cast<float>(right[k] + gainRight * y);
    }
    motion = m;
    writeIndex = w;
}
