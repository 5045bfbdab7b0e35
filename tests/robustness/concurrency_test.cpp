// Hosts render on their audio thread while their user-interface or automation thread changes
// parameters, switches and renames programs and draws every text. Here audio threads render
// through both paths while one host thread does all of that, for a few seconds, through the
// binary interface. Built in the tsan preset, ThreadSanitizer reports any data race between the
// two; in every build the audio stays finite (every value sent is inside 0..1 and every input
// sample within -1..1) and every text arrives terminated.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "plugin_session.h"

namespace {

using robustness::Random;

struct AudioStats {
    long blocks = 0;
    long notFinite = 0;
};

// Renders until told to stop, alternating the two paths, in place now and then, with block
// lengths from 1 to 1024.
void renderUntil(const vsthost::PluginInstance& fx, const std::atomic<bool>& stop, uint64_t seed,
                 AudioStats& stats) {
    constexpr int32_t kMaxBlock = 1024;
    std::vector<float> in(kMaxBlock), left(kMaxBlock), right(kMaxBlock);
    Random random(seed);
    while (!stop.load(std::memory_order_acquire)) {
        const int32_t n = 1 + random.below(kMaxBlock);
        const bool replacing = stats.blocks % 2 == 1;
        const bool inPlace = stats.blocks % 5 == 0;
        for (int32_t i = 0; i < n; ++i) in[i] = random.sample();
        std::fill_n(right.begin(), n, 0.0f);
        float* leftOut = left.data();
        if (inPlace) {
            leftOut = in.data();
        } else {
            std::fill_n(left.begin(), n, 0.0f);
        }
        float* ins[] = {in.data()};
        float* outs[] = {leftOut, right.data()};
        if (replacing) {
            fx.processReplacing(ins, outs, n);
        } else {
            fx.process(ins, outs, n);
        }
        for (int32_t i = 0; i < n; ++i) {
            if (!std::isfinite(leftOut[i]) || !std::isfinite(right[i])) ++stats.notFinite;
        }
        ++stats.blocks;
    }
}

struct HostStats {
    long rounds = 0;
    long unterminated = 0;
};

// One round of what a host's other thread does to an instance.
void automateOnce(const vsthost::PluginInstance& fx, Random& random, HostStats& stats) {
    const int32_t params = fx.numParams();
    for (int32_t i = 0; i < params; ++i) fx.setParameter(i, random.unit());
    if (random.below(4) == 0) fx.setProgram(random.below(fx.numPrograms()));
    if (random.below(4) == 0) {
        // Names from empty to well past what the plug-in keeps.
        fx.setProgramName(std::string(static_cast<std::size_t>(random.below(40)),
                                      static_cast<char>('a' + random.below(26))));
    }
    char text[kTextCapacity + 1];
    auto readText = [&](int32_t opcode, int32_t index) {
        std::memset(text, 'x', sizeof text);
        text[kTextCapacity] = '\0';
        fx.dispatch(opcode, index, 0, text);
        if (std::memchr(text, '\0', kTextCapacity) == nullptr) ++stats.unterminated;
    };
    for (int32_t i = 0; i < params; ++i) {
        readText(effGetParamName, i);
        readText(effGetParamLabel, i);
        readText(effGetParamDisplay, i);
        fx.getParameter(i);
    }
    readText(effGetProgramName, 0);
    fx.program();
    fx.dispatch(effGetVu);
    ++stats.rounds;
}

struct Layout {
    const char* name;
    int instances;  // each with its own audio thread; one host thread automates them all
};

// Named by its name alone (GoogleTest would otherwise print its bytes, padding included).
void PrintTo(const Layout& layout, std::ostream* os) { *os << layout.name; }

class ConcurrentAutomation : public ::testing::TestWithParam<Layout> {};

TEST_P(ConcurrentAutomation, AudioThreadsAndHostThreadShareNothingUnguarded) {
    const Layout layout = GetParam();
    std::vector<std::unique_ptr<vsthost::PluginInstance>> instances;
    for (int i = 0; i < layout.instances; ++i) {
        instances.push_back(robustness::openInstance());
        ASSERT_NE(instances.back(), nullptr);
    }

    std::atomic<bool> stop{false};
    std::vector<AudioStats> audio(instances.size());
    std::vector<std::thread> audioThreads;
    for (std::size_t i = 0; i < instances.size(); ++i) {
        audioThreads.emplace_back(renderUntil, std::cref(*instances[i]), std::cref(stop), 17 + i,
                                  std::ref(audio[i]));
    }

    HostStats host;
    Random random(99);
    const auto end = std::chrono::steady_clock::now() + robustness::stressTime(2000);
    while (std::chrono::steady_clock::now() < end) {
        for (const auto& fx : instances) automateOnce(*fx, random, host);
    }
    stop.store(true, std::memory_order_release);
    for (std::thread& t : audioThreads) t.join();

    EXPECT_EQ(host.unterminated, 0) << "texts without a terminator inside the buffer";
    EXPECT_GT(host.rounds, 10) << "the host thread hardly ran";
    for (const AudioStats& a : audio) {
        EXPECT_EQ(a.notFinite, 0) << "output samples that are not finite";
        EXPECT_GT(a.blocks, 10) << "an audio thread hardly ran";
    }
    std::printf("%ld host rounds, audio blocks:", host.rounds);
    for (const AudioStats& a : audio) std::printf(" %ld", a.blocks);
    std::printf("\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConcurrentAutomation,
                         ::testing::Values(Layout{"OneInstance", 1}, Layout{"TwoInstances", 2}),
                         [](const ::testing::TestParamInfo<Layout>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
