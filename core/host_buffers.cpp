#include "core/host_buffers.h"

#include <algorithm>
#include <cstring>

namespace tavrenix {

namespace {

// Whether n samples from a and n samples from b share any memory (byte addresses, so that buffers
// of different objects can be compared).
bool overlap(const float* a, const float* b, int32_t n) {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

}  // namespace

void playOverHostBuffers(SweepDelayCore& core, const float* in, float* left, float* right,
                         int32_t frames, float* scratch, int32_t scratchFrames) {
    if (frames <= 0 || scratchFrames <= 0) return;
    const bool inputApart = !overlap(in, left, frames) && !overlap(in, right, frames);
    const bool inPlace = in == left || in == right;
    if (!overlap(left, right, frames) && (inputApart || inPlace)) {
        core.writePannedMix(in, left, right, frames);
        return;
    }
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min(frames - done, scratchFrames);
        std::memcpy(scratch, in + done, static_cast<std::size_t>(n) * sizeof(float));
        std::fill_n(left + done, n, 0.0f);
        std::fill_n(right + done, n, 0.0f);
        core.addPannedMix(scratch, left + done, right + done, n);
        done += n;
    }
}

}  // namespace tavrenix
