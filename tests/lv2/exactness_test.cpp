// The LV2 edition plays what the VST build's accumulating path plays, to the bit: each setting of
// the controls, changed while the line is full and changed back, over noise and an impulse, in
// blocks of one sample, of a typical host's size and longer than the adapter's scratch buffer,
// with the input in its own buffer or in one of the outputs.
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "lv2/rig.h"
#include "params/parameters.h"

namespace lv2test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Control changes on top of the defaults (program 0: Sin sweep, short delay, PAN centre).
struct Setting {
    const char* name;
    std::vector<std::pair<int32_t, float>> changes;
};

const Setting kSettings[] = {
    {"Defaults", {}},
    {"SweepOff", {{kSweep, 0.0f}}},
    // A quick sweep over a wide range, so that the delay moves a long way within the render.
    {"SweepTriangle", {{kSweep, 0.5f}, {kRange, 0.6f}, {kSweepTime, 0.0f}}},
    {"SweepSin", {{kSweep, 0.9f}, {kRange, 1.0f}, {kSweepTime, 0.0f}}},
    {"PanLeft", {{kPan, 0.0f}}},
    {"PanQuarter", {{kPan, 0.25f}}},
    {"PanRight", {{kPan, 1.0f}}},
    {"FeedbackHigh", {{kFeedback, 0.95f}}},
    {"FeedbackFullTriangle", {{kFeedback, 1.0f}, {kSweep, 0.5f}}},
    {"DelayShortFixed", {{kDelay, 0.0f}, {kSweep, 0.0f}}},
    {"DelayLong", {{kDelay, 1.0f}, {kRange, 1.0f}}},
    {"EffectAtItsFloor", {{kEffect, 0.0f}}},
    // Bounds the other way round, and values past the ends, as automation may send them.
    {"RangeBelowZero", {{kRange, -0.5f}, {kSweep, 0.9f}, {kSweepTime, 0.0f}}},
    {"BeyondTheEnds", {{kPan, 1.5f}, {kEffect, -0.25f}, {kSweepTime, 2.0f}}},
    // Delay and Range each cap the sweep's top their own way, so the order they are taken in
    // shows in where the sweep goes.
    {"DelayAndRangePastTheTop",
     {{kDelay, 1.0f}, {kSweepTime, 0.0f}, {kRange, 4.0f}, {kSweep, 0.5f}}},
    {"NaNOnDelay", {{kDelay, kNaN}}},
    {"NaNOnEveryControl",
     {{kDelay, kNaN},
      {kEffect, kNaN},
      {kFeedback, kNaN},
      {kSweepTime, kNaN},
      {kRange, kNaN},
      {kSweep, kNaN},
      {kPan, kNaN}}},
};

constexpr std::size_t kBlocks[] = {1, 64, 4096};
constexpr Aliasing kAliasings[] = {Aliasing::Separate, Aliasing::InputIsLeft,
                                   Aliasing::InputIsRight};

void apply(const Setting& setting, Controls& controls) {
    for (const auto& [parameter, value] : setting.changes) controls[parameter] = value;
}

void expectSameOutputs(const Rig& rig) {
    EXPECT_TRUE(sameBits(rig.lv2Out.left, rig.vstOut.left)) << "left output";
    EXPECT_TRUE(sameBits(rig.lv2Out.right, rig.vstOut.right)) << "right output";
}

// A host starts each control at its default; it must be what a fresh VST instance holds, bit for
// bit, or a host that never touches a control would still change the sound. The names are the
// VST parameters' own.
TEST(Lv2Metadata, ControlsStartWhereTheVstInstanceStands) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    const LilvPlugin* plugin = World::get().plugin();
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), 10u);
    const Reference vst;
    ASSERT_TRUE(vst);
    const Controls start = defaults(ports);
    for (int32_t i = 0; i < kControls; ++i) {
        SCOPED_TRACE(kControlSymbols[i]);
        EXPECT_EQ(bitsOf(start[i]), bitsOf(vst.fx->getParameter(i)));
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, ports.controls[i]);
        LilvNode* name = lilv_port_get_name(plugin, port);
        std::string vstName = vst.fx->parameterName(i);
        vstName.erase(0, vstName.find_first_not_of(' '));
        vstName.erase(vstName.find_last_not_of(' ') + 1);
        EXPECT_EQ(std::string(lilv_node_as_string(name)), vstName);
        lilv_node_free(name);
    }
}

// A host that offers SWEEP as a choice shows only its marks: the default must be one of them, and
// each mark's label must be what the VST build shows at that value.
TEST(Lv2Metadata, SweepMarksAreTheModesAndHoldTheDefault) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    const LilvPlugin* plugin = World::get().plugin();
    const LilvPort* sweep = lilv_plugin_get_port_by_index(plugin, ports.controls[kSweep]);
    const float start = defaults(ports)[kSweep];
    LilvScalePoints* points = lilv_port_get_scale_points(plugin, sweep);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(lilv_scale_points_size(points), 3u);
    bool defaultMarked = false;
    LILV_FOREACH(scale_points, i, points) {
        const LilvScalePoint* point = lilv_scale_points_get(points, i);
        const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
        const std::string label = lilv_node_as_string(lilv_scale_point_get_label(point));
        defaultMarked = defaultMarked || bitsOf(value) == bitsOf(start);
        const Reference vst;
        ASSERT_TRUE(vst);
        vst.fx->setParameter(kSweep, value);
        std::string shown = vst.fx->parameterDisplay(kSweep);
        shown.erase(shown.find_last_not_of(' ') + 1);
        EXPECT_EQ(label, shown) << "at " << value;
    }
    lilv_scale_points_free(points);
    EXPECT_TRUE(defaultMarked) << "the default " << start << " is not one of the marks";
}

using Case = std::tuple<std::size_t, std::size_t, Aliasing>;  // setting, block, aliasing

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const auto& [setting, block, aliasing] = info.param;
    return std::string(kSettings[setting].name) + "_Block" + std::to_string(block) + "_" +
           aliasingName(aliasing);
}

class Exactness : public ::testing::TestWithParam<Case> {};

TEST_P(Exactness, NoiseAndImpulse) {
    const auto& [setting, block, aliasing] = GetParam();
    Rig rig(aliasing);
    ASSERT_TRUE(rig.ready);
    const Controls start = rig.controls;
    rig.play(noise(3000, 1), block);  // the line full at the defaults
    apply(kSettings[setting], rig.controls);
    rig.play(noise(9000, 2), block);
    rig.play(impulse(9000), block);
    rig.controls = start;  // and back, which a Delay sent again restarts the sweep for
    rig.play(noise(3000, 3), block);
    expectSameOutputs(rig);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Exactness,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kSettings)),
                                            ::testing::ValuesIn(kBlocks),
                                            ::testing::ValuesIn(kAliasings)),
                         caseName);

using SessionCase = std::tuple<std::size_t, Aliasing>;

std::string sessionName(const ::testing::TestParamInfo<SessionCase>& info) {
    return "Block" + std::to_string(std::get<0>(info.param)) + "_" +
           aliasingName(std::get<1>(info.param));
}

class Session : public ::testing::TestWithParam<SessionCase> {};

// One instance through every setting in turn, as a user trying them out: each change meets the
// state the one before left.
TEST_P(Session, EverySettingAfterAnother) {
    const auto& [block, aliasing] = GetParam();
    Rig rig(aliasing);
    ASSERT_TRUE(rig.ready);
    const Controls start = rig.controls;
    uint32_t seed = 10;
    for (const Setting& setting : kSettings) {
        rig.controls = start;
        apply(setting, rig.controls);
        rig.play(noise(1500, seed++), block);
        rig.play(impulse(1500), block);
    }
    expectSameOutputs(rig);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Session,
                         ::testing::Combine(::testing::ValuesIn(kBlocks),
                                            ::testing::ValuesIn(kAliasings)),
                         sessionName);

// A NaN written to any control leaves the sound as if nothing had been written.
TEST(Lv2Controls, NaNIsIgnored) {
    for (int32_t i = 0; i < kControls; ++i) {
        SCOPED_TRACE(kControlSymbols[i]);
        Rig untouched, sentNaN;
        ASSERT_TRUE(untouched.ready && sentNaN.ready);
        for (Rig* rig : {&untouched, &sentNaN}) rig->play(noise(2000, 4), 64);
        sentNaN.controls[i] = kNaN;
        for (Rig* rig : {&untouched, &sentNaN}) {
            rig->play(noise(3000, 5), 64);
            rig->play(impulse(3000), 64);
        }
        EXPECT_TRUE(sameBits(sentNaN.lv2Out.left, untouched.lv2Out.left));
        EXPECT_TRUE(sameBits(sentNaN.lv2Out.right, untouched.lv2Out.right));
    }
}

}  // namespace
}  // namespace lv2test
