// The two instances the bundle's plug-ins play, as lv2/adapter.h drives them: the mono effect,
// one input and the panned mix over two outputs, and the stereo effect, each side its own input
// and output, with Spread in PAN's place. Each holds its host's audio buffers and plays frames of
// a block straight over the outputs, however the host lays the buffers out.
#pragma once

#include <algorithm>
#include <cstdint>
#include <new>

#include "core/host_buffers.h"
#include "core/stereo_sweep_delay.h"
#include "core/sweep_delay_core.h"
#include "lv2/adapter.h"
#include "lv2/ports.h"
#include "params/spread.h"

namespace tavrenix {

namespace lv2sound {

// The frames one call of an effect takes at most: its count is a signed 32-bit number.
constexpr uint32_t kLongestCall = 1u << 30;

// Where a host's buffers overlap in any other way than one input on one output, the mono input
// is copied here before the outputs are zeroed. Blocks longer than this run in pieces of it.
constexpr uint32_t kScratchFrames = 1024;

}  // namespace lv2sound

class MonoSound {
public:
    static constexpr uint32_t kFirstControl = lv2port::kFirstControl;
    static constexpr uint32_t kSync = lv2port::kSync;
    static constexpr uint32_t kEvents = lv2port::kEvents;
    static bool playsAt(double sampleRate) { return SweepDelayCore::playsAt(sampleRate); }

    explicit MonoSound(double sampleRate)
        : effect(sampleRate), scratch(new (std::nothrow) float[lv2sound::kScratchFrames]) {}
    ~MonoSound() { delete[] scratch; }
    MonoSound(const MonoSound&) = delete;
    MonoSound& operator=(const MonoSound&) = delete;

    bool isComplete() const { return scratch != nullptr && effect.isComplete(); }

    bool connect(uint32_t port, void* data) {
        auto* samples = static_cast<float*>(data);
        if (port == lv2port::kInput) {
            input = samples;
        } else if (port == lv2port::kLeft) {
            left = samples;
        } else if (port == lv2port::kRight) {
            right = samples;
        } else {
            return false;
        }
        return true;
    }

    // Every control it has is a parameter's.
    void take(bool) {}

    // Frames from `from` to `to` of the block.
    void play(uint32_t from, uint32_t to) {
        if (input == nullptr || left == nullptr || right == nullptr) return;
        for (uint32_t done = from; done < to;) {
            const uint32_t n = std::min(to - done, lv2sound::kLongestCall);
            playOverHostBuffers(effect, input + done, left + done, right + done,
                                static_cast<int32_t>(n), scratch,
                                static_cast<int32_t>(lv2sound::kScratchFrames));
            done += n;
        }
    }

    SweepDelayCore effect;

private:
    float* scratch;
    const float* input = nullptr;
    float* left = nullptr;
    float* right = nullptr;
};

class StereoSound {
public:
    static constexpr uint32_t kFirstControl = lv2stereo::kFirstControl;
    static constexpr uint32_t kSync = lv2stereo::kSync;
    static constexpr uint32_t kEvents = lv2stereo::kEvents;
    static bool playsAt(double sampleRate) { return StereoSweepDelay::playsAt(sampleRate); }

    explicit StereoSound(double sampleRate) : effect(sampleRate) {}

    bool isComplete() const { return effect.isComplete(); }

    bool connect(uint32_t port, void* data) {
        auto* samples = static_cast<float*>(data);
        switch (port) {
            case lv2stereo::kInLeft:
                inLeft = samples;
                return true;
            case lv2stereo::kInRight:
                inRight = samples;
                return true;
            case lv2stereo::kOutLeft:
                outLeft = samples;
                return true;
            case lv2stereo::kOutRight:
                outRight = samples;
                return true;
            case lv2stereo::kSpread:
                spreadControl = samples;
                return true;
            default:
                return false;
        }
    }

    // Spread, as the parameters go: at once in the first block since switching on, ramped after
    // (the right side's sweep reaches the mark at the left's next turn).
    void take(bool started) {
        if (spreadControl == nullptr) return;
        const int32_t mark = spreadMarkFor(controlValue(spreadControl));
        if (mark < 0 || mark == spreadSent) return;
        spreadSent = mark;
        if (started) {
            effect.rampSpread(mark);
        } else {
            effect.setSpread(mark);
        }
    }

    void play(uint32_t from, uint32_t to) {
        if (inLeft == nullptr || inRight == nullptr || outLeft == nullptr || outRight == nullptr) {
            return;
        }
        for (uint32_t done = from; done < to;) {
            const uint32_t n = std::min(to - done, lv2sound::kLongestCall);
            effect.writeStereoMix(inLeft + done, inRight + done, outLeft + done, outRight + done,
                                  static_cast<int32_t>(n));
            done += n;
        }
    }

    StereoSweepDelay effect;

private:
    const float* inLeft = nullptr;
    const float* inRight = nullptr;
    float* outLeft = nullptr;
    float* outRight = nullptr;
    const float* spreadControl = nullptr;
    int32_t spreadSent = kDefaultSpread;
};

}  // namespace tavrenix
