// Switching an effect out and in again without a click: its outputs cross-faded to the dry
// input over a ramp's length (dsp/ramps.h), while the effect keeps running underneath, so that
// switching back finds its line where the sound left it. Fully bypassed, each output is the
// input itself, bit for bit.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tavrenix {

struct BypassFade {
    int32_t length = 1;  // samples of a fade at the instance's rate, at least one
    int32_t step = 0;    // 0: the effect's output alone; length: the dry input alone
    bool toDry = false;  // where the fade heads: the bypass as the host last set it

    // The effect's output untouched: no fade runs and the bypass is off.
    bool idle() const { return !toDry && step == 0; }
    // At once where the fade heads, as after switching on, when there is nothing to fade from.
    void settle() { step = toDry ? length : 0; }
    // A new length (a new rate), the fade settled where it heads.
    void resize(int32_t samples) {
        length = std::max(samples, 1);
        settle();
    }
};

// Fades `frames` samples of the effect's outputs toward the dry inputs (or back), one step of the
// fade a sample: the first sample after switching moves 1 / length of the way, the length-th
// reaches the dry input. Each sample is wet + (dry - wet) * share, which rounding keeps monotone
// in the share. Each output has its own dry input (a mono effect's one input is both); neither
// may overlap the outputs. Each output sample is read before either is written, so outputs that
// are one buffer take the same value twice.
inline void fadeToDry(BypassFade& fade, const float* dryLeft, const float* dryRight, float* left,
                      float* right, int32_t frames) {
    if (frames <= 0 || fade.idle()) return;
    const float perStep = 1.0f / static_cast<float>(fade.length);
    int32_t k = 0;
    for (; k < frames && fade.step != (fade.toDry ? fade.length : 0); ++k) {
        fade.step += fade.toDry ? 1 : -1;
        if (fade.step == fade.length) {
            const float l = dryLeft[k];
            const float r = dryRight[k];
            left[k] = l;
            right[k] = r;
            continue;
        }
        const float share = static_cast<float>(fade.step) * perStep;
        const float l = left[k];
        const float r = right[k];
        left[k] = l + (dryLeft[k] - l) * share;
        right[k] = r + (dryRight[k] - r) * share;
    }
    if (fade.toDry && k < frames) {
        const auto bytes = static_cast<std::size_t>(frames - k) * sizeof(float);
        std::memcpy(left + k, dryLeft + k, bytes);
        std::memcpy(right + k, dryRight + k, bytes);
    }
}

inline void fadeToDry(BypassFade& fade, const float* dry, float* left, float* right,
                      int32_t frames) {
    fadeToDry(fade, dry, dry, left, right, frames);
}

}  // namespace tavrenix
