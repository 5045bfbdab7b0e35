// A stand-in for plug-ins that switch the floating-point environment to flush subnormals to zero,
// both when their library is loaded and in every audio call, and never switch it back; built with
// TEST_EFFECT_FLUSHES=0, the same effect leaving the environment alone. One input, one output: the
// input scaled down into the subnormal range, so that its outputs show which environment the
// effect computed them in (all zero when flushing, subnormal otherwise).
#include <xmmintrin.h>

#include "bench/tests/one_channel_effect.h"

using namespace tavrenix;

namespace {

// Flush-to-zero and denormals-are-zero on top of the default control bits.
constexpr unsigned kFlushing = 0x1F80u | 0x8000u | 0x0040u;

// A sample of full scale times this is subnormal (the smallest normal float is 2^-126).
constexpr float kScale = 0x1p-140f;

#if TEST_EFFECT_FLUSHES
__attribute__((constructor)) void flushWhenLoaded() { _mm_setcsr(kFlushing); }
#endif

void copy(AEffect*, float** inputs, float** outputs, int32_t frames) {
#if TEST_EFFECT_FLUSHES
    _mm_setcsr(kFlushing);
#endif
    for (int32_t k = 0; k < frames; ++k) outputs[0][k] = inputs[0][k] * kScale;
}

AEffect gRecord = testeffect::oneChannelRecord(copy);

}  // namespace

TESTEFFECT_ENTRY(gRecord)
