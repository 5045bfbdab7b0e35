// A stereo input, when the host asks for one: heard as the mean of its two channels, and kept
// through any shape the edition refuses.
#include <gtest/gtest.h>

#include "vst3/rig.h"

namespace vst3test {
namespace {

constexpr int32_t kBlock = 480;

SpeakerArrangement inputArrangement(Plugin& plugin) {
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(plugin.processor->getBusArrangement(kInput, 0, arrangement), kResultOk);
    return arrangement;
}

// Blocks of the two channels through a stereo input bus.
Render renderStereo(Plugin& plugin, const std::vector<float>& l, const std::vector<float>& r,
                    ParamChanges* first) {
    Render out;
    for (std::size_t at = 0; at < l.size(); at += kBlock) {
        std::vector<float> inL(l.begin() + at, l.begin() + at + kBlock);
        std::vector<float> inR(r.begin() + at, r.begin() + at + kBlock);
        std::vector<float> left(kBlock, 0.6875f), right(kBlock, 0.6875f);
        float* ins[] = {inL.data(), inR.data()};
        float* outs[] = {left.data(), right.data()};
        Buses buses(ins, 2, outs, kBlock);
        ProcessData& data = buses.data;
        data.inputParameterChanges = at == 0 ? first : nullptr;
        EXPECT_EQ(plugin.processor->process(data), kResultOk);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    return out;
}

// Asked for, the input bus is stereo to the host and plays the core's mix of (L + R) * 0.5f;
// a shape refused afterwards (and asking while the effect plays) leaves it stereo.
TEST(Vst3Buses, AStereoInputPlaysTheMeanOfItsChannels) {
    const std::vector<float> l = noise(4 * kBlock, 3), r = noise(4 * kBlock, 11);
    Plugin plugin;
    ASSERT_TRUE(plugin);
    SpeakerArrangement in = kStereo, out = kStereo;
    ASSERT_EQ(plugin.processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
    SpeakerArrangement wrongIn = kStereo, wrongOut = kMono;
    EXPECT_EQ(plugin.processor->setBusArrangements(&wrongIn, 1, &wrongOut, 1), kResultFalse);
    EXPECT_EQ(inputArrangement(plugin), kStereo);
    BusInfo bus{};
    ASSERT_EQ(plugin.component->getBusInfo(kAudio, kInput, 0, bus), kResultOk);
    EXPECT_EQ(bus.channelCount, 2);

    ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
    ASSERT_EQ(plugin.processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plugin.component->setActive(1), kResultOk);
    plugin.active = true;
    SpeakerArrangement mono = kMono;
    EXPECT_EQ(plugin.processor->setBusArrangements(&mono, 1, &out, 1), kResultFalse);
    EXPECT_EQ(inputArrangement(plugin), kStereo);

    ParamChanges changes = changesTo(kMoved);
    const Render got = renderStereo(plugin, l, r, &changes);
    std::vector<float> mean(l.size());
    for (std::size_t k = 0; k < l.size(); ++k) mean[k] = (l[k] + r[k]) * 0.5f;
    SweepDelayCore core(48000.0);
    setValues(core, kMoved);
    EXPECT_TRUE(sameBits(got, coreRender(core, mean, kBlock)));
}

// Back to mono: one channel again, played as it is.
TEST(Vst3Buses, MonoAgainAfterStereo) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    SpeakerArrangement stereo = kStereo, mono = kMono;
    ASSERT_EQ(plugin.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
    ASSERT_EQ(plugin.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultOk);
    EXPECT_EQ(inputArrangement(plugin), kMono);
    plugin.start(44100.0);
    const std::vector<float> input = noise(2 * kBlock);
    SweepDelayCore core(44100.0);
    EXPECT_TRUE(sameBits(plugin.render(input, kBlock, nullptr), coreRender(core, input, kBlock)));
}

}  // namespace
}  // namespace vst3test
