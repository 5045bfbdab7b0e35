// How long the edition says it rings, held against how long it does: an impulse's echoes fall
// below -120 dBFS before the tail ends, and not long before it. And the silence flags: once the
// host's input has been silent for the tail, the outputs are zeros, flagged so.
#include <gtest/gtest.h>

#include <cmath>

#include "vst3/rig.h"

namespace vst3test {
namespace {

constexpr int32_t kBlock = 256;

// One block whose input the host flags silent or not; the outputs' flags come back.
uint64_t flaggedBlock(Plugin& plugin, const float* input, bool silent, Render& out,
                      ParamChanges* changes = nullptr) {
    std::vector<float> in(input, input + kBlock), left(kBlock, 0.6875f), right(kBlock, 0.6875f);
    float* ins[] = {in.data()};
    float* outs[] = {left.data(), right.data()};
    Buses buses(ins, 1, outs, kBlock);
    ProcessData& data = buses.data;
    buses.in.silenceFlags = silent ? 1u : 0u;
    data.inputParameterChanges = changes;
    EXPECT_EQ(plugin.processor->process(data), kResultOk);
    out.left.insert(out.left.end(), left.begin(), left.end());
    out.right.insert(out.right.end(), right.begin(), right.end());
    return buses.out.silenceFlags;
}

// The last sample at which either output is at -120 dBFS or above.
int64_t lastAudible(const Render& r) {
    for (auto k = static_cast<int64_t>(r.left.size()) - 1; k >= 0; --k) {
        if (std::fabs(r.left[k]) >= 1e-6f || std::fabs(r.right[k]) >= 1e-6f) return k;
    }
    return -1;
}

struct Ringing {
    const char* what;
    double rate;
    Values values;
    // How far the tail may lie beyond the last audible sample, as a share of it: a tap between
    // two slots spreads an echo over both, so its peak falls faster than the feedback alone
    // lowers it, and a sweep shortens the echoes below the farthest tap the tail counts.
    double most;
};

TEST(Vst3Tail, IsHowLongAnImpulseRings) {
    const Ringing cases[] = {
        {"no feedback", 44100.0, {0.5f, 1.0f, 0.0f, 0.2f, 0.0f, 0.0f, 0.5f}, 1.0},
        {"half fed back", 44100.0, {1.0f, 1.0f, 0.5f, 0.2f, 0.0f, 0.0f, 0.0f}, 1.0},
        {"fed back hard", 96000.0, {0.8f, 0.7f, 0.9f, 0.2f, 0.0f, 0.0f, 1.0f}, 1.25},
        {"swept", 44100.0, {0.6f, 1.0f, 0.9f, 0.05f, 1.0f, 0.9f, 0.5f}, 4.0},
    };
    for (const Ringing& c : cases) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        plugin.start(c.rate);
        ParamChanges changes = changesTo(c.values);
        std::vector<float> impulse(kBlock, 0.0f);
        impulse[0] = 1.0f;
        Render out;
        plugin.block(impulse.data(), kBlock, out, &changes);
        const uint32_t tail = plugin.processor->getTailSamples();
        ASSERT_LT(tail, 1u << 20) << c.what;
        const std::vector<float> silence(kBlock, 0.0f);
        while (out.left.size() < tail + 4u * kBlock) plugin.block(silence.data(), kBlock, out);
        const int64_t last = lastAudible(out);
        EXPECT_LT(last, int64_t{tail}) << c.what;
        // Not long after: within that share, and two of the longest delays (133 samples at
        // 44.1 kHz).
        const double slack = 2.0 * 133.0 * c.rate / 44100.0;
        EXPECT_GT(static_cast<double>(last) * c.most + slack, tail)
            << c.what << ": tail " << tail << ", last " << last;
    }
}

TEST(Vst3Tail, IsInfiniteFromAFeedbackOfOne) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    Render out;
    ParamChanges full({ParamQueue(2, {{0, 1.0}})});
    plugin.block(noise(kBlock).data(), kBlock, out, &full);
    EXPECT_EQ(plugin.processor->getTailSamples(), 0xFFFFFFFFu);
    ParamChanges less({ParamQueue(2, {{0, 0.99}})});
    plugin.block(noise(kBlock).data(), kBlock, out, &less);
    EXPECT_LT(plugin.processor->getTailSamples(), 0xFFFFFFFFu);
}

// An impulse, then input the host flags silent: the outputs play on unflagged (the same bits as
// where nothing is flagged) until a block starts past the tail, from which they are zeros and
// flagged. Sound again starts the count again; a feedback of 1 never ends it.
TEST(Vst3Tail, SilentInputPastTheTailFlagsTheOutputsSilent) {
    const Values values = {1.0f, 1.0f, 0.5f, 0.2f, 0.0f, 0.0f, 0.5f};
    std::vector<float> impulse(kBlock, 0.0f);
    impulse[0] = 1.0f;
    const std::vector<float> silence(kBlock, 0.0f);
    for (float feedback : {0.5f, 1.0f}) {
        Values v = values;
        v[2] = feedback;
        Plugin flagged, plain;
        ASSERT_TRUE(flagged);
        ASSERT_TRUE(plain);
        flagged.start(44100.0);
        plain.start(44100.0);
        ParamChanges a = changesTo(v), b = changesTo(v);
        Render got, expected;
        flaggedBlock(flagged, impulse.data(), false, got, &a);
        plain.block(impulse.data(), kBlock, expected, &b);
        const uint32_t tail = flagged.processor->getTailSamples();
        for (int32_t round = 0; round < 2; ++round) {
            int64_t silentSamples = 0;
            for (int32_t n = 0; n < 40; ++n) {
                const std::size_t at = got.left.size();
                const uint64_t flags = flaggedBlock(flagged, silence.data(), true, got);
                plain.block(silence.data(), kBlock, expected);
                const bool past = feedback < 1.0f && silentSamples >= tail;
                ASSERT_EQ(flags, past ? 3u : 0u) << feedback << ", block " << n;
                const Render block{{got.left.begin() + at, got.left.end()},
                                   {got.right.begin() + at, got.right.end()}};
                const Render reference{{expected.left.begin() + at, expected.left.end()},
                                       {expected.right.begin() + at, expected.right.end()}};
                EXPECT_TRUE(sameBits(block, past ? Render{silence, silence} : reference))
                    << feedback << ", block " << n;
                silentSamples += kBlock;
            }
            // Sound again, unflagged: the count starts over from there.
            EXPECT_EQ(flaggedBlock(flagged, impulse.data(), false, got), 0u);
            plain.block(impulse.data(), kBlock, expected);
        }
    }
}

}  // namespace
}  // namespace vst3test
