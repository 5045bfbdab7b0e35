// The replacing path: reads the line a whole number of samples back, without interpolation, and
// writes one and the same mix to both outputs, without a pan.
#include <cassert>

#include "dsp/delay_line.h"
#include "dsp/sweep.h"
#include "shell/sweep_delay.h"

namespace {

constexpr int32_t kRing = SweepDelay::kReplacingRing;

// The delay in whole samples, truncated toward zero: a position of 0.06 (the float 0.0599999987)
// is 19.98 samples and reads 19 back. The factor is a single-precision constant here, but the
// product is formed in double precision, as in the accumulating path.
inline int32_t delaySamples(float position) {
    return static_cast<int32_t>(static_cast<double>(kSamplesPerPositionF) * position);
}

}  // namespace

void SweepDelay::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    const float* in = inputs[0];
    float* left = outputs[0];
    float* right = outputs[1];
    // What only this thread writes stays in registers for the block (see process).
    float* const line = delayBuffer;
    SweepMotion m = motion;
    int32_t w = writeIndex;
    for (int32_t k = 0; k < sampleFrames; ++k) {
        const float x = in[k];  // read before the sample is written, for a host working in place
        advanceSweep<SweepVariant::Plain>(m);
        w = nextWriteSlot(w, kRing);

        const int32_t r = wrapReadSlot(w - delaySamples(sweepPos.get()), kRing);
        assert(r >= 0 && r < kRing && w >= 0 && w < kRing);
        const float delayed = line[r];

        line[w] = feedbackWrite(x, fFeedback.get(), delayed);
        const float y = static_cast<float>(mix(x, fEffect.get(), delayed));
        left[k] = y;
        right[k] = y;
    }
    motion = m;
    writeIndex = w;
}
