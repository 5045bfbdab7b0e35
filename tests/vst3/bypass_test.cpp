// The host's bypass switch: fully on, each output is the input to the bit; switching cross-fades
// between the effect and the input over the core's ramp length, from the switch's own sample,
// while the effect runs on underneath; the state keeps it, and a version 1 state reads as off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vst3/rig.h"

namespace vst3test {
namespace {

constexpr int32_t kBlock = 512;

ParamChanges bypassAt(int32_t offset, double value) {
    return ParamChanges({ParamQueue(kBypassId, {{offset, value}})});
}

TEST(Vst3Bypass, IsTheHostsToggleOffToBeginWith) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(kBypassId), info),
              kResultOk);
    EXPECT_EQ(info.id, kBypassId);
    EXPECT_EQ(info.stepCount, 1);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass);
    EXPECT_EQ(plugin.controller->getParamNormalized(kBypassId), 0.0);

    String128 text{};
    ASSERT_EQ(plugin.controller->getParamStringByValue(kBypassId, 1.0, text), kResultOk);
    EXPECT_EQ(text[0], u'O');
    EXPECT_EQ(text[1], u'n');
    std::u16string off = u"off";
    double value = -1.0;
    ASSERT_EQ(plugin.controller->getParamValueByString(kBypassId, off.data(), value), kResultOk);
    EXPECT_EQ(value, 0.0);
    EXPECT_EQ(plugin.controller->normalizedParamToPlain(kBypassId, 0.7), 1.0);
    EXPECT_EQ(plugin.controller->plainParamToNormalized(kBypassId, 0.2), 0.0);
}

// Whatever the buffers' layout (in place, as Ardour runs, or apart) and the rate, every sample of
// both outputs is the input's, from the first block on when the bypass comes with it.
TEST(Vst3Bypass, FullyOnEachOutputIsTheInput) {
    const std::vector<float> input = noise(4 * kBlock);
    for (double rate : {44100.0, 96000.0}) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        plugin.start(rate);
        ParamChanges on = bypassAt(0, 1.0);
        const Render got = plugin.render(input, kBlock, &on);
        EXPECT_TRUE(sameBits(got, Render{input, input})) << rate << " Hz";

        // In place: the input is the left output's buffer.
        std::vector<float> left(input), right(input.size(), 0.6875f);
        float* ins[] = {left.data()};
        float* outs[] = {left.data(), right.data()};
        Buses buses(ins, 1, outs, static_cast<int32_t>(input.size()));
        ProcessData& data = buses.data;
        ASSERT_EQ(plugin.processor->process(data), kResultOk);
        EXPECT_TRUE(sameBits(Render{left, right}, Render{input, input})) << rate << " Hz, in place";
    }
}

struct Switch {
    double rate;
    int32_t offset;      // where in the second block the bypass comes on
    int32_t fadeLength;  // the core's ramp: 10 ms at the rate
};

// Switching on at offset k of a block: the samples before k are the effect's alone; from k the
// share of the input grows, never back, over the ramp's length, after which each output is the
// input; switching off again fades back the same way, to the effect as it plays without any
// bypass, since its line ran on all along.
TEST(Vst3Bypass, SwitchingFadesOverTheRampLengthFromItsSample) {
    const Switch cases[] = {
        {44100.0, 0, 441}, {44100.0, 300, 441}, {48000.0, 511, 480}, {96000.0, 37, 960}};
    const std::vector<float> input = noise(8 * kBlock);
    for (const Switch& c : cases) {
        Plugin plain;
        ASSERT_TRUE(plain);
        plain.start(c.rate);
        ParamChanges first = changesTo(kMoved);
        const Render wet = plain.render(input, kBlock, &first);

        Plugin switched;
        ASSERT_TRUE(switched);
        switched.start(c.rate);
        ParamChanges first2 = changesTo(kMoved);
        ParamChanges on = bypassAt(c.offset, 1.0);
        ParamChanges off = bypassAt(0, 0.0);
        Render got;
        for (int32_t b = 0; b < 8; ++b) {
            ParamChanges* changes = b == 0 ? &first2 : (b == 1 ? &on : (b == 5 ? &off : nullptr));
            switched.block(input.data() + b * kBlock, kBlock, got, changes);
        }

        const int32_t start = kBlock + c.offset;
        const int32_t full = start + c.fadeLength - 1;  // the first sample wholly the input's
        for (const auto& [out, reference] :
             {std::pair{&got.left, &wet.left}, std::pair{&got.right, &wet.right}}) {
            const std::vector<float>& o = *out;
            const std::vector<float>& w = *reference;
            for (int32_t k = 0; k < start; ++k) {
                ASSERT_EQ(o[k], w[k]) << c.rate << " Hz at " << k << ", before the switch";
            }
            double lastShare = 0.0;
            for (int32_t k = start; k < full; ++k) {
                const double gap = static_cast<double>(input[k]) - w[k];
                if (std::fabs(gap) < 1e-2) continue;  // too close to tell the share
                const double share = (o[k] - w[k]) / gap;
                EXPECT_NEAR(share, (k - start + 1.0) / c.fadeLength, 1e-4) << c.rate << " at " << k;
                EXPECT_GE(share, lastShare - 1e-5) << c.rate << " Hz at " << k;
                lastShare = share;
            }
            EXPECT_NE(o[full - 1], input[full - 1]) << c.rate << " Hz: the fade ended early";
            for (int32_t k = full; k < 5 * kBlock; ++k) {
                ASSERT_EQ(o[k], input[k]) << c.rate << " Hz at " << k << ", bypassed";
            }
            // Back off at the sixth block: the effect again once the fade is over.
            const int32_t back = 5 * kBlock + c.fadeLength;
            EXPECT_NE(o[back - 2], w[back - 2]) << c.rate << " Hz: the fade back ended early";
            for (int32_t k = back - 1; k < 8 * kBlock; ++k) {
                ASSERT_EQ(o[k], w[k]) << c.rate << " Hz at " << k << ", after the fade back";
            }
        }
    }
}

// The bypass is in the state: saved after the values (version 3 has Sync after it), read back
// on, and a version 1 stream (which has none) reads as off.
TEST(Vst3Bypass, IsKeptInTheState) {
    const std::vector<float> input = noise(2 * kBlock);
    Plugin bypassed;
    ASSERT_TRUE(bypassed);
    bypassed.start(44100.0);
    ParamChanges on = bypassAt(0, 1.0);
    Render ignored;
    bypassed.block(input.data(), kBlock, ignored, &on);
    const std::vector<uint8_t> saved = bypassed.state();
    ASSERT_EQ(saved.size(), 44u);
    EXPECT_EQ(saved[4], 3);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 36, saved.begin() + 40),
              (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));  // 1.0f

    Plugin restored;
    ASSERT_TRUE(restored);
    MemoryStream stream(saved);
    ASSERT_EQ(restored.component->setState(&stream), kResultOk);
    MemoryStream forController(saved);
    ASSERT_EQ(restored.controller->setComponentState(&forController), kResultOk);
    EXPECT_EQ(restored.controller->getParamNormalized(kBypassId), 1.0);
    restored.start(44100.0);
    EXPECT_TRUE(sameBits(restored.render(input, kBlock, nullptr), Render{input, input}));

    // Version 1: the magic, the version and the seven values, nothing after.
    restored.switchOff();
    std::vector<uint8_t> first(saved.begin(), saved.begin() + 36);
    first[4] = 1;
    MemoryStream old(first);
    ASSERT_EQ(restored.component->setState(&old), kResultOk);
    MemoryStream oldForController(first);
    ASSERT_EQ(restored.controller->setComponentState(&oldForController), kResultOk);
    EXPECT_EQ(restored.controller->getParamNormalized(kBypassId), 0.0);
    const std::vector<uint8_t> now = restored.state();
    EXPECT_EQ(std::vector<uint8_t>(now.begin() + 36, now.end()), (std::vector<uint8_t>(8, 0)));
}

}  // namespace
}  // namespace vst3test
