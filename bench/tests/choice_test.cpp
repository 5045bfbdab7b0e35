// Naming LV2 plug-ins on tavrenix-bench's command line: URIs and bundle folders with controls by
// symbol, and the controls checked against what the plug-in describes.
#include "bench/choice.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/measure.h"

using namespace tavrenix;

namespace {

using Controls = std::vector<std::pair<std::string, float>>;

TEST(PluginChoice, ReadingLv2Forms) {
    struct Case {
        std::string text;
        bool ok;
        bool lv2;
        std::string path;
        Controls controls;
        Controls otherBlocks = {};  // the values of controls that move, on every second block
    };
    const std::string bundle = ::testing::TempDir();  // an existing folder reads as a bundle
    const Case cases[] = {
        {"urn:tavrenix:tavrenix", true, true, "urn:tavrenix:tavrenix", {}},
        {"urn:tavrenix:tavrenix@feedback=0.25,sweep_time=0.5",
         true,
         true,
         "urn:tavrenix:tavrenix",
         {{"feedback", 0.25f}, {"sweep_time", 0.5f}}},
        {"http://guitarix.sourceforge.net/plugins/gx_flanger#_flanger@freq=0.125",
         true,
         true,
         "http://guitarix.sourceforge.net/plugins/gx_flanger#_flanger",
         {{"freq", 0.125f}}},
        {"http://calf.sourceforge.net/plugins/Flanger@feedback=-0.5,_x2=1e1",
         true,
         true,
         "http://calf.sourceforge.net/plugins/Flanger",
         {{"feedback", -0.5f}, {"_x2", 10.0f}}},
        {bundle + "@pan=1", true, true, bundle, {{"pan", 1.0f}}},
        {bundle, true, true, bundle, {}},
        // A plain path that exists nowhere stays a VST library's.
        {"no/such/y.so", true, false, "no/such/y.so", {}},
        {"urn:a:b@", false, true, "", {}},
        {"urn:a:b@feedback", false, true, "", {}},
        {"urn:a:b@feedback=", false, true, "", {}},
        {"urn:a:b@=0.5", false, true, "", {}},
        {"urn:a:b@2=0.5", false, true, "", {}},  // LV2 controls go by symbol, not index
        {"urn:a:b@feed-back=0.5", false, true, "", {}},
        {"urn:a:b@feedback=nan", false, true, "", {}},
        {"urn:a:b@feedback=0.5,,pan=1", false, true, "", {}},
        {"y.so@feedback=0.5", false, false, "", {}},  // a VST library's parameters go by index
        // A control that moves on every block, and what is not one.
        {"urn:a:b@feedback=99,effect=20/80",
         true,
         true,
         "urn:a:b",
         {{"feedback", 99.0f}, {"effect", 20.0f}},
         {{"effect", 80.0f}}},
        {"urn:a:b@effect=20/", false, true, "", {}},
        {"urn:a:b@effect=/80", false, true, "", {}},
        {"urn:a:b@effect=20/80/50", false, true, "", {}},
        {"y.so@1=0.2/0.5", false, false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_EQ(bench::parsePluginChoice(c.text, choice, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(choice.lv2(), c.lv2);
            EXPECT_EQ(choice.path, c.path);
            EXPECT_EQ(choice.controls, c.controls);
            EXPECT_EQ(choice.otherBlocks, c.otherBlocks);
            EXPECT_TRUE(choice.parameters.empty());
        } else {
            EXPECT_NE(error.find(c.lv2 ? "symbol=VALUE" : "INDEX=VALUE"), std::string::npos)
                << error;
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

fxhost::Control control(int32_t index, const char* symbol, float low, float high) {
    fxhost::Control c;
    c.index = index;
    c.symbol = symbol;
    c.minimum = low;
    c.maximum = high;
    return c;
}

// Values go to the control of their symbol, whatever order the ports are in, and must lie
// within its range, the ends included.
TEST(PluginChoice, Lv2ControlsBySymbolWithinTheirRange) {
    fxhost::Description description;
    description.controls = {control(0, "delay_base", 0.1f, 25.0f),
                            control(1, "feedback", -1.0f, 1.0f), control(2, "on", 0.0f, 1.0f)};
    description.controls[2].maximum.reset();  // no upper bound given
    struct Case {
        Controls controls;
        bool ok;
        std::vector<std::pair<int32_t, float>> resolved;
        const char* error;
    };
    const Case cases[] = {
        {{}, true, {}, ""},
        {{{"feedback", 0.25f}, {"delay_base", 0.5f}}, true, {{1, 0.25f}, {0, 0.5f}}, ""},
        {{{"feedback", -1.0f}, {"delay_base", 25.0f}}, true, {{1, -1.0f}, {0, 25.0f}}, ""},
        {{{"on", 1e6f}}, true, {{2, 1e6f}}, ""},
        {{{"fedback", 0.25f}}, false, {}, "no control 'fedback' (its controls: delay_base"},
        {{{"Feedback", 0.25f}}, false, {}, "no control 'Feedback'"},
        {{{"feedback", 1.5f}}, false, {}, "feedback=1.5 is outside the control's range -1 to 1"},
        {{{"delay_base", 0.05f}}, false, {}, "outside the control's range 0.1 to 25"},
        {{{"on", -0.5f}}, false, {}, "outside the control's range 0 to inf"},
    };
    for (const Case& c : cases) {
        bench::PluginChoice choice;
        choice.path = "urn:test:flanger";
        choice.format = fxhost::Format::Lv2;
        choice.controls = c.controls;
        SCOPED_TRACE(bench::choiceText(choice));
        std::vector<std::pair<int32_t, float>> resolved;
        std::string error;
        ASSERT_EQ(bench::resolveControls(choice, description, resolved, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(resolved, c.resolved);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("urn:test:flanger"), std::string::npos) << error;
        }
    }
}

#if defined(TAVRENIX_LV2_BUNDLE)
// The same checks on a real plug-in, before anything is timed: Tavrenix's LV2 edition, whose
// controls take values in their units (Feedback 0 to 100 %).
TEST(PluginChoice, Lv2ControlsCheckedWhenThePluginOpens) {
    if (!fxhost::hasLv2()) GTEST_SKIP() << "built without lilv";
    bench::Settings settings;
    settings.seconds = 0.001;
    settings.repetitions = 1;
    const std::pair<const char*, const char*> cases[] = {
        {"@speed=0.5", "no control 'speed'"},
        {"@feedback=150", "feedback=150 is outside the control's range 0 to 100"},
        {"@sweep=-0.1", "outside the control's range"},
    };
    for (const auto& [values, message] : cases) {
        SCOPED_TRACE(values);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_TRUE(
            bench::parsePluginChoice(TAVRENIX_LV2_BUNDLE + std::string(values), choice, error))
            << error;
        std::vector<bench::PluginReport> reports;
        bench::Failure failure;
        EXPECT_FALSE(bench::measure({choice}, settings, reports, failure));
        EXPECT_NE(failure.message.find(message), std::string::npos) << failure.message;
        EXPECT_TRUE(failure.commandLine);
    }
}
#endif

}  // namespace
