// The panned mix over the buffers a host hands an adapter, however they lie: what the LV2 and
// VST 3 editions both need, so that they cannot disagree on a layout.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/sweep_delay_core.h"

namespace tavrenix {

namespace host_buffers {

// Whether n samples from a and n samples from b share any memory (byte addresses, so that buffers
// of different objects can be compared).
inline bool overlap(const float* a, const float* b, int32_t n) {
    const auto x = reinterpret_cast<uintptr_t>(a);
    const auto y = reinterpret_cast<uintptr_t>(b);
    const uintptr_t bytes = static_cast<uintptr_t>(n) * sizeof(float);
    return x < y + bytes && y < x + bytes;
}

// Whether the mix can be written straight over the outputs, each sample's input read before its
// outputs are written: outputs apart from each other, and the input apart from both or exactly
// one of them, as the usual host, or one that works in place, hands them over.
inline bool layoutIsPlain(const float* in, const float* left, const float* right, int32_t frames) {
    if (overlap(left, right, frames)) return false;
    const bool inputApart = !overlap(in, left, frames) && !overlap(in, right, frames);
    return inputApart || in == left || in == right;
}

}  // namespace host_buffers

// Plays `frames` samples of writePannedMix's sound from `in` over `left` and `right`. The usual
// host keeps the input apart from the outputs, or works in place on one of them: the mix is
// written straight over the outputs, the input read where it lies (each sample's input is read
// before its outputs are written). Anything else (outputs that share memory, an input shifted
// against an output) has the input copied to `scratch` first, the outputs cleared and the mix
// added, as the VST call does it, in pieces of `scratchFrames`: within one piece that is the mix
// added to cleared outputs for a copy of the input. No frames, or fewer than none, do nothing.
inline void playOverHostBuffers(SweepDelayCore& core, const float* in, float* left, float* right,
                                int32_t frames, float* scratch, int32_t scratchFrames) {
    if (frames <= 0 || scratchFrames <= 0) return;
    if (host_buffers::layoutIsPlain(in, left, right, frames)) {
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
