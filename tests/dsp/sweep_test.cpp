// The sweep generator: its table, its cadence and both of its shapes.
#include "dsp/sweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "core/sweep_delay_core.h"
#include "dsp/cos_table.h"
#include "params/parameters.h"

using namespace tavrenix;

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

// The generator's state made explicit, as the paths hand it over: the fields an instance's
// parameters put there, its motion and its schedule, stepped one sample at a time. Here a test may
// hold the generator where no parameter value could.
struct Generator {
    SweepControls c;
    SweepMotion m;
    SweepSchedule schedule;

    explicit Generator(const SweepDelayState& from) : m(from.motion), schedule(from.schedule) {
        c.sweepPos.set(from.sweepPos.get());
        c.tablePos.set(from.tablePos.get());
        c.sweepMin.set(from.sweepMin.get());
        c.sweepMax.set(from.sweepMax.get());
        c.triangleRate.set(from.triangleRate.get());
        c.sineRate.set(from.sineRate.get());
        c.sweepMode.set(from.sweepMode.get());
    }

    template <SweepVariant variant>
    void step() {
        sweep::advance<variant, SweepTiming::AtRate>(c, m, schedule, kSweepReach);
    }

    // Runs samples until the next update has happened; returns how many samples that took.
    template <SweepVariant variant>
    int32_t runToNextUpdate() {
        for (int32_t samples = 1;; ++samples) {
            const bool updates = m.sweepCountdown == 0;
            step<variant>();
            if (updates) return samples;
        }
    }

    // Holds the generator to given bounds and rate, as no parameter value could.
    void triangle(float low, float high, float rate, float pos) {
        c.sweepMode.set(kSweepTriangle);
        c.sweepMin.set(low);
        c.sweepMax.set(high);
        c.triangleRate.set(rate);
        c.sweepPos.set(pos);
    }
};

// An instance whose sweep steps through silent samples of the path that takes the variant: its
// parameters changed between them as a host changes them.
class Sweep : public ::testing::Test {
protected:
    std::unique_ptr<SweepDelayCore> fx = std::make_unique<SweepDelayCore>();

    template <SweepVariant variant>
    void run(int32_t samples) {
        std::vector<float> silence(static_cast<std::size_t>(samples), 0.0f);
        std::vector<float> left(silence.size()), right(silence.size());
        if (variant == SweepVariant::Interpolating) {
            fx->addPannedMix(silence.data(), left.data(), right.data(), samples);
        } else {
            fx->writeWholeSampleMix(silence.data(), left.data(), right.data(), samples);
        }
    }

    // Runs samples until the next update has happened; returns how many samples that took.
    template <SweepVariant variant>
    int32_t runToNextUpdate() {
        for (int32_t samples = 1;; ++samples) {
            const bool updates = fx->view().motion.sweepCountdown == 0;
            run<variant>(1);
            if (updates) return samples;
        }
    }
};

TEST(SweepGenerator, FirstUpdateOnThe101stSampleThenEverySecond) {
    Generator g(SweepDelayCore().view());
    for (int32_t k = 0; k < 100; ++k) {
        g.step<SweepVariant::Interpolating>();
        ASSERT_EQ(g.c.sweepPos.get(), 0.02f) << "sample " << k + 1;
    }
    g.step<SweepVariant::Interpolating>();  // sample 101
    EXPECT_EQ(g.m.sweepCountdown, 1);
    EXPECT_EQ(g.m.sineStep, 0.0028960924f);
    EXPECT_FLOAT_EQ(g.c.tablePos.get(), 0.0228961f);
    EXPECT_FLOAT_EQ(g.c.sweepPos.get(), 0.02000003f);
    EXPECT_GT(g.c.sweepPos.get(), 0.02f);
    EXPECT_EQ(g.runToNextUpdate<SweepVariant::Interpolating>(), 2);  // sample 103
    EXPECT_EQ(g.runToNextUpdate<SweepVariant::Interpolating>(), 2);  // sample 105
}

// The instance steps its sweep as the generator does, one step at the start of every sample of
// either path.
TEST_F(Sweep, EveryPathStepsTheGeneratorOncePerSample) {
    run<SweepVariant::Interpolating>(101);
    EXPECT_EQ(fx->view().motion.sweepCountdown, 1);
    EXPECT_FLOAT_EQ(fx->view().tablePos.get(), 0.0228961f);
    EXPECT_EQ(runToNextUpdate<SweepVariant::Plain>(), 2);
}

// The plain variant reads whole entries: at the first update it still reads entry 0.
TEST(SweepGenerator, PlainVariantFirstUpdateReadsEntryZero) {
    Generator g(SweepDelayCore().view());
    for (int32_t k = 0; k < 101; ++k) g.step<SweepVariant::Plain>();
    EXPECT_FLOAT_EQ(g.c.tablePos.get(), 0.0228961f);
    EXPECT_EQ(g.c.sweepPos.get(), 0.02f);
}

// How long a Sin pass takes is fixed to the last bit of every rounding along the way.
TEST(SweepGenerator, SinPassLengthFromTheLowEnd) {
    struct Case {
        SweepVariant variant;
        float upperTurn;
        int32_t updates;
    };
    for (const Case& c : {Case{SweepVariant::Interpolating, 510.0f, 175933},
                          Case{SweepVariant::Plain, 511.0f, 176278}}) {
        Generator g(SweepDelayCore().view());
        const auto update = [&] {
            g.m.sweepCountdown = 0;
            if (c.variant == SweepVariant::Interpolating) {
                g.step<SweepVariant::Interpolating>();
            } else {
                g.step<SweepVariant::Plain>();
            }
        };
        int32_t updates = 0;
        float highest = 0.0f;
        while (g.c.tablePos.get() < c.upperTurn && updates < 1000000) {
            update();
            highest = std::max(highest, g.c.sweepPos.get());
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << "upper turn " << c.upperTurn;
        // On the way the delay has risen to the top of its range; at the turn it heads down.
        EXPECT_NEAR(highest, g.c.sweepMax.get(), 1e-6);
        const float before = g.c.tablePos.get();
        update();
        EXPECT_LT(g.c.tablePos.get(), before);
    }
}

TEST(SweepGenerator, TrianglePassesTheTopByUnderAStepThenTurns) {
    Generator g(SweepDelayCore().view());
    g.triangle(0.1f, 0.3f, 0.03f, 0.1f);
    const double expected[] = {0.13, 0.16, 0.19, 0.22, 0.25, 0.28, 0.31, 0.28,
                               0.25, 0.22, 0.19, 0.16, 0.13, 0.10, 0.13};
    for (double want : expected) {
        g.runToNextUpdate<SweepVariant::Plain>();
        EXPECT_NEAR(g.c.sweepPos.get(), want, 1e-6);
    }
}

// A new rate takes effect only at the next turn; new bounds at the next update.
TEST(SweepGenerator, TriangleRateChangeWaitsForTheTurn) {
    Generator g(SweepDelayCore().view());
    g.triangle(0.1f, 0.3f, 0.03f, 0.1f);
    g.runToNextUpdate<SweepVariant::Plain>();
    g.c.triangleRate.set(0.01f);
    g.runToNextUpdate<SweepVariant::Plain>();
    EXPECT_NEAR(g.c.sweepPos.get(), 0.16, 1e-6);
    g.c.sweepMax.set(0.15f);  // now above the bound: turns down at its own old step
    g.runToNextUpdate<SweepVariant::Plain>();
    EXPECT_NEAR(g.c.sweepPos.get(), 0.15, 1e-6);
}

TEST_F(Sweep, RangeZeroHoldsThePositionInBothShapes) {
    fx->setParameter(kRange, 0.0f);
    for (float mode : {0.5f, 0.9f}) {
        fx->setParameter(kSweep, mode);
        run<SweepVariant::Interpolating>(5000);
        EXPECT_EQ(fx->view().sweepPos.get(), fx->view().sweepMin.get());
    }
}

// Range 0 set in the middle of a ramp freezes the delay where it is: with no rate the step
// taken at the next turn is zero.
TEST_F(Sweep, RangeZeroMidRampFreezesTheTriangle) {
    fx->setParameter(kSweep, 0.5f);
    run<SweepVariant::Plain>(20000);
    const float mid = fx->view().sweepPos.get();
    ASSERT_GT(mid, fx->view().sweepMin.get());
    fx->setParameter(kRange, 0.0f);
    run<SweepVariant::Plain>(400000);
    const float frozen = fx->view().sweepPos.get();
    run<SweepVariant::Plain>(1000);
    EXPECT_EQ(fx->view().sweepPos.get(), frozen);
    EXPECT_NE(frozen, fx->view().delayBase.get());
}

TEST(SweepGenerator, OffAndModesOutsideTheSetMoveNothing) {
    for (float value : {0.0f, 1.1f, -0.5f}) {
        SweepDelayCore fx;
        fx.setParameter(kSweep, value);
        Generator g(fx.view());
        g.c.sweepPos.set(0.033f);
        const int32_t countdown = g.m.sweepCountdown;
        const float tablePos = g.c.tablePos.get();
        for (int32_t k = 0; k < 1000; ++k) g.step<SweepVariant::Interpolating>();
        EXPECT_EQ(g.m.sweepCountdown, countdown);
        EXPECT_EQ(g.c.sweepPos.get(), 0.033f);
        EXPECT_EQ(g.c.tablePos.get(), tablePos);
    }
}

// Sin to OFF to Triangle: OFF puts the delay at rest, the bottom of the range, and the Triangle
// climbs from there at once.
TEST_F(Sweep, TriangleAfterOffClimbsFromTheBottom) {
    run<SweepVariant::Plain>(5001);
    fx->setParameter(kSweep, 0.0f);
    fx->setParameter(kSweep, 0.5f);
    runToNextUpdate<SweepVariant::Plain>();
    EXPECT_GT(fx->view().sweepPos.get(), fx->view().sweepMin.get());
    EXPECT_LT(fx->view().sweepPos.get(),
              fx->view().sweepMin.get() + 2 * fx->view().triangleRate.get());
}

// Sin to Triangle on a new instance: the first Triangle step is the Triangle's own rate.
TEST_F(Sweep, SinToTriangleOnANewInstanceStaysInRange) {
    run<SweepVariant::Interpolating>(20001);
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
    run<SweepVariant::Plain>(2000000);
    EXPECT_GE(fx->view().sweepPos.get(), -132.0f);
    EXPECT_LE(fx->view().sweepPos.get(), 132.0f);
    fx->setParameter(kSweep, 0.9f);
    run<SweepVariant::Interpolating>(200000);
    EXPECT_GE(fx->view().sweepPos.get(), fx->view().sweepMax.get());
    EXPECT_LE(fx->view().sweepPos.get(), fx->view().sweepMin.get());
}

// The plain variant may leave tablePos just past 511; if the Sin rate then shrinks and the host
// moves to the accumulating path, the interpolating variant must not read past the table.
TEST(SweepGenerator, TableReadsStayInsideWhenPathsAlternate) {
    SweepDelayCore fx;
    fx.setParameter(kSweepTime, 0.0f);  // the fastest Sin
    Generator g(fx.view());
    g.m.sineStep = g.c.sineRate.get();
    g.c.tablePos.set(511.03f);
    fx.setParameter(kSweepTime, 1.0f);  // a much slower one
    g.c.sineRate.set(fx.view().sineRate.get());
    g.m.sweepCountdown = 0;
    g.step<SweepVariant::Interpolating>();
    EXPECT_TRUE(std::isfinite(g.c.sweepPos.get()));
    EXPECT_LE(g.c.sweepPos.get(), g.c.sweepMax.get() + 1e-3f);
}

}  // namespace
