// The LV2 edition plays what the VST build's accumulating path plays, to the bit, for each setting
// of the controls from the first block on; changed while the line is full and changed back, it
// plays what the core plays with those changes ramped. Over noise and an impulse, in blocks of one
// sample, of a typical host's size and longer than the adapter's scratch buffer, with the input in
// its own buffer or in one of the outputs.
#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "lv2/rig.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace lv2test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// What a new VST instance was given: program 0's values, normalised.
constexpr float kProgramZero[kControls] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.9f, 0.5f};

// Control changes on top of the defaults (program 0: Sin sweep, short delay, PAN centre), each in
// its control's unit.
struct Setting {
    const char* name;
    std::vector<std::pair<int32_t, float>> changes;
};

const Setting kSettings[] = {
    {"Defaults", {}},
    {"SweepOff", {{kSweep, 0.0f}}},
    // A quick sweep over a wide range, so that the delay moves a long way within the render.
    {"SweepTriangle", {{kSweep, 1.0f}, {kRange, 0.9f}, {kSweepTime, 300.0f}}},
    {"SweepSin", {{kSweep, 2.0f}, {kRange, 1.5151515f}, {kSweepTime, 300.0f}}},
    {"PanLeft", {{kPan, -100.0f}}},
    {"PanQuarter", {{kPan, -50.0f}}},
    {"PanRight", {{kPan, 100.0f}}},
    {"FeedbackHigh", {{kFeedback, 95.0f}}},
    {"FeedbackFullTriangle", {{kFeedback, 100.0f}, {kSweep, 1.0f}}},
    {"DelayShortFixed", {{kDelay, 0.0f}, {kSweep, 0.0f}}},
    {"DelayLong", {{kDelay, 1.5151515f}, {kRange, 1.5151515f}}},
    {"EffectAtItsFloor", {{kEffect, 0.0f}}},
    // Values past the ends of the ranges, as automation may send them: held to the ends.
    {"RangeBelowItsRange", {{kRange, -0.75f}, {kSweep, 2.0f}, {kSweepTime, 0.0f}}},
    {"BeyondTheEnds", {{kPan, 150.0f}, {kEffect, -25.0f}, {kSweepTime, 40000.0f}}},
    {"SweepBetweenModes", {{kSweep, 1.4f}}},
    // Delay and Range each cap the sweep's top their own way, so the order they are taken in
    // shows in where the sweep goes.
    {"DelayAndRangeAtTheTop",
     {{kDelay, 1.5151515f}, {kSweepTime, 300.0f}, {kRange, 6.0f}, {kSweep, 1.0f}}},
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

void expectSameOutputs(const Render& lv2, const Render& expected) {
    EXPECT_TRUE(sameBits(lv2.left, expected.left)) << "left output";
    EXPECT_TRUE(sameBits(lv2.right, expected.right)) << "right output";
}

// A host starts each control at its default, in the control's unit: it must give what a fresh VST
// instance was given, bit for bit, or a host that never touches a control would still change the
// sound. The names are the VST parameters' own.
TEST(Lv2Metadata, ControlsStartWhereTheVstInstanceStands) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    const LilvPlugin* plugin = World::get().plugin();
    // Audio, the seven parameters, then Sync and the atom input (sync_test.cpp).
    EXPECT_EQ(lilv_plugin_get_num_ports(plugin), 12u);
    const Reference vst;
    ASSERT_TRUE(vst);
    const Controls start = defaults(ports);
    for (int32_t i = 0; i < kControls; ++i) {
        SCOPED_TRACE(kControlSymbols[i]);
        EXPECT_EQ(bitsOf(normalisedFromUnits(i, start[i])), bitsOf(kProgramZero[i]));
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, ports.controls[i]);
        LilvNode* name = lilv_port_get_name(plugin, port);
        std::string vstName = vst.fx->parameterName(i);
        vstName.erase(0, vstName.find_first_not_of(' '));
        vstName.erase(vstName.find_last_not_of(' ') + 1);
        EXPECT_EQ(std::string(lilv_node_as_string(name)), vstName);
        lilv_node_free(name);
    }
}

// Each control in the unit the VST display shows, with the range and default of the edition's
// table; SWEEP an integer choice of the modes.
TEST(Lv2Metadata, ControlsInUnits) {
    struct Expected {
        const char* unit;  // the units: term, or empty for none
        float minimum;
        float maximum;
        float start;
    };
    const Expected expected[kControls] = {
        {"ms", 0.0f, 1.5151515f, 0.15151516f}, {"pc", 0.0f, 100.0f, 50.0f},
        {"pc", 0.0f, 100.0f, 25.0f},           {"ms", 300.0f, 20000.0f, 4000.0f},
        {"ms", 0.0f, 1.5151515f, 0.30303031f}, {"", 0.0f, 2.0f, 2.0f},
        {"pc", -100.0f, 100.0f, 0.0f},
    };
    const Ports ports;
    ASSERT_TRUE(ports.found());
    World& world = World::get();
    const LilvPlugin* plugin = world.plugin();
    LilvNode* unitProperty = world.uri("http://lv2plug.in/ns/extensions/units#unit");
    for (int32_t i = 0; i < kControls; ++i) {
        SCOPED_TRACE(kControlSymbols[i]);
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, ports.controls[i]);
        LilvNode* start = nullptr;
        LilvNode* minimum = nullptr;
        LilvNode* maximum = nullptr;
        lilv_port_get_range(plugin, port, &start, &minimum, &maximum);
        EXPECT_EQ(lilv_node_as_float(start), expected[i].start);
        EXPECT_EQ(lilv_node_as_float(minimum), expected[i].minimum);
        EXPECT_EQ(lilv_node_as_float(maximum), expected[i].maximum);
        lilv_node_free(start);
        lilv_node_free(minimum);
        lilv_node_free(maximum);
        LilvNodes* units = lilv_port_get_value(plugin, port, unitProperty);
        std::string unit;
        if (units != nullptr && lilv_nodes_size(units) == 1) {
            unit = lilv_node_as_uri(lilv_nodes_get_first(units));
            unit = unit.substr(unit.find('#') + 1);
        }
        lilv_nodes_free(units);
        EXPECT_EQ(unit, expected[i].unit);
    }
    lilv_node_free(unitProperty);
}

// A host that offers SWEEP as a choice shows only its marks, one per mode: the default must be
// one of them, and each mark's label must be what the VST build shows for the mode it selects.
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
        vst.fx->setParameter(kSweep, normalisedFromUnits(kSweep, value));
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
    Rig steady(aliasing);
    ASSERT_TRUE(steady.ready);
    apply(kSettings[setting], steady.controls);
    steady.play(noise(9000, 2), block);
    steady.play(impulse(9000), block);
    expectSameOutputs(steady.lv2Out, steady.vstOut);

    Rig moved(aliasing);
    ASSERT_TRUE(moved.ready);
    const Controls start = moved.controls;
    moved.play(noise(3000, 1), block);  // the line full at the defaults
    apply(kSettings[setting], moved.controls);
    moved.play(noise(9000, 2), block);
    moved.play(impulse(9000), block);
    moved.controls = start;  // and back, which a Delay sent again restarts the sweep for
    moved.play(noise(3000, 3), block);
    expectSameOutputs(moved.lv2Out, moved.rampedOut);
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
    expectSameOutputs(rig.lv2Out, rig.rampedOut);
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
