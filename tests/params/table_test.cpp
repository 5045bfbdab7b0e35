// The parameter table: what every format reads from it must hold for every row, so that a row
// added or edited cannot break one edition while the other still plays.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>

#include "params/parameters.h"

using namespace tavrenix;

namespace {

// LV2 port symbols are C identifiers, unique within the plug-in; hosts save sessions by them.
TEST(ParameterTable, SymbolsAreUniqueCIdentifiers) {
    std::set<std::string> seen;
    for (const Parameter& p : kParameters) {
        const std::string symbol = p.symbol;
        ASSERT_FALSE(symbol.empty());
        EXPECT_TRUE(std::isalpha(static_cast<unsigned char>(symbol[0])) || symbol[0] == '_')
            << symbol;
        for (char c : symbol) {
            EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '_') << symbol;
        }
        EXPECT_TRUE(seen.insert(symbol).second) << symbol << " twice";
    }
}

// Every text a row hands over fits the bound the text operations write within.
TEST(ParameterTable, TextsFitTheirBound) {
    for (const Parameter& p : kParameters) {
        EXPECT_LT(std::strlen(p.name), kTextSize) << p.symbol;
        EXPECT_LT(std::strlen(p.label), kTextSize) << p.symbol;
        for (const ScalePoint& point : p.points) EXPECT_LT(std::strlen(point.label), kTextSize);
    }
}

// SWEEP's display names each mode by its mark, so the marks stand in the order of the modes, each
// inside its own mode's band.
TEST(ParameterTable, SweepMarksStandInTheOrderOfTheModes) {
    const Parameter& sweep = kParameters[kSweep];
    ASSERT_EQ(sweep.shown, Shown::SweepMode);
    ASSERT_EQ(sweep.points.count, kSweepSin + 1);
    for (int32_t mode = kSweepOff; mode <= kSweepSin; ++mode) {
        EXPECT_EQ(sweepModeFor(sweep.points.points[mode].value), mode) << "mode " << mode;
    }
}

// A parameter without a field to read back would leave getParameter nothing to answer with; only
// SWEEP reads back its mode instead.
TEST(ParameterTable, EveryFieldIsNamed) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const Parameter& p = kParameters[i];
        EXPECT_NE(p.programField, nullptr) << p.symbol;
        EXPECT_NE(p.startField, StateField::kNone) << p.symbol;
        EXPECT_NE(p.displayed, StateField::kNone) << p.symbol;
        EXPECT_EQ(p.readBack == StateField::kNone, i == kSweep) << p.symbol;
    }
}

}  // namespace
