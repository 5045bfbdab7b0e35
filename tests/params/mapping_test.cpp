// How parameter values become the fields the audio path reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "shell/sweep_delay.h"
#include "support/host_callbacks.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Mapping : public ::testing::Test {
protected:
    std::unique_ptr<SweepDelay> fx = std::make_unique<SweepDelay>(testhost::versionHost);
    const SweepDelayProgram& program(int32_t p) const { return fx->programs[p]; }
};

TEST_F(Mapping, DelayMapsToAPositionBetweenItsBounds) {
    struct Case {
        float value;
        float delayBase;
    };
    const Case cases[] = {
        {0.0f, 0.01f}, {0.1f, 0.02f}, {1.0f, 0.2f}, {5.0f, 0.95f}, {-3.0f, 0.01f},
    };
    for (const Case& c : cases) {
        fx->setParameter(kDelay, c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fx->delayBase.get(), c.delayBase);
        // A Delay change restarts the sweep from its low end, in every mode.
        EXPECT_EQ(fx->restDelay.get(), c.delayBase);
        EXPECT_EQ(fx->sweepPos.get(), c.delayBase);
        EXPECT_EQ(fx->tablePos.get(), c.delayBase);
        EXPECT_EQ(fx->sweepMin.get(), c.delayBase);
        EXPECT_EQ(fx->fDelay.get(), c.value);
        EXPECT_EQ(program(0).fDelay.get(), c.value);
    }
}

TEST_F(Mapping, WidestSweepAtFullDelayAndRange) {
    fx->setParameter(kDelay, 1.0f);
    fx->setParameter(kRange, 1.0f);
    EXPECT_FLOAT_EQ(fx->sweepMax.get(), 0.4f);
    EXPECT_FLOAT_EQ(fx->triangleRate.get(), 2.267e-6f);
}

TEST_F(Mapping, RangeZeroHoldsTheSweepAtItsBase) {
    fx->setParameter(kRange, 0.0f);
    EXPECT_EQ(fx->sweepMax.get(), fx->sweepMin.get());
    EXPECT_EQ(fx->triangleRate.get(), 0.0f);
}

// The two ceilings of the upper bound: Range's is 0.95, Delay's 0.995.
TEST_F(Mapping, UpperBoundCeilingDependsOnWhatChangedLast) {
    fx->setParameter(kRange, 10.0f);
    EXPECT_EQ(fx->sweepMax.get(), 0.95f);
    fx->setParameter(kDelay, 0.1f);
    EXPECT_EQ(fx->sweepMax.get(), 0.995f);
}

// The floors apply to the instance; the program keeps what the host sent.
TEST_F(Mapping, FloorsApplyToTheInstanceOnly) {
    fx->setParameter(kSweepTime, 0.0f);
    EXPECT_EQ(fx->fSweepTime.get(), 0.015f);
    EXPECT_EQ(fx->getParameter(kSweepTime), 0.015f);
    EXPECT_EQ(program(0).fSweepTime.get(), 0.0f);
    EXPECT_NEAR(fx->sineRate.get(), 0.0386146, 1e-7);

    fx->setParameter(kSweepTime, 0.01f);
    EXPECT_EQ(fx->fSweepTime.get(), 0.015f);
    EXPECT_EQ(program(0).fSweepTime.get(), 0.01f);

    fx->setParameter(kSweepTime, 1.0f);
    EXPECT_FLOAT_EQ(fx->sineRate.get(), 0.0005792185f);

    fx->setParameter(kEffect, 0.0f);
    EXPECT_EQ(fx->fEffect.get(), 0.05f);
    EXPECT_EQ(fx->getParameter(kEffect), 0.05f);
    EXPECT_EQ(program(0).fEffect.get(), 0.0f);
}

TEST_F(Mapping, SweepModeByTruncation) {
    struct Case {
        float value;
        int32_t mode;
        float readBack;
    };
    const Case cases[] = {
        {0.0f, kSweepOff, 0.0f},
        {0.3448275f, kSweepOff, 0.0f},
        {0.3448276f, kSweepTriangle, 0.5263158f},
        {0.6896551f, kSweepTriangle, 0.5263158f},
        {0.6896552f, kSweepSin, 0.99f},
        {1.0f, kSweepSin, 0.99f},
        {1.1f, 3, 0.99f},
        {-1.0f, -2, -1.0526316f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        fx->setParameter(kSweep, c.value);
        EXPECT_EQ(fx->sweepMode.get(), c.mode);
        EXPECT_FLOAT_EQ(fx->getParameter(kSweep), c.readBack);
        // What the host reads back selects the same mode again.
        if (c.mode >= kSweepOff && c.mode <= kSweepSin) {
            fx->setParameter(kSweep, fx->getParameter(kSweep));
            EXPECT_EQ(fx->sweepMode.get(), c.mode);
        }
    }
}

TEST_F(Mapping, SwitchingOffReturnsTheDelayToRest) {
    fx->setParameter(kSweep, 0.5f);
    fx->sweepPos.set(0.05f);
    fx->tablePos.set(100.0f);
    fx->setParameter(kSweep, 0.0f);
    EXPECT_EQ(fx->sweepPos.get(), fx->restDelay.get());
    EXPECT_EQ(fx->tablePos.get(), 0.0f);

    // Leaving OFF moves nothing.
    fx->sweepPos.set(0.05f);
    fx->setParameter(kSweep, 0.9f);
    EXPECT_EQ(fx->sweepPos.get(), 0.05f);
}

// Hosts save a project by reading every parameter of every instance back, so each instance
// reports its own Range.
TEST_F(Mapping, RangeReadBackBelongsToTheInstance) {
    SweepDelay other(testhost::versionHost);
    fx->setParameter(kRange, 0.7f);
    other.setParameter(kRange, 0.3f);
    EXPECT_EQ(fx->getParameter(kRange), 0.7f);
    EXPECT_EQ(other.getParameter(kRange), 0.3f);
}

TEST_F(Mapping, ReadBackAfterConstruction) {
    const float expected[kNumParams] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.99f, 0.5f};
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(fx->getParameter(i), expected[i]) << "index " << i;
    }
}

// Every field a parameter can write, bit for bit, with the current program's values.
std::vector<uint32_t> stateOf(SweepDelay& fx) {
    const float floats[] = {
        fx.restDelay.get(),    fx.fDelay.get(),     fx.sweepPos.get(),  fx.tablePos.get(),
        fx.fFeedback.get(),    fx.fEffect.get(),    fx.fPan.get(),      fx.rangeSpan.get(),
        fx.fSweep.get(),       fx.fSweepTime.get(), fx.sweepMin.get(),  fx.sweepMax.get(),
        fx.triangleRate.get(), fx.sineRate.get(),   fx.delayBase.get(), fx.fGetRange.get(),
    };
    std::vector<uint32_t> bits;
    for (float f : floats) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        bits.push_back(b);
    }
    bits.push_back(static_cast<uint32_t>(fx.sweepMode.get()));
    const SweepDelayProgram& p = fx.programs[fx.getProgram()];
    for (float f : {p.fDelay.get(), p.fFeedback.get(), p.fEffect.get(), p.fPan.get(),
                    p.fRange.get(), p.fSweepTime.get(), p.fSweep.get()}) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

TEST_F(Mapping, NaNChangesNothing) {
    for (int32_t index = -1; index <= kNumParams; ++index) {
        const auto before = stateOf(*fx);
        fx->setParameter(index, kNaN);
        EXPECT_EQ(stateOf(*fx), before) << "index " << index;
    }
}

TEST_F(Mapping, IndicesOutsideTheSetStoreNothing) {
    for (int32_t index : {-1, 7, 1000, std::numeric_limits<int32_t>::min()}) {
        const auto before = stateOf(*fx);
        fx->setParameter(index, 0.77f);
        EXPECT_EQ(stateOf(*fx), before) << "index " << index;
        EXPECT_EQ(fx->getParameter(index), 0.0f);
    }
}

// Whatever a host sends, every value the audio path indexes with stays finite and within the
// line's reach.
TEST_F(Mapping, WildValuesKeepTheSweepFinite) {
    const float wild[] = {kInf, -kInf, 3.0e38f, -3.0e38f, 1.0e-40f, -1.0f, 7.0f, -700.0f};
    for (int32_t index = 0; index < kNumParams; ++index) {
        for (float value : wild) {
            for (int32_t before : {kDelay, kRange, kSweepTime}) {
                SweepDelay e(testhost::versionHost);
                e.setParameter(before, 0.5f);
                e.setParameter(index, value);
                e.setParameter(kDelay, 0.3f);
                e.setParameter(index, value);
                for (float v : {e.sweepPos.get(), e.tablePos.get(), e.sweepMin.get(),
                                e.sweepMax.get(), e.triangleRate.get(), e.sineRate.get(),
                                e.delayBase.get(), e.restDelay.get()}) {
                    EXPECT_TRUE(std::isfinite(v)) << "index " << index << " value " << value;
                    EXPECT_LE(std::fabs(v), 132.0f) << "index " << index << " value " << value;
                }
                EXPECT_GE(e.sineRate.get(), 0.0f);
                EXPECT_GE(e.fSweepTime.get(), 0.015f);
            }
        }
    }
}

}  // namespace
