// The stereo instance on its audio thread, ramping controls and Spread between its blocks as a
// host that ramps does, while a host thread sets every parameter and Spread at once and reads
// them back. Built in the tsan preset, ThreadSanitizer reports any data race between the two; in
// every build the audio stays finite (every value inside 0..1, every input within -1..1).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "core/stereo_sweep_delay.h"
#include "params/parameters.h"
#include "params/spread.h"
#include "plugin_session.h"

namespace {

using robustness::Random;
using tavrenix::StereoSweepDelay;

// Blocks of 1 to 2048 samples, in place now and then, with a ramped change between some.
long playUntil(StereoSweepDelay& fx, const std::atomic<bool>& stop, long& notFinite) {
    constexpr int32_t kMaxBlock = 2048;
    std::vector<float> inLeft(kMaxBlock), inRight(kMaxBlock), outLeft(kMaxBlock),
        outRight(kMaxBlock);
    Random random(5);
    long blocks = 0;
    for (; !stop.load(std::memory_order_acquire); ++blocks) {
        const int32_t n = 1 + random.below(kMaxBlock);
        for (int32_t i = 0; i < n; ++i) {
            inLeft[i] = random.sample();
            inRight[i] = random.sample();
        }
        if (random.below(3) == 0)
            fx.rampParameter(random.below(tavrenix::kNumParams), random.unit());
        if (random.below(7) == 0) fx.rampSpread(random.below(tavrenix::kNumSpreadMarks));
        const bool inPlace = blocks % 4 == 0;
        float* left = inPlace ? inLeft.data() : outLeft.data();
        float* right = inPlace ? inRight.data() : outRight.data();
        fx.writeStereoMix(inLeft.data(), inRight.data(), left, right, n);
        for (int32_t i = 0; i < n; ++i) {
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) ++notFinite;
        }
    }
    return blocks;
}

TEST(StereoConcurrency, TheAudioThreadAndAHostThreadShareNothingUnguarded) {
    StereoSweepDelay fx(48000.0);
    ASSERT_TRUE(fx.isComplete());
    std::atomic<bool> stop{false};
    long notFinite = 0;
    long blocks = 0;
    std::thread audio([&] { blocks = playUntil(fx, stop, notFinite); });
    Random random(11);
    long rounds = 0;
    const auto end = std::chrono::steady_clock::now() + robustness::stressTime(1500);
    for (; std::chrono::steady_clock::now() < end; ++rounds) {
        for (int32_t i = 0; i < tavrenix::kNumParams; ++i) {
            fx.setParameter(i, random.unit());
            fx.getParameter(i);
        }
        if (random.below(5) == 0) fx.setSpread(random.below(tavrenix::kNumSpreadMarks));
        fx.getSpread();
    }
    stop.store(true, std::memory_order_release);
    audio.join();
    EXPECT_EQ(notFinite, 0) << "output samples that are not finite";
    EXPECT_GT(blocks, 10) << "the audio thread hardly ran";
    EXPECT_GT(rounds, 10) << "the host thread hardly ran";
}

}  // namespace
