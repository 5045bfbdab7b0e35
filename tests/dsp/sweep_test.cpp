// The sweep generator: its table, its cadence and both of its shapes.
#include "dsp/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/sweep_delay_core.h"
#include "dsp/cos_table.h"
#include "params/parameters.h"
#include "support/core_access.h"

namespace {

TEST(CosTable, TellingEntries) {
    struct Case {
        int32_t entry;
        float value;
    };
    const Case cases[] = {
        {0, 0.0f},          {1, 3.76488e-5f},   {128, 0.49999705f}, {256, 1.0f},
        {384, 0.50000888f}, {510, 1.50881e-4f}, {511, 3.77944e-5f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(CosTable[c.entry], c.value, 1e-5 * c.value) << "entry " << c.entry;
    }
    // The angle step is a little short of 2 pi / 512, so the halves are not mirror images.
    EXPECT_NE(CosTable[1], CosTable[511]);
}

class Sweep : public ::testing::Test {
protected:
    std::unique_ptr<SweepDelayCore> fx = std::make_unique<SweepDelayCore>();

    // Runs samples until the next update has happened; returns how many samples that took.
    template <SweepVariant variant>
    int32_t runToNextUpdate() {
        for (int32_t samples = 1;; ++samples) {
            const bool updates = fx->view().motion.sweepCountdown == 0;
            fx->advanceSweep<variant>();
            if (updates) return samples;
        }
    }

    // Holds the generator to given bounds and rate, as no parameter value could.
    void triangle(float low, float high, float rate, float pos) {
        SweepDelayTestAccess::state(*fx).sweepMode.set(kSweepTriangle);
        SweepDelayTestAccess::state(*fx).sweepMin.set(low);
        SweepDelayTestAccess::state(*fx).sweepMax.set(high);
        SweepDelayTestAccess::state(*fx).triangleRate.set(rate);
        SweepDelayTestAccess::state(*fx).sweepPos.set(pos);
    }
};

TEST_F(Sweep, FirstUpdateOnThe101stSampleThenEverySecond) {
    for (int32_t k = 0; k < 100; ++k) {
        fx->advanceSweep<SweepVariant::Interpolating>();
        ASSERT_EQ(fx->view().sweepPos.get(), 0.02f) << "sample " << k + 1;
    }
    fx->advanceSweep<SweepVariant::Interpolating>();  // sample 101
    EXPECT_EQ(fx->view().motion.sweepCountdown, 1);
    EXPECT_EQ(fx->view().motion.sineStep, 0.0028960924f);
    EXPECT_FLOAT_EQ(fx->view().tablePos.get(), 0.0228961f);
    EXPECT_FLOAT_EQ(fx->view().sweepPos.get(), 0.02000003f);
    EXPECT_GT(fx->view().sweepPos.get(), 0.02f);
    EXPECT_EQ(runToNextUpdate<SweepVariant::Interpolating>(), 2);  // sample 103
    EXPECT_EQ(runToNextUpdate<SweepVariant::Interpolating>(), 2);  // sample 105
}

// The plain variant reads whole entries: at the first update it still reads entry 0.
TEST_F(Sweep, PlainVariantFirstUpdateReadsEntryZero) {
    for (int32_t k = 0; k < 101; ++k) fx->advanceSweep<SweepVariant::Plain>();
    EXPECT_FLOAT_EQ(fx->view().tablePos.get(), 0.0228961f);
    EXPECT_EQ(fx->view().sweepPos.get(), 0.02f);
}

// How long a Sin pass takes is fixed to the last bit of every rounding along the way.
TEST_F(Sweep, SinPassLengthFromTheLowEnd) {
    struct Case {
        SweepVariant variant;
        float upperTurn;
        int32_t updates;
    };
    for (const Case& c : {Case{SweepVariant::Interpolating, 510.0f, 175933},
                          Case{SweepVariant::Plain, 511.0f, 176278}}) {
        SweepDelayCore e;
        const auto update = [&] {
            SweepDelayTestAccess::state(e).motion.sweepCountdown = 0;
            if (c.variant == SweepVariant::Interpolating) {
                e.advanceSweep<SweepVariant::Interpolating>();
            } else {
                e.advanceSweep<SweepVariant::Plain>();
            }
        };
        int32_t updates = 0;
        float highest = 0.0f;
        while (e.view().tablePos.get() < c.upperTurn && updates < 1000000) {
            update();
            highest = std::max(highest, e.view().sweepPos.get());
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << "upper turn " << c.upperTurn;
        // On the way the delay has risen to the top of its range; at the turn it heads down.
        EXPECT_NEAR(highest, e.view().sweepMax.get(), 1e-6);
        const float before = e.view().tablePos.get();
        update();
        EXPECT_LT(e.view().tablePos.get(), before);
    }
}

TEST_F(Sweep, TrianglePassesTheTopByUnderAStepThenTurns) {
    triangle(0.1f, 0.3f, 0.03f, 0.1f);
    const double expected[] = {0.13, 0.16, 0.19, 0.22, 0.25, 0.28, 0.31, 0.28,
                               0.25, 0.22, 0.19, 0.16, 0.13, 0.10, 0.13};
    for (double want : expected) {
        runToNextUpdate<SweepVariant::Plain>();
        EXPECT_NEAR(fx->view().sweepPos.get(), want, 1e-6);
    }
}

// A new rate takes effect only at the next turn; new bounds at the next update.
TEST_F(Sweep, TriangleRateChangeWaitsForTheTurn) {
    triangle(0.1f, 0.3f, 0.03f, 0.1f);
    runToNextUpdate<SweepVariant::Plain>();
    SweepDelayTestAccess::state(*fx).triangleRate.set(0.01f);
    runToNextUpdate<SweepVariant::Plain>();
    EXPECT_NEAR(fx->view().sweepPos.get(), 0.16, 1e-6);
    SweepDelayTestAccess::state(*fx).sweepMax.set(
        0.15f);  // now above the bound: turns down at its own old step
    runToNextUpdate<SweepVariant::Plain>();
    EXPECT_NEAR(fx->view().sweepPos.get(), 0.15, 1e-6);
}

TEST_F(Sweep, RangeZeroHoldsThePositionInBothShapes) {
    fx->setParameter(kRange, 0.0f);
    for (float mode : {0.5f, 0.9f}) {
        fx->setParameter(kSweep, mode);
        for (int32_t k = 0; k < 5000; ++k) fx->advanceSweep<SweepVariant::Interpolating>();
        EXPECT_EQ(fx->view().sweepPos.get(), fx->view().sweepMin.get());
    }
}

// Range 0 set in the middle of a ramp freezes the delay where it is: with no rate the step
// taken at the next turn is zero.
TEST_F(Sweep, RangeZeroMidRampFreezesTheTriangle) {
    fx->setParameter(kSweep, 0.5f);
    for (int32_t k = 0; k < 20000; ++k) fx->advanceSweep<SweepVariant::Plain>();
    const float mid = fx->view().sweepPos.get();
    ASSERT_GT(mid, fx->view().sweepMin.get());
    fx->setParameter(kRange, 0.0f);
    for (int32_t k = 0; k < 400000; ++k) fx->advanceSweep<SweepVariant::Plain>();
    const float frozen = fx->view().sweepPos.get();
    for (int32_t k = 0; k < 1000; ++k) fx->advanceSweep<SweepVariant::Plain>();
    EXPECT_EQ(fx->view().sweepPos.get(), frozen);
    EXPECT_NE(frozen, fx->view().delayBase.get());
}

TEST_F(Sweep, OffAndModesOutsideTheSetMoveNothing) {
    for (float value : {0.0f, 1.1f, -0.5f}) {
        fx->setParameter(kSweep, value);
        SweepDelayTestAccess::state(*fx).sweepPos.set(0.033f);
        const int32_t countdown = fx->view().motion.sweepCountdown;
        const float tablePos = fx->view().tablePos.get();
        for (int32_t k = 0; k < 1000; ++k) fx->advanceSweep<SweepVariant::Interpolating>();
        EXPECT_EQ(fx->view().motion.sweepCountdown, countdown);
        EXPECT_EQ(fx->view().sweepPos.get(), 0.033f);
        EXPECT_EQ(fx->view().tablePos.get(), tablePos);
    }
}

// Sin to OFF to Triangle: OFF puts the delay at rest, the bottom of the range, and the Triangle
// climbs from there at once.
TEST_F(Sweep, TriangleAfterOffClimbsFromTheBottom) {
    for (int32_t k = 0; k < 5001; ++k) fx->advanceSweep<SweepVariant::Plain>();
    fx->setParameter(kSweep, 0.0f);
    fx->setParameter(kSweep, 0.5f);
    runToNextUpdate<SweepVariant::Plain>();
    EXPECT_GT(fx->view().sweepPos.get(), fx->view().sweepMin.get());
    EXPECT_LT(fx->view().sweepPos.get(),
              fx->view().sweepMin.get() + 2 * fx->view().triangleRate.get());
}

// Sin to Triangle on a new instance: the first Triangle step is the Triangle's own rate.
TEST_F(Sweep, SinToTriangleOnANewInstanceStaysInRange) {
    for (int32_t k = 0; k < 20001; ++k) fx->advanceSweep<SweepVariant::Interpolating>();
    fx->setParameter(kSweep, 0.5f);
    const float before = fx->view().sweepPos.get();
    runToNextUpdate<SweepVariant::Interpolating>();
    EXPECT_NEAR(fx->view().sweepPos.get() - before, fx->view().triangleRate.get(), 1e-8);
    EXPECT_LE(fx->view().sweepPos.get(), fx->view().sweepMax.get());
}

// Between inverted bounds the Triangle never turns; it is held where the line still reaches.
TEST_F(Sweep, InvertedBoundsAreHeldWithinReach) {
    fx->setParameter(kRange, -1.0e6f);
    fx->setParameter(kSweep, 0.5f);
    for (int32_t k = 0; k < 2000000; ++k) fx->advanceSweep<SweepVariant::Plain>();
    EXPECT_GE(fx->view().sweepPos.get(), -132.0f);
    EXPECT_LE(fx->view().sweepPos.get(), 132.0f);
    fx->setParameter(kSweep, 0.9f);
    for (int32_t k = 0; k < 200000; ++k) fx->advanceSweep<SweepVariant::Interpolating>();
    EXPECT_GE(fx->view().sweepPos.get(), fx->view().sweepMax.get());
    EXPECT_LE(fx->view().sweepPos.get(), fx->view().sweepMin.get());
}

// The plain variant may leave tablePos just past 511; if the Sin rate then shrinks and the host
// moves to the accumulating path, the interpolating variant must not read past the table.
TEST_F(Sweep, TableReadsStayInsideWhenPathsAlternate) {
    fx->setParameter(kSweepTime, 0.0f);  // the fastest Sin
    SweepDelayTestAccess::state(*fx).motion.sineStep = fx->view().sineRate.get();
    SweepDelayTestAccess::state(*fx).tablePos.set(511.03f);
    fx->setParameter(kSweepTime, 1.0f);  // a much slower one
    SweepDelayTestAccess::state(*fx).motion.sweepCountdown = 0;
    fx->advanceSweep<SweepVariant::Interpolating>();
    EXPECT_TRUE(std::isfinite(fx->view().sweepPos.get()));
    EXPECT_LE(fx->view().sweepPos.get(), fx->view().sweepMax.get() + 1e-3f);
}

}  // namespace
