// The state a host saves in its session: the format's bytes as docs/vst3.md gives them, a round
// trip that plays the same bits, and streams that are short, garbled or another plug-in's refused
// with the instance as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vst3/rig.h"

namespace vst3test {
namespace {

void putWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& bytes, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    putWord(bytes, bits);
}

// A state as the format has it: the magic, a version, the values, from version 2 the bypass and
// from version 3 Sync.
std::vector<uint8_t> stateBytes(const Values& values, uint32_t version = 3,
                                const char* magic = "TVX3", float bypass = 0.0f,
                                float sync = 0.0f) {
    std::vector<uint8_t> bytes(magic, magic + 4);
    putWord(bytes, version);
    for (float v : values) putFloat(bytes, v);
    if (version >= 2) putFloat(bytes, bypass);
    if (version >= 3) putFloat(bytes, sync);
    return bytes;
}

TEST(Vst3State, IsTheMagicAVersionAndTheValuesLittleEndian) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.state(), stateBytes(programZero()));
    plugin.start(44100.0);
    ParamChanges changes = changesTo(kMoved);
    Render out;
    plugin.block(noise(64).data(), 64, out, &changes);
    EXPECT_EQ(plugin.state(), stateBytes(kMoved));
}

// The state of an instance that has played, given to a new one, plays what a new instance given
// the same values by its first queue plays.
TEST(Vst3State, RoundTripPlaysTheSameBits) {
    const std::vector<float> input = noise(5000);
    Plugin played;
    ASSERT_TRUE(played);
    played.start(96000.0);
    ParamChanges changes = changesTo(kMoved);
    played.render(input, 256, &changes);
    const std::vector<uint8_t> saved = played.state();

    Plugin restored;
    ASSERT_TRUE(restored);
    MemoryStream stream(saved, 3);  // a stream that hands over three bytes at a time
    ASSERT_EQ(restored.component->setState(&stream), kResultOk);
    EXPECT_EQ(restored.state(), saved);
    restored.start(96000.0);

    Plugin fresh;
    ASSERT_TRUE(fresh);
    fresh.start(96000.0);
    ParamChanges again = changesTo(kMoved);
    EXPECT_TRUE(sameBits(restored.render(input, 256, nullptr), fresh.render(input, 256, &again)));
}

// A later version may add bytes after Sync: they are left unread.
TEST(Vst3State, LaterVersionsAreReadUpToSync) {
    std::vector<uint8_t> bytes = stateBytes(kMoved, 4);
    bytes.insert(bytes.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
    Plugin plugin;
    ASSERT_TRUE(plugin);
    MemoryStream stream(bytes);
    ASSERT_EQ(plugin.component->setState(&stream), kResultOk);
    EXPECT_EQ(plugin.state(), stateBytes(kMoved));
    MemoryStream forController(bytes);
    ASSERT_EQ(plugin.controller->setComponentState(&forController), kResultOk);
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<uint32_t>(i)), kMoved[i]);
    }
}

struct Garbled {
    const char* what;
    std::vector<uint8_t> bytes;
};

std::vector<Garbled> garbledStates() {
    const std::vector<uint8_t> good = stateBytes(kMoved);
    Values nan = kMoved, above = kMoved, below = kMoved, infinite = kMoved;
    nan[3] = NAN;
    above[1] = 1.5f;
    below[6] = -0.25f;
    infinite[0] = INFINITY;
    return {
        {"nothing", {}},
        {"the magic alone", {'T', 'V', 'X', '3'}},
        {"no values", stateBytes({})},
        {"Sync missing", {good.begin(), good.end() - 4}},
        {"the bypass missing", {good.begin(), good.end() - 8}},
        {"one value short", {good.begin(), good.end() - 12}},
        {"one byte short", {good.begin(), good.end() - 1}},
        {"another magic", stateBytes(kMoved, 1, "TVX2")},
        {"a bypass above 1", stateBytes(kMoved, 2, "TVX3", 2.0f)},
        {"a NaN bypass", stateBytes(kMoved, 2, "TVX3", NAN)},
        {"a Sync above 1", stateBytes(kMoved, 3, "TVX3", 0.0f, 1.125f)},
        {"a NaN Sync", stateBytes(kMoved, 3, "TVX3", 1.0f, NAN)},
        {"a negative Sync", stateBytes(kMoved, 3, "TVX3", 0.0f, -0.125f)},
        {"version 0", stateBytes(kMoved, 0)},
        {"a NaN", stateBytes(nan)},
        {"a value above 1", stateBytes(above)},
        {"a value below 0", stateBytes(below)},
        {"an infinite value", stateBytes(infinite)},
        {"text", {'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=', '"', '1'}},
    };
}

// Refused, and the instance as it was: its state, what it plays, the panel's values.
TEST(Vst3State, ShortGarbledAndForeignStreamsAreRefused) {
    const std::vector<float> input = noise(3000);
    Plugin untouched;
    ASSERT_TRUE(untouched);
    MemoryStream setup(stateBytes(kMoved));
    ASSERT_EQ(untouched.component->setState(&setup), kResultOk);
    untouched.start(44100.0);
    const Render expected = untouched.render(input, 512, nullptr);

    for (const Garbled& g : garbledStates()) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        MemoryStream good(stateBytes(kMoved));
        ASSERT_EQ(plugin.component->setState(&good), kResultOk);
        ASSERT_EQ(plugin.controller->setParamNormalized(2, 0.125), kResultOk);
        MemoryStream bad(g.bytes);
        EXPECT_EQ(plugin.component->setState(&bad), kResultFalse) << g.what;
        MemoryStream badForController(g.bytes);
        EXPECT_EQ(plugin.controller->setComponentState(&badForController), kResultFalse) << g.what;
        EXPECT_EQ(plugin.state(), stateBytes(kMoved)) << g.what;
        EXPECT_EQ(plugin.controller->getParamNormalized(2), 0.125) << g.what;
        plugin.start(44100.0);
        EXPECT_TRUE(sameBits(plugin.render(input, 512, nullptr), expected)) << g.what;
    }
    EXPECT_EQ(untouched.component->setState(nullptr), kResultFalse);
    EXPECT_EQ(untouched.component->getState(nullptr), kResultFalse);
    EXPECT_EQ(untouched.controller->setComponentState(nullptr), kResultFalse);
}

// While the effect plays, a state set on the main thread reaches the sound at the next block,
// ramped as a change from the queue at its first sample is.
TEST(Vst3State, SetWhilePlayingTakesEffectAtTheNextBlock) {
    constexpr int32_t kBlock = 400;
    const std::vector<float> input = noise(3 * kBlock);
    Plugin byState;
    ASSERT_TRUE(byState);
    byState.start(44100.0);
    Render got;
    byState.block(input.data(), kBlock, got);
    MemoryStream stream(stateBytes(kMoved));
    ASSERT_EQ(byState.component->setState(&stream), kResultOk);
    byState.block(input.data() + kBlock, kBlock, got);
    byState.block(input.data() + 2 * kBlock, kBlock, got);
    EXPECT_EQ(byState.state(), stateBytes(kMoved));

    Plugin byQueue;
    ASSERT_TRUE(byQueue);
    byQueue.start(44100.0);
    Render expected;
    byQueue.block(input.data(), kBlock, expected);
    ParamChanges changes = changesTo(kMoved);
    byQueue.block(input.data() + kBlock, kBlock, expected, &changes);
    byQueue.block(input.data() + 2 * kBlock, kBlock, expected);
    EXPECT_TRUE(sameBits(got, expected));
}

// A state that sets a value to what an earlier state set, after automation moved it, is the
// state: read back at once and after the next block, whether set while switched off or while
// playing (before any block has taken it up, as with processing paused).
TEST(Vst3State, SetAgainAfterAutomationIsTheStateAtOnce) {
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "while playing" : "switched off");
        Plugin plugin;
        ASSERT_TRUE(plugin);
        MemoryStream first(stateBytes(kMoved));
        ASSERT_EQ(plugin.component->setState(&first), kResultOk);
        plugin.start(44100.0);
        ParamChanges automation = ParamChanges({ParamQueue(0, {{0, 0.9}})});
        Render out;
        plugin.block(noise(64).data(), 64, out, &automation);
        ASSERT_NE(plugin.state(), stateBytes(kMoved));
        if (!playing) plugin.switchOff();

        MemoryStream again(stateBytes(kMoved));
        ASSERT_EQ(plugin.component->setState(&again), kResultOk);
        EXPECT_EQ(plugin.state(), stateBytes(kMoved));
        if (playing) plugin.block(noise(64).data(), 64, out);
        EXPECT_EQ(plugin.state(), stateBytes(kMoved));
    }
}

}  // namespace
}  // namespace vst3test
