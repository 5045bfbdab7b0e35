// The LV2 edition's controls in their units: each value becomes the normalised one the VST
// edition would be given for the same sound, held to the control's range.
#include <gtest/gtest.h>

#include <cmath>

#include "params/parameters.h"

using namespace tavrenix;

namespace {

struct Case {
    ParameterIndex parameter;
    float units;
    float normalised;
};

// The defaults give program 0's values exactly, so a host that leaves every control alone plays
// what a new VST instance plays; the ends of each range give the ends of the normalised scale.
const Case kCases[] = {
    {kDelay, 0.15151516f, 0.1f},
    {kDelay, 1.5151515f, 1.0f},
    {kDelay, 0.0f, 0.0f},
    {kDelay, -1.0f, 0.0f},
    {kDelay, 3.0f, 1.0f},
    {kEffect, 50.0f, 0.5f},
    {kEffect, 87.5f, 0.875f},
    {kEffect, 150.0f, 1.0f},
    {kFeedback, 25.0f, 0.25f},
    {kFeedback, 99.0f, 0.99f},
    {kSweepTime, 4000.0f, 0.2f},
    {kSweepTime, 300.0f, 0.015f},
    {kSweepTime, 20000.0f, 1.0f},
    {kSweepTime, 10.0f, 0.015f},
    {kRange, 0.30303031f, 0.2f},
    {kRange, 1.5151515f, 1.0f},
    {kPan, 0.0f, 0.5f},
    {kPan, -100.0f, 0.0f},
    {kPan, 100.0f, 1.0f},
    {kPan, 50.0f, 0.75f},
    {kPan, -250.0f, 0.0f},
    // SWEEP: the nearest mode (a tie goes up), held to the three, as its mark's value.
    {kSweep, 2.0f, 0.9f},
    {kSweep, 0.0f, 0.0f},
    {kSweep, 1.0f, 0.5f},
    {kSweep, 0.4f, 0.0f},
    {kSweep, 0.5f, 0.5f},
    {kSweep, 1.6f, 0.9f},
    {kSweep, -3.0f, 0.0f},
    {kSweep, 7.0f, 0.9f},
};

TEST(Units, EachValueGivesItsNormalisedValue) {
    for (const Case& c : kCases) {
        EXPECT_EQ(normalisedFromUnits(c.parameter, c.units), c.normalised)
            << kParameters[c.parameter].symbol << " " << c.units;
    }
}

TEST(Units, DefaultsGiveProgramZero) {
    for (const Parameter& p : kParameters) {
        const int32_t index = static_cast<int32_t>(&p - kParameters);
        EXPECT_EQ(normalisedFromUnits(index, p.units.defaultValue), p.programValue) << p.symbol;
    }
}

TEST(Units, NotANumberAndUnknownIndicesGiveNotANumber) {
    EXPECT_TRUE(std::isnan(normalisedFromUnits(kDelay, NAN)));
    EXPECT_TRUE(std::isnan(normalisedFromUnits(-1, 1.0f)));
    EXPECT_TRUE(std::isnan(normalisedFromUnits(kNumParams, 1.0f)));
    EXPECT_TRUE(std::isnan(unitsFromNormalised(kDelay, NAN)));
    EXPECT_TRUE(std::isnan(unitsFromNormalised(kNumParams, 0.5)));
}

// The way back, as the VST 3 panel shows a value: every case inside its range (the held ones
// cannot come back) returns to its value in the unit, within a float's rounding; SWEEP returns
// its mode's mark.
TEST(Units, NormalisedValuesGoBackToTheirUnits) {
    for (const Case& c : kCases) {
        const Units& u = kParameters[c.parameter].units;
        if (u.unit != nullptr && (c.units < u.minimum || c.units > u.maximum)) continue;
        const double back = unitsFromNormalised(c.parameter, c.normalised);
        if (u.unit == nullptr) {
            EXPECT_EQ(normalisedFromUnits(c.parameter, static_cast<float>(back)), c.normalised);
        } else {
            EXPECT_NEAR(back, c.units, 1e-6 * (u.maximum - u.minimum))
                << kParameters[c.parameter].symbol << " " << c.units;
        }
    }
}

TEST(Units, TextsSpellTheLv2UnitsForPeople) {
    const char* const expected[kNumParams] = {"ms", "%", "%", "ms", "ms", "", "%"};
    for (int32_t i = 0; i < kNumParams; ++i) EXPECT_STREQ(unitText(i), expected[i]) << i;
    EXPECT_STREQ(unitText(-1), "");
    EXPECT_STREQ(unitText(kNumParams), "");
}

}  // namespace
