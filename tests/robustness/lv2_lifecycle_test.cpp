// LV2 hosts instantiate and clean up instances as a session changes: many one after another, and
// some while others go on running on their own threads. Every instance must own its state
// outright: what an instance plays depends on nothing but its own calls, and nothing it held may
// outlive its cleanup (scripts/checks/memcheck.sh runs these tests under valgrind memcheck, which
// shows any leak or any read of memory another instance has given back).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "lv2_session.h"
#include "plugin_session.h"

using namespace tavrenix;

namespace {

using robustness::Lv2Instance;
using robustness::Lv2Wiring;
using robustness::Random;

// The kinds of session the instances play: the sample rate they are made at, where the input
// port reads, the block length, and the block after which the host deactivates and activates
// the instance again (-1: never).
struct Variant {
    double sampleRate;
    Lv2Wiring wiring;
    uint32_t block;
    int reactivateAfter;
};
constexpr Variant kVariants[] = {
    {44100.0, Lv2Wiring::Apart, 256, -1},       {48000.0, Lv2Wiring::InputOnLeft, 1024, 1},
    {96000.0, Lv2Wiring::InputOnRight, 97, -1}, {22050.0, Lv2Wiring::Apart, 1, 0},
    {192000.0, Lv2Wiring::InputOnLeft, 513, 2},
};
constexpr int kVariantCount = static_cast<int>(sizeof kVariants / sizeof kVariants[0]);

// One instance's session, from instantiate to cleanup: noise in, each control moved across its
// range before about every other block, every output sample folded into a hash.
class Session {
public:
    explicit Session(int variant)
        : kind_(variant % kVariantCount),
          variant_(kVariants[kind_]),
          random_(static_cast<uint64_t>(kind_) + 1) {}

    bool open() {
        fx_ = Lv2Instance::create(variant_.sampleRate, variant_.wiring);
        if (fx_) fx_->activate();
        return fx_ != nullptr;
    }

    void block() {
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (blocks_ == 0 || random_.below(2) == 0) fx_->setControlAcross(i, random_.unit());
        }
        float* in = fx_->input();
        for (uint32_t i = 0; i < variant_.block; ++i) in[i] = random_.sample();
        fx_->run(variant_.block);
        fold(fx_->left());
        fold(fx_->right());
        if (blocks_++ == variant_.reactivateAfter) {
            fx_->deactivate();
            fx_->activate();
        }
    }

    void close() { fx_.reset(); }  // deactivates and cleans up

    int kind() const { return kind_; }
    uint64_t hash() const { return hash_; }
    long notFinite() const { return notFinite_; }

private:
    void fold(const float* out) {
        for (uint32_t i = 0; i < variant_.block; ++i) {
            uint32_t bits;
            std::memcpy(&bits, &out[i], sizeof bits);
            hash_ = (hash_ ^ bits) * 1099511628211ULL;
            if (!std::isfinite(out[i])) ++notFinite_;
        }
    }

    int kind_;
    Variant variant_;
    Random random_;
    std::unique_ptr<Lv2Instance> fx_;
    int blocks_ = 0;
    uint64_t hash_ = 1469598103934665603ULL;
    long notFinite_ = 0;
};

// The hash of a session played by an instance alone, before any other test's instance exists.
uint64_t playedAlone(int variant, int blocks) {
    Session session(variant);
    if (!session.open()) return 0;
    for (int b = 0; b < blocks; ++b) session.block();
    session.close();
    return session.hash();
}

TEST(Lv2Lifecycle, ThousandInstancesInstantiatedRunAndCleanedUp) {
    constexpr int kBlocks = 4;
    uint64_t alone[kVariantCount];
    for (int v = 0; v < kVariantCount; ++v) alone[v] = playedAlone(v, kBlocks);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        Session session(cycle % kVariantCount);
        ASSERT_TRUE(session.open()) << "cycle " << cycle;
        for (int b = 0; b < kBlocks; ++b) session.block();
        session.close();
        ASSERT_EQ(session.notFinite(), 0) << "cycle " << cycle;
        // Anything one instance left behind that the next one picked up would show here.
        ASSERT_EQ(session.hash(), alone[cycle % kVariantCount])
            << "cycle " << cycle << " played differently from the same session played first";
    }
}

// Some instances play a long session each on its own thread and are cleaned up when done, at
// different times, while the main thread keeps instantiating, running and cleaning up more, a few
// alive at once and cleaned up in an order of their own. Every session must play what it plays
// alone.
TEST(Lv2Lifecycle, InstancesCleanedUpWhileOthersRunOnTheirThreads) {
    constexpr int kWorkers = 3;
    const int blocksFor[kWorkers] = {200, 400, 600};
    constexpr int kChurnBlocks = 3;
    uint64_t alone[kWorkers];
    for (int w = 0; w < kWorkers; ++w) alone[w] = playedAlone(w, blocksFor[w]);
    uint64_t churnAlone[kVariantCount];
    for (int v = 0; v < kVariantCount; ++v) churnAlone[v] = playedAlone(v, kChurnBlocks);

    uint64_t together[kWorkers] = {};
    std::atomic<int> running{kWorkers};
    // The workers start as the main thread starts its rounds, and it runs one round at least: a
    // main thread that came late to its loop could otherwise find every worker done already.
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&, w] {
            while (!go.load()) std::this_thread::yield();
            Session session(w);
            if (session.open()) {
                for (int b = 0; b < blocksFor[w]; ++b) session.block();
                session.close();  // cleaned up while the others may still be running
                together[w] = session.hash();
            }
            running.fetch_sub(1);
        });
    }

    long churned = 0;
    long churnedWrong = 0;
    Random random(7);
    go.store(true);
    do {
        std::vector<std::unique_ptr<Session>> alive;
        for (int i = 0; i < 3; ++i) {
            alive.push_back(std::make_unique<Session>(static_cast<int>(churned++ % kVariantCount)));
            if (!alive.back()->open()) break;
        }
        if (::testing::Test::HasFailure()) break;
        for (int b = 0; b < kChurnBlocks; ++b) {
            for (auto& session : alive) session->block();
        }
        while (!alive.empty()) {
            const auto gone = alive.begin() + random.below(static_cast<int32_t>(alive.size()));
            (*gone)->close();
            if ((*gone)->hash() != churnAlone[(*gone)->kind()]) ++churnedWrong;
            alive.erase(gone);
        }
    } while (running.load() > 0);
    for (std::thread& t : workers) t.join();

    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(together[w], alone[w]) << "worker " << w << " played differently beside others";
    }
    EXPECT_GT(churned, 0);
    EXPECT_EQ(churnedWrong, 0) << "instances made beside the workers that played differently";
    std::printf("%ld instances instantiated and cleaned up beside the running ones\n", churned);
}

}  // namespace
