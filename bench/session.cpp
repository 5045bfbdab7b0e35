/*
 * Keeps the channel buffers and the input cursor behind every format's session. A feed method
 * fills the inputs and rewinds the cursor, nextInputs() then hands them out a block at a time, and
 * the last outputs stay in place for subnormalShare() to read. Input lengths are whole numbers of
 * blocks, so the cursor can wrap without a block reading past the end.
 */
#include "bench/session.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

constexpr float kNoiseAmplitude = 0.5f;
// Long enough that no plug-in sees a periodic input within its delay, short enough to stay in
// the cache, so that reading the input costs every plug-in the same.
constexpr int64_t kNoiseFrames = 65536;

// Integer division drops the remainder: 1000 frames in blocks of 512 give 1511 / 512 = 2 blocks,
// so 1024.
int64_t wholeBlocks(int64_t frames, int32_t block) { return (frames + block - 1) / block * block; }

}  // namespace

bool floatEnvironmentIsDefault() {
#if defined(__x86_64__) || defined(__i386__)
    // The SSE control bits (flush-to-zero, rounding, exception masks, denormals-are-zero), not
    // the status flags that every inexact operation raises.
    constexpr unsigned kControlBits = 0xFFC0u;
    constexpr unsigned kDefaultControl = 0x1F80u;
    if ((_mm_getcsr() & kControlBits) != kDefaultControl) return false;
#endif
    return std::fegetround() == FE_TONEAREST;
}

void resetFloatEnvironment() { std::fesetenv(FE_DFL_ENV); }

Session::Session(int32_t inputs, int32_t outputs, int32_t block) : block_(block) {
    const auto ins = static_cast<std::size_t>(std::max(0, inputs));
    const auto outs = static_cast<std::size_t>(std::max(0, outputs));
    inputs_.resize(ins);
    inputPointers_.resize(ins, nullptr);
    outputs_.assign(outs, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    // These pointers stay valid only while the channels keep their storage, so outputs_ must not
    // be resized later; clearOutputs() overwrites in place.
    for (auto& channel : outputs_) outputPointers_.push_back(channel.data());
    // Gives the inputs one block of zeros, so a run before any other feed has something to read.
    feedSilence(false);
}

void Session::settleEnvironment() {
    if (!floatEnvironmentIsDefault()) {
        // Never cleared again, so one change marks the session for good.
        changedEnvironment_ = true;
        resetFloatEnvironment();
    }
}

void Session::feedNoise(std::mt19937& random) {
    std::uniform_real_distribution<float> noise(-kNoiseAmplitude, kNoiseAmplitude);
    inputFrames_ = wholeBlocks(kNoiseFrames, block_);
    std::vector<float> ring(static_cast<std::size_t>(inputFrames_));
    for (float& x : ring) x = noise(random);
    for (auto& channel : inputs_) channel = ring;
    cursor_ = 0;
}

// The impulse returns with every block, since the ring is one block long. For a single impulse,
// run one block and then call feedSilence(false).
void Session::feedSilence(bool impulse) { feedImpulses(impulse ? block_ : 0); }

void Session::feedImpulses(int64_t period) {
    inputFrames_ = period > 0 ? wholeBlocks(period, block_) : block_;
    for (auto& channel : inputs_) {
        channel.assign(static_cast<std::size_t>(inputFrames_), 0.0f);
        if (period > 0) channel[0] = 1.0f;
    }
    cursor_ = 0;
}

void Session::clearOutputs() {
    for (auto& channel : outputs_) std::fill(channel.begin(), channel.end(), 0.0f);
}

double Session::subnormalShare() const {
    int64_t subnormal = 0;
    int64_t all = 0;
    for (const auto& channel : outputs_) {
        for (float y : channel) {
            subnormal += std::fpclassify(y) == FP_SUBNORMAL ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(subnormal) / static_cast<double>(all);
}

}  // namespace tavrenix::bench
