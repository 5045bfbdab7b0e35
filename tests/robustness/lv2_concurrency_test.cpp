// An LV2 host's user-interface or automation thread writes the control values while its audio
// thread runs the plug-in: the edition reads each control with a relaxed atomic load, and the host
// here writes with a relaxed atomic store, which is what a plain store of a float is on x86. Audio
// threads run blocks of 1 to 1024 frames, one instance and then two on their own threads, while
// one host thread keeps writing every control, for a few seconds. Built in the tsan preset,
// ThreadSanitizer reports any data race; in every build the output stays finite and within the
// soak's bound, since every control value written is inside its range and every input sample within
// -1..1.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "lv2_session.h"
#include "plugin_session.h"

using namespace tavrenix;

namespace {

using robustness::Lv2Instance;
using robustness::Lv2Wiring;
using robustness::Random;

// What tests/robustness/soak_test.cpp allows over an hour of random controls inside 0..1.
constexpr float kPeakLimit = 1000.0f;

struct AudioStats {
    long blocks = 0;
    long outOfBounds = 0;  // samples that are not finite or beyond kPeakLimit
    float peak = 0.0f;
};

void runUntil(Lv2Instance& fx, const std::atomic<bool>& stop, uint64_t seed, AudioStats& stats) {
    Random random(seed);
    while (!stop.load(std::memory_order_acquire)) {
        const auto n = static_cast<uint32_t>(1 + random.below(Lv2Instance::kMaxFrames));
        float* in = fx.input();
        for (uint32_t i = 0; i < n; ++i) in[i] = random.sample();
        fx.run(n);
        for (const float* out : {fx.left(), fx.right()}) {
            for (uint32_t i = 0; i < n; ++i) {
                const float m = std::fabs(out[i]);
                if (!(m <= kPeakLimit)) ++stats.outOfBounds;
                if (m <= kPeakLimit) stats.peak = std::max(stats.peak, m);
            }
        }
        ++stats.blocks;
    }
}

struct Layout {
    const char* name;
    Lv2Wiring wirings[2];
    int instances;  // each with its own audio thread; one host thread writes the controls of all
};

// Named by its name alone (GoogleTest would otherwise print its bytes, padding included).
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class Lv2ConcurrentControls : public ::testing::TestWithParam<Layout> {};

TEST_P(Lv2ConcurrentControls, AudioThreadsAndHostThreadShareOnlyTheControls) {
    const Layout layout = GetParam();
    std::vector<std::unique_ptr<Lv2Instance>> instances;
    for (int i = 0; i < layout.instances; ++i) {
        instances.push_back(Lv2Instance::create(44100.0, layout.wirings[i]));
        ASSERT_NE(instances.back(), nullptr);
        instances.back()->activate();
    }

    std::atomic<bool> stop{false};
    std::vector<AudioStats> audio(instances.size());
    std::vector<std::thread> audioThreads;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        audioThreads.emplace_back(runUntil, std::ref(*instances[i]), std::cref(stop), 17 + i,
                                  std::ref(audio[i]));
    }

    // Each round writes every control of every instance; now and then a sweep of one control from
    // 0 to 1, as a host draws an automation line.
    long rounds = 0;
    Random random(99);
    const auto end = std::chrono::steady_clock::now() + robustness::stressTime(2000);
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& fx : instances) {
            for (int32_t i = 0; i < kNumParams; ++i) fx->setControlAcross(i, random.unit());
            if (random.below(8) == 0) {
                const int32_t swept = random.below(kNumParams);
                for (int step = 0; step <= 64; ++step)
                    fx->setControlAcross(swept, static_cast<float>(step) / 64.0f);
            }
        }
        ++rounds;
    }
    stop.store(true, std::memory_order_release);
    for (std::thread& t : audioThreads) t.join();

    EXPECT_GT(rounds, 10) << "the host thread hardly ran";
    for (const AudioStats& a : audio) {
        EXPECT_EQ(a.outOfBounds, 0) << "output samples not finite or beyond " << kPeakLimit;
        EXPECT_GT(a.blocks, 10) << "an audio thread hardly ran";
        EXPECT_GT(a.peak, 0.0f) << "an instance played nothing";
    }
    std::printf("%ld host rounds, audio blocks:", rounds);
    for (const AudioStats& a : audio) std::printf(" %ld (peak %.2f)", a.blocks, a.peak);
    std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, Lv2ConcurrentControls,
    ::testing::Values(Layout{"OneInstance", {Lv2Wiring::Apart, Lv2Wiring::Apart}, 1},
                      Layout{"TwoInstances", {Lv2Wiring::Apart, Lv2Wiring::InputOnLeft}, 2}),
    [](const ::testing::TestParamInfo<Layout>& param) { return std::string(param.param.name); });

}  // namespace
