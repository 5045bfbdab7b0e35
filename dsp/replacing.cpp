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

// How far back the read slot lies, as a distance in [0, ring): a negative delay (only inverted
// sweep bounds give one) reads the same slot as that delay plus one ring, so that the read needs
// only the wrap below 0. The sweep's reach keeps every delay within one ring either way.
inline int32_t readDistance(float position) {
    const int32_t delay = delaySamples(position);
    assert(delay > -kRing && delay < kRing);
    return delay < 0 ? delay + kRing : delay;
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
    // sweepPos is read on every sample, but the conversion to whole samples runs again only when
    // its bits change: at most on every second sample, while the sweep moves.
    float position = sweepPos.get();
    int32_t back = readDistance(position);
    for (int32_t k = 0; k < sampleFrames; ++k) {
        const float x = in[k];  // read before the sample is written, for a host working in place
        advanceSweep<SweepVariant::Plain>(m);
        w = nextWriteSlot(w, kRing);

        const float positionNow = sweepPos.get();
        if (TAVRENIX_UNLIKELY(bitsOf(positionNow) != bitsOf(position))) {
            position = positionNow;
            back = readDistance(position);
        }
        const int32_t r = wrapReadSlot(w - back, kRing);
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
