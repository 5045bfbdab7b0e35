// Instances come and go as a host's session changes: many created and closed one after another,
// and some closed while others go on rendering on their own threads. Every instance must own its
// state outright: closing one may not disturb another's output, and nothing it held may outlive it
// (run under valgrind memcheck or LeakSanitizer, these tests show any leak of a closed instance).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "plugin_session.h"

namespace {

using robustness::Random;

constexpr int32_t kBlock = 256;

// Parameters and program of a session that uses every part of the instance: feedback, a swept
// delay, pan.
void configure(const vsthost::PluginInstance& fx, int variant) {
    fx.setProgram(variant % fx.numPrograms());
    const float values[] = {0.3f, 0.8f, 0.7f, 0.05f, 0.9f, variant % 2 ? 0.5f : 0.95f, 0.2f};
    for (int32_t i = 0; i < fx.numParams(); ++i) fx.setParameter(i, values[i]);
}

// Renders blocks of noise through both paths in turn and folds every output sample into a hash.
class Render {
public:
    explicit Render(uint64_t seed) : random_(seed), in_(kBlock), left_(kBlock), right_(kBlock) {}

    void block(const vsthost::PluginInstance& fx) {
        for (float& x : in_) x = random_.sample();
        std::fill(left_.begin(), left_.end(), 0.0f);
        std::fill(right_.begin(), right_.end(), 0.0f);
        float* ins[] = {in_.data()};
        float* outs[] = {left_.data(), right_.data()};
        if (blocks_++ % 2 == 0) {
            fx.process(ins, outs, kBlock);
        } else {
            fx.processReplacing(ins, outs, kBlock);
        }
        for (int32_t i = 0; i < kBlock; ++i) {
            uint32_t bits[2];
            std::memcpy(&bits[0], &left_[i], 4);
            std::memcpy(&bits[1], &right_[i], 4);
            hash_ = (hash_ ^ bits[0]) * 1099511628211ULL;
            hash_ = (hash_ ^ bits[1]) * 1099511628211ULL;
        }
    }
    uint64_t hash() const { return hash_; }

private:
    Random random_;
    std::vector<float> in_, left_, right_;
    uint64_t hash_ = 1469598103934665603ULL;
    long blocks_ = 0;
};

TEST(Lifecycle, ThousandInstancesCreatedUsedAndClosed) {
    for (int cycle = 0; cycle < 1000; ++cycle) {
        auto fx = robustness::openInstance();
        ASSERT_NE(fx, nullptr) << "cycle " << cycle;
        configure(*fx, cycle);
        fx->setProgramName("cycle " + std::to_string(cycle));
        ASSERT_EQ(fx->programName(), "cycle " + std::to_string(cycle));
        for (int32_t i = 0; i < fx->numParams(); ++i) fx->parameterDisplay(i);
        Render render(static_cast<uint64_t>(cycle) + 1);
        render.block(*fx);
        render.block(*fx);
        fx->suspend();
    }  // each instance closes as it goes out of scope
}

// Some instances render a fixed session each on its own thread and close when done, at different
// times, while the main thread keeps creating, using and closing more. Each rendering instance's
// output must be what the same session gives an instance rendering alone.
TEST(Lifecycle, InstancesClosedWhileOthersProcess) {
    constexpr int kWorkers = 3;
    const int blocksFor[kWorkers] = {400, 800, 1200};

    uint64_t alone[kWorkers];
    for (int w = 0; w < kWorkers; ++w) {
        auto fx = robustness::openInstance();
        ASSERT_NE(fx, nullptr);
        configure(*fx, w);
        Render render(100 + w);
        for (int b = 0; b < blocksFor[w]; ++b) render.block(*fx);
        alone[w] = render.hash();
    }

    uint64_t together[kWorkers] = {};
    std::atomic<int> running{kWorkers};
    // The workers start as the main thread starts its rounds, and it runs one round at least: a
    // main thread that came late to its loop could otherwise find every worker done already.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            auto fx = robustness::openInstance();
            if (fx) {
                configure(*fx, w);
                Render render(100 + w);
                for (int b = 0; b < blocksFor[w]; ++b) render.block(*fx);
                together[w] = render.hash();
            }
            fx.reset();  // closed while the others may still be rendering
            running.fetch_sub(1);
        });
    }

    long churned = 0;
    Random random(7);
    go.store(true);
    do {
        // A few instances at a time, closed in an order of their own.
        std::vector<std::unique_ptr<vsthost::PluginInstance>> extra;
        for (int i = 0; i < 3; ++i) extra.push_back(robustness::openInstance());
        if (std::find(extra.begin(), extra.end(), nullptr) != extra.end()) {
            ADD_FAILURE() << "an instance could not be created";
            break;
        }
        Render render(random.next());
        for (auto& fx : extra) {
            configure(*fx, static_cast<int>(churned));
            render.block(*fx);
        }
        extra.erase(extra.begin() + random.below(3));
        render.block(*extra.back());
        extra.clear();
        churned += 3;
    } while (running.load() > 0);
    for (std::thread& t : workers) t.join();

    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(together[w], alone[w]) << "worker " << w << " rendered differently beside others";
    }
    EXPECT_GT(churned, 0);
    std::printf("%ld instances created and closed beside the rendering ones\n", churned);
}

}  // namespace
