// The Sync parameter as the host's controller lists and converts it, and Sync in the state: a
// list of the LV2 control's marks by their names, mark m at m / 8 with m its plain value; saved
// after the bypass (version 3) and played back synced, read as Off from the versions before it;
// and left alone by a program.
#include <gtest/gtest.h>

#include <string>

#include "vst3/rig.h"

namespace vst3test {
namespace {

// The marks written out, so that one renamed or moved by mistake shows here.
const char* const kMarks[] = {"Off",     "1/4 beat", "1/2 beat", "1 beat",  "2 beats",
                              "4 beats", "8 beats",  "16 beats", "32 beats"};

TEST(Vst3SyncParameter, IsAListOfTheMarksAfterTheProgram) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    ParameterInfo info{};
    ASSERT_EQ(plugin.controller->getParameterInfo(static_cast<int32_t>(kSyncId), info), kResultOk);
    EXPECT_EQ(info.id, kSyncId);
    EXPECT_EQ(narrow(info.title), "Sync");
    EXPECT_EQ(narrow(info.units), "");
    EXPECT_EQ(info.stepCount, 8);
    EXPECT_EQ(info.defaultNormalizedValue, 0.0);
    EXPECT_EQ(info.flags, ParameterInfo::kCanAutomate | ParameterInfo::kIsList);
    EXPECT_EQ(plugin.controller->getParamNormalized(kSyncId), 0.0);
}

// Each mark's value shows as its name and its name (in any case) reads back as its value; its
// plain value is its number. Values between two marks show as the step they fall in, as a host
// steps a list, and plain values between two as the nearest.
TEST(Vst3SyncParameter, MarksByNameAndNumber) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    IEditController& c = *plugin.controller;
    for (int32_t mark = 0; mark < 9; ++mark) {
        SCOPED_TRACE(kMarks[mark]);
        const double value = mark / 8.0;
        String128 text{};
        ASSERT_EQ(c.getParamStringByValue(kSyncId, value, text), kResultOk);
        EXPECT_EQ(narrow(text), kMarks[mark]);
        double back = -1.0;
        ASSERT_EQ(c.getParamValueByString(kSyncId, text, back), kResultOk);
        EXPECT_EQ(back, value);
        EXPECT_EQ(c.normalizedParamToPlain(kSyncId, value), mark);
        EXPECT_EQ(c.plainParamToNormalized(kSyncId, mark), value);
    }
    String128 text{};
    ASSERT_EQ(c.getParamStringByValue(kSyncId, 0.35, text), kResultOk);
    EXPECT_EQ(narrow(text), "1 beat");
    std::u16string typed = u"2 BEATS";
    double value = -1.0;
    ASSERT_EQ(c.getParamValueByString(kSyncId, typed.data(), value), kResultOk);
    EXPECT_EQ(value, 0.5);
    for (const char16_t* wrong : {u"", u"3 beats", u"4", u"Offbeat"}) {
        std::u16string w = wrong;
        EXPECT_EQ(c.getParamValueByString(kSyncId, w.data(), value), kResultFalse);
    }
    EXPECT_EQ(c.plainParamToNormalized(kSyncId, 2.4), 0.25);
    EXPECT_EQ(c.plainParamToNormalized(kSyncId, -3.0), 0.0);
    EXPECT_EQ(c.plainParamToNormalized(kSyncId, 1e300), 1.0);
    EXPECT_EQ(c.normalizedParamToPlain(kSyncId, 2.0), 8.0);
}

std::vector<uint8_t> withVersion(std::vector<uint8_t> bytes, uint32_t version) {
    bytes.resize(version == 1 ? 36 : 40);
    bytes[4] = static_cast<uint8_t>(version);
    return bytes;
}

// Sync is saved after the bypass as the normalised value it was given; a new instance given the
// state plays what the one that saved it plays, synced, and its controller shows it.
TEST(Vst3SyncParameter, IsKeptInTheState) {
    const std::vector<float> input = noise(20000);
    ParamChanges first = ParamChanges(
        {ParamQueue(kSyncId, {{0, 0.375}}), ParamQueue(5, {{0, 0.5}}), ParamQueue(4, {{0, 1.0}})});
    Plugin saving;
    ASSERT_TRUE(saving);
    saving.start(48000.0);
    const Render expected = saving.render(input, 512, &first);
    const std::vector<uint8_t> saved = saving.state();
    ASSERT_EQ(saved.size(), 44u);
    EXPECT_EQ(saved[4], 3);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin() + 40, saved.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0xC0, 0x3E}));  // 0.375f

    Plugin restored;
    ASSERT_TRUE(restored);
    MemoryStream stream(saved);
    ASSERT_EQ(restored.component->setState(&stream), kResultOk);
    MemoryStream forController(saved);
    ASSERT_EQ(restored.controller->setComponentState(&forController), kResultOk);
    EXPECT_EQ(restored.controller->getParamNormalized(kSyncId), 0.375);
    restored.start(48000.0);
    EXPECT_TRUE(sameBits(restored.render(input, 512, nullptr), expected));

    // The versions before Sync read as Off, on the component and the controller alike.
    for (const uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        restored.switchOff();
        MemoryStream old(withVersion(saved, version));
        ASSERT_EQ(restored.component->setState(&old), kResultOk);
        MemoryStream oldForController(withVersion(saved, version));
        ASSERT_EQ(restored.controller->setComponentState(&oldForController), kResultOk);
        EXPECT_EQ(restored.controller->getParamNormalized(kSyncId), 0.0);
        const std::vector<uint8_t> now = restored.state();
        EXPECT_EQ(std::vector<uint8_t>(now.begin() + 40, now.end()), std::vector<uint8_t>(4, 0));
        restored.start(48000.0);
        Plugin unsynced;
        ASSERT_TRUE(unsynced);
        MemoryStream same(withVersion(saved, version));
        ASSERT_EQ(unsynced.component->setState(&same), kResultOk);
        unsynced.start(48000.0);
        EXPECT_TRUE(
            sameBits(restored.render(input, 512, nullptr), unsynced.render(input, 512, nullptr)));
    }
}

// A program sets the seven and leaves Sync as it is, chosen in a block or on the controller.
TEST(Vst3SyncParameter, AProgramLeavesSyncAsItIs) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    ParamChanges synced = ParamChanges({ParamQueue(kSyncId, {{0, 0.75}})});
    Render out;
    plugin.block(noise(64).data(), 64, out, &synced);
    ParamChanges program = ParamChanges({ParamQueue(kProgramId, {{10, 1.0}})});
    plugin.block(noise(64).data(), 64, out, &program);
    const std::vector<uint8_t> state = plugin.state();
    EXPECT_EQ(std::vector<uint8_t>(state.begin() + 40, state.end()),
              (std::vector<uint8_t>{0x00, 0x00, 0x40, 0x3F}));  // 0.75f

    ASSERT_EQ(plugin.controller->setParamNormalized(kSyncId, 0.75), kResultOk);
    ASSERT_EQ(plugin.controller->setParamNormalized(kProgramId, 0.5), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(kSyncId), 0.75);
}

}  // namespace
}  // namespace vst3test
