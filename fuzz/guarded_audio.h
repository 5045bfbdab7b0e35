// The audio buffers the LV2 fuzzer connects: a host's buffer with guard floats on both sides,
// which the plug-in must leave alone.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/host_input.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#endif
#endif
#ifndef ASAN_POISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(addr, size) ((void)(addr), (void)(size))
#endif

namespace tavrenix::fuzzing {

inline uint32_t bitsOf(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// An audio buffer as a host connects it, with guard floats on both sides. Before a run its frames
// past the block are guards too, so that the plug-in sees a buffer exactly as long as the block.
class GuardedAudio {
public:
    static constexpr uint32_t kGuard = 16;
    static constexpr uint32_t kGuardBits = 0x7FA5C3E1u;  // a NaN that no arithmetic produces

    // Frames of storage, starting shift floats past an aligned address.
    void allocate(uint32_t frames, uint32_t shift) {
        frames_ = frames;
        lead_ = kGuard + shift;
        storage_.reset(new float[lead_ + frames + kGuard]);
        guard(0, lead_ + frames + kGuard);
    }

    float* data() { return storage_.get() + lead_; }
    uint32_t frames() const { return frames_; }

    void arm(uint32_t block) {
        block_ = block;
        guard(lead_ + block, lead_ + frames_ + kGuard);
        ASAN_POISON_MEMORY_REGION(storage_.get(), lead_ * sizeof(float));
        ASAN_POISON_MEMORY_REGION(data() + block, (frames_ - block + kGuard) * sizeof(float));
    }

    void disarm() {
        ASAN_UNPOISON_MEMORY_REGION(storage_.get(), (lead_ + frames_ + kGuard) * sizeof(float));
    }

    // Whether the guards, and the frames past the block of the last run, are as arm() left them.
    TAVRENIX_NO_COVERAGE bool intact() const {
        for (uint32_t i = 0; i < lead_ + frames_ + kGuard; ++i) {
            if ((i < lead_ || i >= lead_ + block_) && bitsOf(storage_[i]) != kGuardBits) {
                return false;
            }
        }
        return true;
    }

private:
    TAVRENIX_NO_COVERAGE void guard(uint32_t from, uint32_t to) {
        float g;
        std::memcpy(&g, &kGuardBits, sizeof g);
        std::fill(storage_.get() + from, storage_.get() + to, g);
    }

    std::unique_ptr<float[]> storage_;
    uint32_t frames_ = 0;
    uint32_t lead_ = kGuard;
    uint32_t block_ = 0;
};

}  // namespace tavrenix::fuzzing
