// Sync's marks and tempos as the SweepTime they stand for: half the marked beats at the tempo, held
// to the SweepTime control's range, and the normalised value that control would send for it.
#include "params/sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "params/parameters.h"

using namespace tavrenix;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Sync, TheMarksAreTheBeatsHostsList) {
    const char* labels[] = {"Off",     "1/4 beat", "1/2 beat", "1 beat",  "2 beats",
                            "4 beats", "8 beats",  "16 beats", "32 beats"};
    ASSERT_EQ(kSyncMarkCount, 9);
    for (int32_t mark = 0; mark < kSyncMarkCount; ++mark) {
        EXPECT_STREQ(kSyncMarks[mark].label, labels[mark]);
    }
}

TEST(Sync, AMarkAndATempoGiveHalfTheCourseHeldToSweepTimesRange) {
    const struct {
        int32_t mark;
        double bpm;
        double ms;  // NaN: none
    } cases[] = {
        {4, 120.0, 500.0},     // 2 beats of 500 ms: a course of 1 s
        {8, 96.0, 10000.0},    // 32 beats of 625 ms
        {2, 50.0, 300.0},      // on the range's low end
        {1, 120.0, 300.0},     // 62.5 ms, held to 300
        {8, 40.0, 20000.0},    // 24 s, held to 20 s
        {3, 1e-300, 20000.0},  // the slowest tempo there is
        {3, 1e300, 300.0},     // and the fastest
        {5, 140.0, 60000.0 / 140.0 * 2.0},
        {kSyncOff, 120.0, kNaN},  // Off: the SweepTime control governs
        {9, 120.0, kNaN},
        {-1, 120.0, kNaN},
        {4, 0.0, kNaN},
        {4, -120.0, kNaN},
        {4, kNaN, kNaN},
        {4, kInf, kNaN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << " at " << c.bpm << " bpm");
        const double ms = syncedSweepTimeMs(c.mark, c.bpm);
        const float normalised = syncedSweepTime(c.mark, c.bpm);
        if (std::isnan(c.ms)) {
            EXPECT_TRUE(std::isnan(ms)) << ms;
            EXPECT_TRUE(std::isnan(normalised)) << normalised;
            continue;
        }
        EXPECT_DOUBLE_EQ(ms, c.ms);
        EXPECT_EQ(normalised, normalisedFromUnits(kSweepTime, static_cast<float>(c.ms)));
    }
}

TEST(Sync, AControlValueSelectsTheNearestMark) {
    const struct {
        float value;
        int32_t mark;
    } cases[] = {
        {0.0f, 0}, {3.0f, 3},  {2.49f, 2}, {2.5f, 3},   {8.0f, 8},
        {9.5f, 8}, {-3.0f, 0}, {1e30f, 8}, {-1e30f, 0}, {std::nanf(""), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(syncMarkFor(c.value), c.mark) << c.value;
    EXPECT_EQ(syncMarkFor(std::numeric_limits<float>::infinity()), kLastSyncMark);
}

}  // namespace
