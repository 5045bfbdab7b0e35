// The factory presets as the host's program list: a program-change parameter naming them, whose
// choice plays what the LV2 edition's preset plays (the core given the preset's values in
// normalised form, in index order) and sets the values the host reads back.
#include <gtest/gtest.h>

#include <string>

#include "params/presets.h"
#include "vst3/abi/units.h"
#include "vst3/rig.h"

namespace vst3test {
namespace {

using tavrenix::kFactoryPresets;
using tavrenix::normalisedFromUnits;

constexpr int32_t kPresets = 7;
static_assert(std::size(kFactoryPresets) == kPresets, "the list below names every preset");
constexpr int32_t kBlock = 512;

double programValueOf(int32_t preset) { return static_cast<double>(preset) / (kPresets - 1); }

// The preset's values as the LV2 edition's controls turn them into normalised ones.
Values presetValues(int32_t preset) {
    Values values;
    for (int32_t i = 0; i < kNumParams; ++i) {
        values.push_back(normalisedFromUnits(i, kFactoryPresets[preset].values[i]));
    }
    return values;
}

TEST(Vst3Programs, AreAListOfThePresetsInTheRootUnit) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(kProgramId), info),
              kResultOk);
    EXPECT_EQ(info.id, kProgramId);
    EXPECT_EQ(info.stepCount, kPresets - 1);
    EXPECT_EQ(info.unitId, 0);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    EXPECT_TRUE(info.flags & ParameterInfo::kIsProgramChange);
    EXPECT_TRUE(info.flags & ParameterInfo::kIsList);
    for (int32_t p = 0; p < kPresets; ++p) {
        String128 text{};
        ASSERT_EQ(plugin.controller->getParamStringByValue(kProgramId, programValueOf(p), text),
                  kResultOk);
        EXPECT_EQ(narrow(text), kFactoryPresets[p].label);
        std::u16string name(text, text + narrow(text).size());
        double value = -1.0;
        ASSERT_EQ(plugin.controller->getParamValueByString(kProgramId, name.data(), value),
                  kResultOk);
        EXPECT_EQ(value, programValueOf(p)) << kFactoryPresets[p].label;
        EXPECT_EQ(plugin.controller->normalizedParamToPlain(kProgramId, programValueOf(p)), p);
        EXPECT_EQ(plugin.controller->plainParamToNormalized(kProgramId, p), programValueOf(p));
    }
}

// Chosen in the first block after switching on, a preset plays at once what the LV2 edition's
// preset plays from its first block; chosen later, at its sample, what the core plays with each
// of the preset's values ramped to there in index order. Either way the state reads them back.
TEST(Vst3Programs, ChoosingEachPlaysItsPreset) {
    const std::vector<float> input = noise(4 * kBlock);
    for (int32_t p = 0; p < kPresets; ++p) {
        for (int32_t at : {-1, 200}) {  // -1: in the first block, at its first sample
            Plugin plugin;
            ASSERT_TRUE(plugin);
            plugin.start(44100.0);
            ParamChanges choose({ParamQueue(kProgramId, {{at < 0 ? 0 : at, programValueOf(p)}})});
            Render got;
            if (at >= 0) plugin.block(input.data(), kBlock, got);
            for (int32_t b = at < 0 ? 0 : 1; b < 4; ++b) {
                const bool first = b == (at < 0 ? 0 : 1);
                plugin.block(input.data() + b * kBlock, kBlock, got, first ? &choose : nullptr);
            }

            SweepDelayCore core(44100.0);
            const Values values = presetValues(p);
            Render expected;
            if (at < 0) {
                setValues(core, values);
                expected = coreRender(core, input, kBlock);
            } else {
                const auto before = static_cast<std::size_t>(kBlock + at);
                expected = coreRender(
                    core, std::vector<float>(input.begin(), input.begin() + before), kBlock);
                for (int32_t i = 0; i < kNumParams; ++i) {
                    if (values[i] != kParameters[i].programValue) core.rampParameter(i, values[i]);
                }
                const Render rest =
                    coreRender(core, std::vector<float>(input.begin() + before, input.end()),
                               static_cast<int32_t>(input.size() - before));
                expected.left.insert(expected.left.end(), rest.left.begin(), rest.left.end());
                expected.right.insert(expected.right.end(), rest.right.begin(), rest.right.end());
            }
            EXPECT_TRUE(sameBits(got, expected)) << kFactoryPresets[p].label << " at " << at;

            MemoryStream stream;
            ASSERT_EQ(plugin.component->getState(&stream), kResultOk);
            for (int32_t i = 0; i < kNumParams; ++i) {
                float read;
                std::memcpy(&read, stream.bytes().data() + 8 + 4 * i, sizeof read);
                EXPECT_EQ(read, values[i]) << kFactoryPresets[p].label << ", parameter " << i;
            }
        }
    }
}

// The host's panel follows: choosing a program on the controller sets the seven values it
// reads back, and the host is told to read them again.
TEST(Vst3Programs, TheControllersValuesFollowAndTheHostIsTold) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    ComponentHandler handler;
    ASSERT_EQ(plugin.controller->setComponentHandler(&handler), kResultOk);
    EXPECT_EQ(handler.references, 1u);
    for (int32_t p = kPresets - 1; p >= 0; --p) {
        ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, programValueOf(p)), kResultOk);
        EXPECT_EQ(plugin.controller->getParamNormalized(kProgramId), programValueOf(p));
        const Values values = presetValues(p);
        for (int32_t i = 0; i < kNumParams; ++i) {
            EXPECT_EQ(plugin.controller->getParamNormalized(static_cast<uint32_t>(i)), values[i])
                << kFactoryPresets[p].label << ", parameter " << i;
        }
    }
    EXPECT_EQ(handler.restarts,
              std::vector<int32_t>(kPresets, IComponentHandler::kParamValuesChanged));
    plugin.component->terminate();
    EXPECT_EQ(handler.references, 0u);
}

// A program chosen in a block is reported back with the seven values it sets, each at the
// change's sample, for the host to show; a block without a program change reports nothing.
TEST(Vst3Programs, AProgramChosenInABlockIsReportedToTheHost) {
    const std::vector<float> input = noise(kBlock);
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    Render ignored;
    ParamChanges quiet;
    plugin.block(input.data(), kBlock, ignored, nullptr, &quiet);
    EXPECT_TRUE(quiet.queues().empty());
    for (const auto& [p, at] : {std::pair{3, 100}, std::pair{kPresets - 1, 0}, std::pair{0, 511}}) {
        ParamChanges choose({ParamQueue(kProgramId, {{at, programValueOf(p)}})});
        ParamChanges reported;
        plugin.block(input.data(), kBlock, ignored, &choose, &reported);
        const Values values = presetValues(p);
        ASSERT_EQ(reported.queues().size(), static_cast<std::size_t>(kNumParams));
        for (int32_t i = 0; i < kNumParams; ++i) {
            const ParamQueue& queue = reported.queues()[static_cast<std::size_t>(i)];
            EXPECT_EQ(queue.parameter(), static_cast<uint32_t>(i));
            ASSERT_EQ(queue.points().size(), 1u);
            EXPECT_EQ(queue.points()[0].offset, at);
            EXPECT_EQ(queue.points()[0].value, values[i]) << kFactoryPresets[p].label << ", " << i;
        }
    }
}

// The controller's units, as a host that lists programs by name reads them: the root alone, its
// program list the presets, named as the program-change parameter names its steps.
TEST(Vst3Programs, TheRootUnitsProgramListNamesThePresets) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    void* obj = nullptr;
    ASSERT_EQ(plugin.controller->queryInterface(iid::kIUnitInfo.bytes, &obj), kResultOk);
    auto* units = static_cast<IUnitInfo*>(obj);
    void* back = nullptr;
    ASSERT_EQ(units->queryInterface(iid::kIEditController.bytes, &back), kResultOk);
    EXPECT_EQ(back, static_cast<void*>(plugin.controller));
    plugin.controller->release();

    ASSERT_EQ(units->getUnitCount(), 1);
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, kRootUnitId);
    EXPECT_EQ(unit.parentUnitId, kNoParentUnitId);
    EXPECT_NE(unit.programListId, kNoProgramListId);
    EXPECT_EQ(units->getUnitInfo(1, unit), kInvalidArgument);

    ASSERT_EQ(units->getProgramListCount(), 1);
    ProgramListInfo list{};
    ASSERT_EQ(units->getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, unit.programListId);
    EXPECT_EQ(list.programCount, kPresets);
    EXPECT_EQ(units->getProgramListInfo(1, list), kInvalidArgument);
    for (int32_t p = 0; p < kPresets; ++p) {
        String128 name{}, step{};
        ASSERT_EQ(units->getProgramName(list.id, p, name), kResultOk);
        ASSERT_EQ(plugin.controller->getParamStringByValue(kProgramId, programValueOf(p), step),
                  kResultOk);
        EXPECT_EQ(narrow(name), kFactoryPresets[p].label);
        EXPECT_EQ(narrow(name), narrow(step));
    }
    String128 name{};
    EXPECT_EQ(units->getProgramName(list.id, kPresets, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id, -1, name), kInvalidArgument);
    EXPECT_EQ(units->getProgramName(list.id + 1, 0, name), kInvalidArgument);
    UnitID byBus = -5;
    ASSERT_EQ(units->getUnitByBus(kAudio, kInput, 0, 0, byBus), kResultOk);
    EXPECT_EQ(byBus, kRootUnitId);
    units->release();
}

}  // namespace
}  // namespace vst3test
