// The parameters as the host's controller lists them and converts their values: ids, titles,
// units, steps and defaults from the parameter table, and the panel's values kept apart from the
// sound.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "vst3/rig.h"

namespace vst3test {
namespace {

std::u16string wide(const std::string& text) { return {text.begin(), text.end()}; }

struct Expected {
    const char* title;
    const char* units;
    int32_t stepCount;
    double defaultValue;
};

// Written out rather than read from the table, so that a row changed by mistake shows here.
const Expected kExpected[kNumParams] = {
    {"Delay", "ms", 0, 0.1f},      {"Effect", "%", 0, 0.5f}, {"Feedback", "%", 0, 0.25f},
    {"Sweep Time", "ms", 0, 0.2f}, {"Range", "ms", 0, 0.2f}, {"Sweep", "", 2, 0.9f},
    {"Pan", "%", 0, 0.5f},
};

TEST(Vst3Parameters, ListsTheSevenOfTheTable) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin.controller->getParameterCount(), kParameterCount);
    for (int32_t i = 0; i < kNumParams; ++i) {
        ParameterInfo info{};
        ASSERT_EQ(plugin.controller->getParameterInfo(i, info), kResultOk);
        const Expected& e = kExpected[i];
        EXPECT_EQ(info.id, static_cast<uint32_t>(i));
        EXPECT_EQ(narrow(info.title), e.title);
        EXPECT_EQ(narrow(info.shortTitle), e.title);
        EXPECT_EQ(narrow(info.units), e.units) << e.title;
        EXPECT_EQ(info.stepCount, e.stepCount) << e.title;
        EXPECT_EQ(info.defaultNormalizedValue, e.defaultValue) << e.title;
        EXPECT_EQ(info.unitId, 0);
        EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate) << e.title;
        EXPECT_EQ((info.flags & ParameterInfo::kIsList) != 0, e.stepCount > 0) << e.title;
        EXPECT_EQ(plugin.controller->getParamNormalized(info.id), e.defaultValue) << e.title;
    }
    ParameterInfo info{};
    for (int32_t index : {-1, kParameterCount, 1 << 30}) {
        EXPECT_EQ(plugin.controller->getParameterInfo(index, info), kInvalidArgument) << index;
    }
}

struct Text {
    uint32_t id;
    double normalised;
    const char* text;
};

// The value in the row's unit with the unit; SWEEP by the name of its mode.
TEST(Vst3Parameters, ShowValuesInTheirUnits) {
    const Text cases[] = {
        {0, 0.1, "0.15 ms"},    {0, 1.0, "1.52 ms"},   {1, 0.5, "50.00 %"}, {2, 0.0, "0.00 %"},
        {3, 0.2, "4000.00 ms"}, {4, 0.2, "0.30 ms"},   {5, 0.0, "OFF"},     {5, 0.5, "Triangle"},
        {5, 0.9, "Sin"},        {6, 0.0, "-100.00 %"}, {6, 0.5, "0.00 %"},  {6, 1.0, "100.00 %"},
    };
    Plugin plugin;
    ASSERT_TRUE(plugin);
    for (const Text& c : cases) {
        String128 text{};
        ASSERT_EQ(plugin.controller->getParamStringByValue(c.id, c.normalised, text), kResultOk);
        EXPECT_EQ(narrow(text), c.text) << c.id << " at " << c.normalised;
    }
    String128 text{};
    EXPECT_EQ(plugin.controller->getParamStringByValue(kFirstUnusedId, 0.5, text),
              kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamStringByValue(0, NAN, text), kInvalidArgument);
}

// What the panel shows reads back as the value it shows (within its two decimals), and a mark's
// name as the mark; what is no number is refused.
TEST(Vst3Parameters, ReadTheirOwnTextsBack) {
    const Text cases[] = {
        {1, 0.5, "50.00 %"}, {2, 0.25, "25"},      {6, 0.0, "-100 %"}, {6, 1.0, "250"},
        {5, 0.0, "OFF"},     {5, 0.5, "triangle"}, {5, 0.9, "Sin"},    {3, 0.2, "4000 ms"},
    };
    Plugin plugin;
    ASSERT_TRUE(plugin);
    for (const Text& c : cases) {
        std::u16string text = wide(c.text);
        double value = -1.0;
        ASSERT_EQ(plugin.controller->getParamValueByString(c.id, text.data(), value), kResultOk)
            << c.text;
        EXPECT_NEAR(value, c.normalised, 1e-6) << c.text;
    }
    for (const char* wrong : {"", "ms", "fast"}) {
        std::u16string text = wide(wrong);
        double value = 0.0;
        EXPECT_EQ(plugin.controller->getParamValueByString(0, text.data(), value), kResultFalse)
            << wrong;
    }
    std::u16string text = wide("1");
    double value = 0.0;
    EXPECT_EQ(plugin.controller->getParamValueByString(kFirstUnusedId, text.data(), value),
              kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamValueByString(0, nullptr, value), kInvalidArgument);
    // A text that never ends within its 128 units is refused without reading past them.
    String128 endless;
    for (TChar& unit : endless) unit = u'1';
    EXPECT_EQ(plugin.controller->getParamValueByString(0, endless, value), kInvalidArgument);
}

TEST(Vst3Parameters, ConvertBetweenNormalisedAndPlain) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    EXPECT_NEAR(plugin.controller->normalizedParamToPlain(1, 0.5), 50.0, 1e-9);
    EXPECT_NEAR(plugin.controller->normalizedParamToPlain(6, 0.0), -100.0, 1e-9);
    EXPECT_EQ(plugin.controller->normalizedParamToPlain(5, 0.9), 2.0);
    EXPECT_NEAR(plugin.controller->plainParamToNormalized(1, 50.0), 0.5, 1e-9);
    EXPECT_NEAR(plugin.controller->plainParamToNormalized(6, 1e300), 1.0, 1e-9);
    EXPECT_EQ(plugin.controller->plainParamToNormalized(6, NAN), 0.0);
    EXPECT_EQ(plugin.controller->normalizedParamToPlain(kFirstUnusedId, 0.5), 0.0);
}

struct Range {
    uint32_t id;
    double lowest, highest;  // the plain values at normalised 0 and 1
};

// The plain range of each parameter in a unit is the unit's, as the LV2 control has it: Sweep
// Time's normalised values below its floor play as 300 ms, so they show and convert as 300 ms,
// and each end converts back to the normalised value that plays it.
TEST(Vst3Parameters, PlainRangesAreTheUnitsRanges) {
    const Range cases[] = {
        {0, 0.0, 1.5151515f}, {1, 0.0, 100.0},      {2, 0.0, 100.0},
        {3, 300.0, 20000.0},  {4, 0.0, 1.5151515f}, {6, -100.0, 100.0},
    };
    Plugin plugin;
    ASSERT_TRUE(plugin);
    IEditController& c = *plugin.controller;
    for (const Range& r : cases) {
        EXPECT_EQ(c.normalizedParamToPlain(r.id, 0.0), r.lowest) << r.id;
        EXPECT_EQ(c.normalizedParamToPlain(r.id, 1.0), r.highest) << r.id;
        const auto index = static_cast<int32_t>(r.id);
        for (double plain : {r.lowest, r.highest}) {
            const double normalised = c.plainParamToNormalized(r.id, plain);
            EXPECT_EQ(normalised, tavrenix::normalisedFromUnits(index, static_cast<float>(plain)))
                << r.id << " at " << plain;
            EXPECT_EQ(c.normalizedParamToPlain(r.id, normalised), plain) << r.id << " at " << plain;
        }
    }
    EXPECT_EQ(c.plainParamToNormalized(3, 100.0), 0.015f);
    String128 text{};
    ASSERT_EQ(c.getParamStringByValue(3, 0.0, text), kResultOk);
    EXPECT_EQ(narrow(text), "300.00 ms");
}

// Ardour sets a parameter by handing the processor float(plainParamToNormalized(plain)): that
// must be the very float the LV2 edition plays for the same value typed in units, for every
// value, where a division over the range would give other bits for a few in a hundred.
TEST(Vst3Parameters, AHostsFloatOfAPlainValueIsTheLv2EditionsFloat) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    IEditController& c = *plugin.controller;
    for (int32_t index = 0; index < tavrenix::kNumParams; ++index) {
        const tavrenix::Units& u = kParameters[index].units;
        int differ = 0;
        constexpr int kSteps = 20000;
        for (int step = 0; step <= kSteps; ++step) {
            const double plain =
                u.minimum + (static_cast<double>(u.maximum) - u.minimum) * step / kSteps;
            const float host =
                static_cast<float>(c.plainParamToNormalized(static_cast<uint32_t>(index), plain));
            differ += host != tavrenix::normalisedFromUnits(index, static_cast<float>(plain));
        }
        EXPECT_EQ(differ, 0) << kParameters[index].title;
    }
}

// The panel's values are the controller's: held to 0 to 1, NaN and wild ids refused, and the
// sound untouched (the host sends the processor its own changes).
TEST(Vst3Parameters, PanelValuesAreKeptApartFromTheSound) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.controller->setParamNormalized(1, 0.75), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(1), 0.75);
    EXPECT_EQ(plugin.controller->setParamNormalized(2, 7.0), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(2), 1.0);
    EXPECT_EQ(plugin.controller->setParamNormalized(2, -7.0), kResultOk);
    EXPECT_EQ(plugin.controller->getParamNormalized(2), 0.0);
    EXPECT_EQ(plugin.controller->setParamNormalized(3, NAN), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamNormalized(3), 0.2f);
    EXPECT_EQ(plugin.controller->setParamNormalized(kFirstUnusedId, 0.5), kInvalidArgument);
    EXPECT_EQ(plugin.controller->getParamNormalized(kFirstUnusedId), 0.0);

    Plugin fresh;
    ASSERT_TRUE(fresh);
    EXPECT_EQ(plugin.state(), fresh.state());
    EXPECT_EQ(plugin.controller->createView("editor"), nullptr);
}

}  // namespace
}  // namespace vst3test
