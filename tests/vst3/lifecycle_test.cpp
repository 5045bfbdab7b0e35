// A host makes and lets go of VST 3 instances as a session changes: many one after another, some
// while others play on their own audio threads, and it sets and reads the state on its main
// thread while the audio thread plays. Every instance must own what it plays outright: what one
// plays depends on nothing but its own calls, and nothing it held may outlive its last release
// (scripts/checks/memcheck.sh runs these under valgrind memcheck, the tsan preset under
// ThreadSanitizer).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>
#include <thread>

#include "vst3/rig.h"

namespace vst3test {
namespace {

// The kinds of session the instances play: the rate, the block, a stereo input, and the input
// handed over in the left output's buffer, as Ardour does.
struct Variant {
    double rate;
    int32_t block;
    bool stereo;
    bool inPlace;
};
constexpr Variant kVariants[] = {
    {44100.0, 256, false, false}, {48000.0, 1024, true, true},   {96000.0, 97, false, true},
    {22050.0, 1, true, false},    {192000.0, 513, false, false},
};
constexpr int kVariantCount = static_cast<int>(std::size(kVariants));

// One instance's session, from making it to letting it go: kMoved by the first block's queue,
// then a change of one parameter (the bypass and the program among them) at a sample of about
// every other block, every output sample folded into a hash.
class Session {
public:
    explicit Session(int variant) : kind_(variant % kVariantCount), random_(kind_ + 1) {}

    bool open() {
        plugin_ = std::make_unique<Plugin>();
        if (!*plugin_) return false;
        const Variant& v = kVariants[kind_];
        SpeakerArrangement in = v.stereo ? kStereo : kMono, out = kStereo;
        ProcessSetup setup{kRealtime, kSample32, v.block, v.rate};
        if (plugin_->processor->setBusArrangements(&in, 1, &out, 1) != kResultOk ||
            plugin_->processor->setupProcessing(setup) != kResultOk ||
            plugin_->component->setActive(1) != kResultOk) {
            return false;
        }
        plugin_->active = true;
        return plugin_->processor->setProcessing(1) == kResultOk;
    }

    void block() {
        const Variant& v = kVariants[kind_];
        const std::size_t n = static_cast<std::size_t>(v.block);
        std::vector<float> first = noise(n, next()), second = noise(n, next());
        std::vector<float> left(n, 0.6875f), right(n, 0.6875f);
        if (v.inPlace) left = first;
        float* ins[] = {v.inPlace ? left.data() : first.data(), second.data()};
        float* outs[] = {left.data(), right.data()};
        Buses buses(ins, v.stereo ? 2 : 1, outs, v.block);
        ParamChanges changes;
        if (blocks_ == 0) {
            changes = changesTo(kMoved);
        } else if (next() % 2 == 0) {
            const auto id = static_cast<uint32_t>(next() % kParameterCount);
            const auto offset = static_cast<int32_t>(next() % n);
            changes = ParamChanges(
                {ParamQueue(id, {{offset, static_cast<double>(next() % 1001) / 1000.0}})});
        }
        buses.data.inputParameterChanges = &changes;
        if (plugin_->processor->process(buses.data) != kResultOk) ++faults_;
        for (const std::vector<float>* out : {&left, &right}) {
            for (float x : *out) {
                uint32_t bits;
                std::memcpy(&bits, &x, sizeof bits);
                hash_ = (hash_ ^ bits) * 1099511628211ULL;
                if (!std::isfinite(x)) ++faults_;
            }
        }
        ++blocks_;
    }

    void close() { plugin_.reset(); }  // switched off, terminated and released

    int kind() const { return kind_; }
    uint64_t hash() const { return hash_; }
    long faults() const { return faults_; }  // blocks refused and samples not finite

private:
    uint32_t next() { return static_cast<uint32_t>(random_()); }

    int kind_;
    std::mt19937 random_;
    std::unique_ptr<Plugin> plugin_;
    long blocks_ = 0;
    long faults_ = 0;
    uint64_t hash_ = 1469598103934665603ULL;
};

// The hash of a session played by an instance alone.
uint64_t playedAlone(int variant, int blocks) {
    Session session(variant);
    if (!session.open()) return 0;
    for (int b = 0; b < blocks; ++b) session.block();
    return session.hash();
}

TEST(Vst3Lifecycle, ThousandInstancesMadePlayedAndLetGo) {
    constexpr int kBlocks = 3;
    uint64_t alone[kVariantCount];
    for (int v = 0; v < kVariantCount; ++v) alone[v] = playedAlone(v, kBlocks);
    for (int cycle = 0; cycle < 1000; ++cycle) {
        Session session(cycle);
        ASSERT_TRUE(session.open()) << "cycle " << cycle;
        for (int b = 0; b < kBlocks; ++b) session.block();
        session.close();
        ASSERT_EQ(session.faults(), 0) << "cycle " << cycle;
        // Anything one instance left behind that the next one picked up would show here.
        ASSERT_EQ(session.hash(), alone[cycle % kVariantCount])
            << "cycle " << cycle << " played differently from the same session played first";
    }
}

// Some instances play a long session each on its own thread and are let go when done, at
// different times, while the main thread keeps making, playing and letting go of more, a few
// alive at once and let go in an order of their own. Every session must play what it plays alone.
TEST(Vst3Lifecycle, InstancesLetGoWhileOthersPlayOnTheirThreads) {
#if TAVRENIX_TESTS_EMULATED
    GTEST_SKIP() << "qemu's user mode runs one of these threads at a time and may never switch to "
                    "the others; the native builds run it";
#endif
    constexpr int kWorkers = 3;
    const int blocksFor[kWorkers] = {150, 300, 450};
    constexpr int kChurnBlocks = 2;
    uint64_t alone[kWorkers], churnAlone[kVariantCount];
    for (int w = 0; w < kWorkers; ++w) alone[w] = playedAlone(w, blocksFor[w]);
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
                session.close();  // let go while the others may still be playing
                together[w] = session.hash();
            }
            running.fetch_sub(1);
        });
    }

    long churned = 0, churnedWrong = 0;
    std::mt19937 random(7);
    go.store(true);
    do {
        std::vector<std::unique_ptr<Session>> alive;
        for (int i = 0; i < 3; ++i) {
            alive.push_back(std::make_unique<Session>(static_cast<int>(churned++ % kVariantCount)));
            ASSERT_TRUE(alive.back()->open());
        }
        for (int b = 0; b < kChurnBlocks; ++b) {
            for (auto& session : alive) session->block();
        }
        while (!alive.empty()) {
            const auto gone = alive.begin() + static_cast<long>(random() % alive.size());
            (*gone)->close();
            if ((*gone)->hash() != churnAlone[(*gone)->kind()]) ++churnedWrong;
            alive.erase(gone);
        }
    } while (running.load() > 0 && !::testing::Test::HasFailure());
    for (std::thread& t : workers) t.join();

    for (int w = 0; w < kWorkers; ++w) {
        EXPECT_EQ(together[w], alone[w]) << "worker " << w << " played differently beside others";
    }
    EXPECT_GT(churned, 0);
    EXPECT_EQ(churnedWrong, 0) << "instances made beside the workers that played differently";
}

// The host's main thread sets states, reads the state back and moves the controller's values
// while the audio thread plays: every state read is one the format holds, every output finite.
TEST(Vst3Lifecycle, StatesSetAndReadWhileTheAudioThreadPlays) {
#if TAVRENIX_TESTS_EMULATED
    GTEST_SKIP() << "qemu's user mode runs one of these threads at a time and may never switch to "
                    "the others; the native builds run it";
#endif
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(48000.0);
    std::atomic<bool> done{false};
    std::ptrdiff_t notFinite = 0;
    std::thread audio([&] {
        const std::vector<float> input = noise(256);
        for (int b = 0; b < 400; ++b) {
            Render out;
            plugin.block(input.data(), 256, out);
            for (const auto* side : {&out.left, &out.right}) {
                notFinite += std::count_if(side->begin(), side->end(),
                                           [](float x) { return !std::isfinite(x); });
            }
        }
        done.store(true);
    });
    std::mt19937 random(11);
    const auto next = [&] { return static_cast<uint32_t>(random()); };
    long sets = 0, unreadable = 0;
    while (!done.load()) {
        MemoryStream stream(plugin.state());
        if (plugin.controller->setComponentState(&stream) != kResultOk) ++unreadable;
        // The state read, with other values, little-endian as this machine stores a float.
        std::vector<uint8_t> bytes = plugin.state();
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float v = static_cast<float>(next() % 1001) / 1000.0f;
            std::memcpy(bytes.data() + 8 + 4 * i, &v, sizeof v);
        }
        MemoryStream set(bytes);
        if (plugin.component->setState(&set) != kResultOk) ++unreadable;
        plugin.controller->setParamNormalized(next() % kParameterCount, next() % 2 * 0.5);
        ++sets;
    }
    audio.join();
    EXPECT_EQ(notFinite, 0);
    EXPECT_EQ(unreadable, 0);
    EXPECT_GT(sets, 0);
}

}  // namespace
}  // namespace vst3test
