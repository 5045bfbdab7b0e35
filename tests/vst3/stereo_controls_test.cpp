// Tavrenix Stereo as a host's panel and session see it: its buses (two inputs, two outputs, no
// other shape), Spread in PAN's place as a list of its marks, the stereo presets as its program
// list, each playing its values and its Spread, and the state that brings Spread back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/parameters.h"
#include "vst3/abi/units.h"
#include "vst3/stereo_rig.h"

namespace vst3test {
namespace {

using tavrenix::kSpreadMarks;
using tavrenix::kStereoPresets;
using tavrenix::normalisedFromUnits;

TEST(Vst3StereoControls, BusesAreTwoInputsAndTwoOutputs) {
    Plugin plugin(kTavrenixStereoClass);
    ASSERT_TRUE(plugin);
    for (int32_t dir : {kInput, kOutput}) {
        BusInfo bus{};
        ASSERT_EQ(plugin.component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
        EXPECT_EQ(bus.channelCount, 2) << dir;
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(plugin.processor->getBusArrangement(dir, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, kStereo) << dir;
    }
    // A mono input is the mono class's: refused here, the stereo shape kept.
    SpeakerArrangement mono = kMono, stereo = kStereo;
    EXPECT_EQ(plugin.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
    EXPECT_EQ(plugin.processor->setBusArrangements(&stereo, 1, &mono, 1), kResultFalse);
    EXPECT_EQ(plugin.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultOk);
}

TEST(Vst3StereoControls, SpreadIsAListOfItsMarksInPansPlace) {
    Plugin plugin(kTavrenixStereoClass);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.controller->getParameterCount(), kParameterCount);
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(kSpreadId), info),
              kResultOk);
    EXPECT_EQ(info.id, kSpreadId);
    EXPECT_EQ(narrow(info.title), "Spread");
    EXPECT_EQ(info.stepCount, kSpreadSteps - 1);
    EXPECT_EQ(info.defaultNormalizedValue, 1.0);  // 180°
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    EXPECT_EQ(plugin.controller->getParamNormalized(kSpreadId), 1.0);

    // Each mark by its name, the degree sign in UTF-16 as a host shows it, and back.
    const std::u16string names[] = {u"0°", u"90°", u"180°"};
    for (int32_t mark = 0; mark < kSpreadSteps; ++mark) {
        SCOPED_TRACE(kSpreadMarks[mark].label);
        String128 text{};
        ASSERT_EQ(plugin.controller->getParamStringByValue(kSpreadId, spreadValue(mark), text),
                  kResultOk);
        EXPECT_EQ(std::u16string(text), names[mark]);
        std::u16string typed = names[mark];
        double value = -1.0;
        ASSERT_EQ(plugin.controller->getParamValueByString(kSpreadId, typed.data(), value),
                  kResultOk);
        EXPECT_EQ(value, spreadValue(mark));
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(kSpreadId, spreadValue(mark)), mark);
        EXPECT_EQ(plugin.controller->plainParamToNormalized(kSpreadId, mark), spreadValue(mark));
    }
    std::u16string none = u"45°";
    double value = -1.0;
    EXPECT_EQ(plugin.controller->getParamValueByString(kSpreadId, none.data(), value),
              kResultFalse);
}

TEST(Vst3StereoControls, TheProgramListIsTheStereoPresets) {
    Plugin plugin(kTavrenixStereoClass);
    ASSERT_TRUE(plugin);
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(kProgramId), info),
              kResultOk);
    EXPECT_EQ(info.stepCount, kStereoPrograms - 1);
    void* obj = nullptr;
    ASSERT_EQ(plugin.component->queryInterface(iid::kIUnitInfo.bytes, &obj), kResultOk);
    auto* units = static_cast<IUnitInfo*>(obj);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.programCount, kStereoPrograms);
    for (int32_t p = 0; p < kStereoPrograms; ++p) {
        String128 name{};
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        EXPECT_EQ(narrow(name), kStereoPresets[static_cast<std::size_t>(p)].label);
    }
    String128 name{};
    EXPECT_EQ(units->getProgramName(list.id, kStereoPrograms, name), kInvalidArgument);
    units->release();
}

// Each stereo preset, chosen in the first block, plays its values and its Spread, and the
// controller shows them once chosen there.
TEST(Vst3StereoControls, EachPresetPlaysItsValuesAndItsSpread) {
    const std::vector<float> left = noise(8192, 51), right = noise(8192, 52);
    for (int32_t p = 0; p < kStereoPrograms; ++p) {
        const auto& preset = kStereoPresets[static_cast<std::size_t>(p)];
        SCOPED_TRACE(preset.label);
        Values values;
        for (int32_t i = 0; i < kNumParams; ++i) {
            values.push_back(normalisedFromUnits(i, preset.values[static_cast<std::size_t>(i)]));
        }
        values = stereoValues(values, preset.spread);
        const double program = static_cast<double>(p) / (kStereoPrograms - 1);

        Plugin plugin(kTavrenixStereoClass);
        ASSERT_TRUE(plugin);
        plugin.start(44100.0, kStereo);
        ParamChanges choose({ParamQueue(kProgramId, {{0, program}})});
        Render got;
        for (int32_t at = 0; at < 8192; at += 1024) {
            plugin.blockOf({left.data() + at, right.data() + at}, 1024, got,
                           at == 0 ? &choose : nullptr);
        }
        EXPECT_TRUE(sameBits(got, stereoCore(left, right, 1024, values, {})));

        ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, program), kResultOk);
        for (int32_t i = 0; i < kNumParams; ++i) {
            EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<uint32_t>(i)), values[i])
                << i;
        }
    }
}

// A session saved with Spread at 90° and the values moved reopens to play the same bits, and the
// controller reads Spread back from the component's state.
TEST(Vst3StereoControls, TheStateBringsSpreadBack) {
    const std::vector<float> left = noise(8192, 61), right = noise(8192, 62);
    const Values values = stereoValues(kMoved, tavrenix::kSpreadQuarter);
    Plugin saved(kTavrenixStereoClass);
    ASSERT_TRUE(saved);
    saved.start(44100.0, kStereo);
    ParamChanges set = changesTo(values);
    Render ignored;
    saved.blockOf({left.data(), right.data()}, 512, ignored, &set);
    const std::vector<uint8_t> state = saved.state();

    Plugin reopened(kTavrenixStereoClass);
    ASSERT_TRUE(reopened);
    MemoryStream stream(state);
    ASSERT_EQ(reopened.component->setState(&stream), kResultOk);
    MemoryStream again(state);
    ASSERT_EQ(reopened.controller->setComponentState(&again), kResultOk);
    EXPECT_EQ(reopened.controller->getParamNormalized(kSpreadId), spreadValue(1));
    reopened.start(44100.0, kStereo);
    Render got;
    for (int32_t at = 0; at < 8192; at += 512) {
        reopened.blockOf({left.data() + at, right.data() + at}, 512, got);
    }
    EXPECT_TRUE(sameBits(got, stereoCore(left, right, 512, values, {})));
}

}  // namespace
}  // namespace vst3test
