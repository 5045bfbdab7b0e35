// Spread's marks and the stereo instance's factory presets: what an adapter will read from them.
#include "params/spread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "dsp/cos_table.h"
#include "params/parameters.h"
#include "params/stereo_presets.h"

using namespace tavrenix;

namespace {

// The marks stand in the order of their angles, each share its angle's part of a whole turn, and
// each lies the share ahead along the course: of the Triangle's course, of the Sin's table.
TEST(SpreadMarks, EachStandsItsAngleAhead) {
    const char* const labels[] = {"0°", "90°", "180°"};
    sweep::Course triangle{kSweepTriangle, 0.0, 0.08};
    sweep::Course sin{kSweepSin, 0.0, 1018.0};
    for (int32_t mark = 0; mark < kNumSpreadMarks; ++mark) {
        const SpreadMark& m = kSpreadMarks[mark];
        EXPECT_STREQ(m.label, labels[mark]);
        EXPECT_EQ(m.share, m.degrees / 360.0) << m.label;
        EXPECT_EQ(spreadAhead(mark, triangle), m.share * 0.08) << m.label;
        EXPECT_EQ(spreadAhead(mark, sin), m.share * kCosTableSize) << m.label;
        EXPECT_LT(std::strlen(m.label), kTextSize);
    }
    EXPECT_EQ(spreadAhead(kNumSpreadMarks, triangle), 0.0);
    EXPECT_EQ(spreadAhead(-1, sin), 0.0);
}

// Every mono preset comes first, as it is, played opposite; the stereo effect's own follow with
// their own marks; every slug is its own and every value inside its row's range.
TEST(StereoPresets, TheMonoPresetsOppositeThenTheStereoOnes) {
    const std::size_t mono = std::size(kFactoryPresets);
    ASSERT_EQ(kStereoPresets.size(), mono + std::size(kOwnStereoPresets));
    ASSERT_GE(std::size(kOwnStereoPresets), 2u);
    std::set<std::string> slugs;
    for (std::size_t p = 0; p < kStereoPresets.size(); ++p) {
        const StereoPreset& s = kStereoPresets[p];
        EXPECT_TRUE(slugs.insert(s.slug).second) << s.slug << " twice";
        EXPECT_TRUE(isSpreadMark(s.spread)) << s.slug;
        if (p < mono) {
            EXPECT_STREQ(s.slug, kFactoryPresets[p].slug);
            EXPECT_STREQ(s.label, kFactoryPresets[p].label);
            EXPECT_EQ(s.values, kFactoryPresets[p].values) << s.slug;
            EXPECT_EQ(s.spread, kSpreadOpposite) << s.slug;
        }
        for (int32_t i = 0; i < kNumParams; ++i) {
            const Units& u = kParameters[i].units;
            EXPECT_GE(s.values[i], u.minimum) << s.slug << ", " << kParameters[i].symbol;
            EXPECT_LE(s.values[i], u.maximum) << s.slug << ", " << kParameters[i].symbol;
        }
        EXPECT_EQ(s.values[kPan], 0.0f) << s.slug << ": PAN stays at its centre";
    }
    EXPECT_NE(kStereoPresets[mono].spread, kSpreadOpposite) << "the first stereo preset's own mark";
}

}  // namespace
