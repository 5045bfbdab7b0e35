// How parameter values become the fields the audio path reads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

// Drives SweepDelayCore through setParameter and checks what comes out on three sides: the
// instance's fields seen through view(), the current program's copy of the raw values, and what
// getParameter hands back to a host. The three can differ for one call, since the instance holds
// floored or derived values while the program keeps the value as sent. Order matters too, because
// Delay, Range and Sweep changes recompute or reset shared sweep fields, so several tests set the
// same parameters in a chosen sequence. The last tests feed NaN, unknown indices and extreme
// values, comparing whole snapshots or bounds.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// GoogleTest builds a new fixture for each test, so every test starts from a newly constructed
// core, in Sin mode and on program 0.
class Mapping : public ::testing::Test {
protected:
    std::unique_ptr<SweepDelayCore> fx = std::make_unique<SweepDelayCore>();
    const SweepDelayProgram& program(int32_t p) const { return fx->view().programs[p]; }
};

TEST_F(Mapping, DelayMapsToAPositionBetweenItsBounds) {
    struct Case {
        float value;
        float delayBase;
    };
    // The rows fit a fifth of the value held between 0.01 and 0.95: 1.0 gives 0.2, while 5.0 would
    // give 1.0 and stops at 0.95.
    const Case cases[] = {
        {0.0f, 0.01f}, {0.1f, 0.02f}, {1.0f, 0.2f}, {5.0f, 0.95f}, {-3.0f, 0.01f},
    };
    for (const Case& c : cases) {
        fx->setParameter(kDelay, c.value);
        SCOPED_TRACE(c.value);
        EXPECT_EQ(fx->view().delayBase.get(), c.delayBase);
        // A Delay change restarts the sweep from its low end, in every mode.
        EXPECT_EQ(fx->view().restDelay.get(), c.delayBase);
        EXPECT_EQ(fx->view().sweepPos.get(), c.delayBase);
        EXPECT_EQ(fx->view().tablePos.get(), c.delayBase);
        EXPECT_EQ(fx->view().sweepMin.get(), c.delayBase);
        // Only the derived positions are held to the bounds; the raw value, even -3.0 or 5.0,
        // stays in both the instance and the program.
        EXPECT_EQ(fx->view().fDelay.get(), c.value);
        EXPECT_EQ(program(0).fDelay.get(), c.value);
    }
}

// Delay 1.0 puts the low end at 0.2 and the full Range adds as much again, hence 0.4. The
// triangle's rate also depends on SweepTime, left here at its constructed 0.2.
TEST_F(Mapping, WidestSweepAtFullDelayAndRange) {
    fx->setParameter(kDelay, 1.0f);
    fx->setParameter(kRange, 1.0f);
    EXPECT_FLOAT_EQ(fx->view().sweepMax.get(), 0.4f);
    EXPECT_FLOAT_EQ(fx->view().triangleRate.get(), 2.267e-6f);
}

TEST_F(Mapping, RangeZeroHoldsTheSweepAtItsBase) {
    fx->setParameter(kRange, 0.0f);
    EXPECT_EQ(fx->view().sweepMax.get(), fx->view().sweepMin.get());
    EXPECT_EQ(fx->view().triangleRate.get(), 0.0f);
}

// The two ceilings of the upper bound: Range's is 0.95, Delay's 0.995.
TEST_F(Mapping, UpperBoundCeilingDependsOnWhatChangedLast) {
    fx->setParameter(kRange, 10.0f);
    EXPECT_EQ(fx->view().sweepMax.get(), 0.95f);
    // Delay already stands at 0.1 after construction, so this also shows that sending an unchanged
    // value recomputes the bound, with the Range of 10.0 still in force.
    fx->setParameter(kDelay, 0.1f);
    EXPECT_EQ(fx->view().sweepMax.get(), 0.995f);
}

// The floors apply to the instance; the program keeps what the host sent.
TEST_F(Mapping, FloorsApplyToTheInstanceOnly) {
    fx->setParameter(kSweepTime, 0.0f);
    EXPECT_EQ(fx->view().fSweepTime.get(), 0.015f);
    EXPECT_EQ(fx->getParameter(kSweepTime), 0.015f);
    EXPECT_EQ(program(0).fSweepTime.get(), 0.0f);
    // The rate goes inversely with the floored time: 0.0005792185 at 1.0, divided by 0.015, gives
    // 0.0386146. An unfloored zero would have no finite rate.
    EXPECT_NEAR(fx->view().sineRate.get(), 0.0386146, 1e-7);

    fx->setParameter(kSweepTime, 0.01f);
    EXPECT_EQ(fx->view().fSweepTime.get(), 0.015f);
    EXPECT_EQ(program(0).fSweepTime.get(), 0.01f);

    fx->setParameter(kSweepTime, 1.0f);
    EXPECT_FLOAT_EQ(fx->view().sineRate.get(), 0.0005792185f);

    fx->setParameter(kEffect, 0.0f);
    EXPECT_EQ(fx->view().fEffect.get(), 0.05f);
    EXPECT_EQ(fx->getParameter(kEffect), 0.05f);
    EXPECT_EQ(program(0).fEffect.get(), 0.0f);
}

TEST_F(Mapping, SweepModeByTruncation) {
    struct Case {
        float value;
        int32_t mode;
        float readBack;
    };
    // The mode is the value times 2.9, cut toward zero: the steps lie at 1/2.9 = 0.3448276 and
    // 2/2.9 = 0.6896552, and -1.0 gives -2.9, so -2. The read-back fits the mode over 1.9, capped
    // at 0.99: 1/1.9 = 0.5263158, and -2/1.9 = -1.0526316.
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
        EXPECT_EQ(fx->view().sweepMode.get(), c.mode);
        EXPECT_FLOAT_EQ(fx->getParameter(kSweep), c.readBack);
        // What the host reads back selects the same mode again.
        if (c.mode >= kSweepOff && c.mode <= kSweepSin) {
            fx->setParameter(kSweep, fx->getParameter(kSweep));
            EXPECT_EQ(fx->view().sweepMode.get(), c.mode);
        }
    }
}

TEST_F(Mapping, SwitchingOffReturnsTheDelayToRest) {
    // A Sin sweep that has run for a while has moved both positions away from rest.
    std::vector<float> silence(20000, 0.0f), left(silence.size()), right(silence.size());
    fx->addPannedMix(silence.data(), left.data(), right.data(), 20000);
    // Without these two checks the test could pass on positions that had never moved.
    ASSERT_NE(fx->view().sweepPos.get(), fx->view().restDelay.get());
    ASSERT_NE(fx->view().tablePos.get(), 0.0f);
    fx->setParameter(kSweep, 0.0f);
    EXPECT_EQ(fx->view().sweepPos.get(), fx->view().restDelay.get());
    // The two positions rest in different places: the table position at zero, the sweep position
    // at restDelay. A Delay change, by contrast, sets both to the new base.
    EXPECT_EQ(fx->view().tablePos.get(), 0.0f);

    // Leaving OFF moves nothing: the sweep goes on from rest.
    fx->setParameter(kSweep, 0.9f);
    EXPECT_EQ(fx->view().sweepPos.get(), fx->view().restDelay.get());
    EXPECT_EQ(fx->view().tablePos.get(), 0.0f);
}

// Hosts save a project by reading every parameter of every instance back, so each instance
// reports its own Range.
TEST_F(Mapping, RangeReadBackBelongsToTheInstance) {
    SweepDelayCore other;
    fx->setParameter(kRange, 0.7f);
    other.setParameter(kRange, 0.3f);
    EXPECT_EQ(fx->getParameter(kRange), 0.7f);
    EXPECT_EQ(other.getParameter(kRange), 0.3f);
}

TEST_F(Mapping, ReadBackAfterConstruction) {
    // The 0.99 is the Sin mode's read-back, computed from the mode rather than stored.
    const float expected[kNumParams] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.99f, 0.5f};
    for (int32_t i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(fx->getParameter(i), expected[i]) << "index " << i;
    }
}

// Every field a parameter can write, bit for bit, with the current program's values.
std::vector<uint32_t> stateOf(const SweepDelayCore& fx) {
    const float floats[] = {
        fx.view().restDelay.get(),    fx.view().fDelay.get(),    fx.view().sweepPos.get(),
        fx.view().tablePos.get(),     fx.view().fFeedback.get(), fx.view().fEffect.get(),
        fx.view().fPan.get(),         fx.view().rangeSpan.get(), fx.view().fSweep.get(),
        fx.view().fSweepTime.get(),   fx.view().sweepMin.get(),  fx.view().sweepMax.get(),
        fx.view().triangleRate.get(), fx.view().sineRate.get(),  fx.view().delayBase.get(),
        fx.view().fGetRange.get(),
    };
    // Bits are compared instead of floats because a NaN never equals itself, which would report a
    // change where there was none, and 0.0 equals -0.0, which would hide one.
    std::vector<uint32_t> bits;
    for (float f : floats) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        bits.push_back(b);
    }
    bits.push_back(static_cast<uint32_t>(fx.view().sweepMode.get()));
    const SweepDelayProgram& p = fx.view().programs[fx.getProgram()];
    for (float f : {p.fDelay.get(), p.fFeedback.get(), p.fEffect.get(), p.fPan.get(),
                    p.fRange.get(), p.fSweepTime.get(), p.fSweep.get()}) {
        uint32_t b = 0;
        std::memcpy(&b, &f, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

TEST_F(Mapping, NaNChangesNothing) {
    // The loop runs one index past each end, so NaN is also tried together with an unknown index.
    for (int32_t index = -1; index <= kNumParams; ++index) {
        const auto before = stateOf(*fx);
        fx->setParameter(index, kNaN);
        EXPECT_EQ(stateOf(*fx), before) << "index " << index;
    }
}

TEST_F(Mapping, IndicesOutsideTheSetStoreNothing) {
    for (int32_t index : {-1, 7, 1000, std::numeric_limits<int32_t>::min()}) {
        const auto before = stateOf(*fx);
        // 0.77 matches none of the constructed values, so a stray write to a parameter's field
        // would show in the snapshot.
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
            // The wild value is sent twice around an ordinary Delay change. The first send leaves
            // it in the stored fields from which Delay then recomputes the sweep; the second meets
            // the state that results. A new core for each combination keeps one case from masking
            // another.
            for (int32_t before : {kDelay, kRange, kSweepTime}) {
                SweepDelayCore e;
                e.setParameter(before, 0.5f);
                e.setParameter(index, value);
                e.setParameter(kDelay, 0.3f);
                e.setParameter(index, value);
                for (float v :
                     {e.view().sweepPos.get(), e.view().tablePos.get(), e.view().sweepMin.get(),
                      e.view().sweepMax.get(), e.view().triangleRate.get(), e.view().sineRate.get(),
                      e.view().delayBase.get(), e.view().restDelay.get()}) {
                    // Infinities are the hard cases: inf - inf or 0 x inf gives NaN, which would
                    // then spread through the derived positions and rates.
                    EXPECT_TRUE(std::isfinite(v)) << "index " << index << " value " << value;
                    EXPECT_LE(std::fabs(v), 132.0f) << "index " << index << " value " << value;
                }
                // The floor on the time must hold for negative and infinite input as well, since
                // the sine rate is derived from it.
                EXPECT_GE(e.view().sineRate.get(), 0.0f);
                EXPECT_GE(e.view().fSweepTime.get(), 0.015f);
            }
        }
    }
}

}  // namespace
