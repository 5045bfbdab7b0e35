// The core's sweep course: where the sweep stands, how long it surely runs before its turn,
// placing it at a point and reaching a point through the taps' cross-fade.
#include <gtest/gtest.h>

#include <vector>

#include "core/stereo_rig.h"
#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/sweep_course.h"
#include "params/parameters.h"

using namespace tavrenix;
using namespace tavrenix::stereo_rig;

namespace {

constexpr float kTriangle = 0.5f;
constexpr float kSin = 0.9f;

struct Bound {
    double rate;
    float sweep;
    float sweepTime;
    float range;
};

class TurnBound : public ::testing::TestWithParam<Bound> {};

// Over a whole course played one sample at a time, the sweep never turns within the samples
// samplesBeforeTurn promised from any sample; and the promise is worth having: a caller that runs
// each time as far as it promises (at least one sample) reaches each turn in few calls.
TEST_P(TurnBound, TheSweepNeverTurnsWithinThePromisedSamples) {
    const Bound b = GetParam();
    SweepDelayCore fx(b.rate);
    fx.setParameter(kSweepTime, b.sweepTime);
    fx.setParameter(kRange, b.range);
    fx.setParameter(kSweep, b.sweep);
    const int32_t frames = static_cast<int32_t>(b.rate * b.sweepTime * 20.0 * 8.8);
    std::vector<bool> rising;
    std::vector<int32_t> promised;
    float in = 0.0f;
    float left = 0.0f;
    float right = 0.0f;
    for (int32_t k = 0; k < frames; ++k) {
        rising.push_back(fx.sweepCourse().rising());
        promised.push_back(fx.samplesBeforeTurn());
        fx.writePannedMix(&in, &left, &right, 1);
    }
    int32_t turns = 0;
    int32_t calls = 0;
    int32_t nextTurn = frames;
    for (int32_t k = frames - 1; k >= 0; --k) {
        if (k + 1 < frames && rising[k + 1] != rising[k]) {
            nextTurn = k + 1;
            ++turns;
        }
        if (nextTurn < frames) {
            ASSERT_LT(k + static_cast<int64_t>(promised[k]), nextTurn) << "sample " << k;
        }
    }
    for (int32_t k = 0; k < frames; ++calls) k += std::max(promised[k], 1);
    EXPECT_GE(turns, 3);
    EXPECT_LE(calls, 40 * (turns + 1));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, TurnBound,
    ::testing::Values(Bound{44100.0, kTriangle, 0.015f, 0.2f}, Bound{44100.0, kSin, 0.015f, 1.0f},
                      Bound{44100.0, kTriangle, 0.05f, 0.01f}, Bound{8000.0, kSin, 0.03f, 0.5f},
                      Bound{8000.0, kTriangle, 0.015f, 1.0f}, Bound{192000.0, kSin, 0.015f, 0.2f},
                      Bound{384000.0, kTriangle, 0.015f, 0.6f}));

// A Triangle whose steps are too small to move it from its position never turns, and it says so
// rather than promising a sample or two at a time.
TEST(TurnBound, ASweepThatCannotMovePromisesNoTurn) {
    SweepDelayCore fx;
    fx.setParameter(kSweep, kTriangle);
    fx.setParameter(kRange, 1.0e-8f);
    const Samples silence(20000, 0.0f);
    playMono(fx, silence, 0, 20000);
    const float pos = fx.view().sweepPos.get();
    EXPECT_GE(fx.samplesBeforeTurn(), 1 << 20);
    playMono(fx, silence, 0, 20000);
    EXPECT_EQ(fx.view().sweepPos.get(), pos);
}

// A sweep placed at the point it was read at keeps its own bits; half a course on, a Triangle
// stands as far below its high end as it stood above its low end, heading the other way.
TEST(Course, PlacingWhereTheSweepStandsKeepsItsBits) {
    for (const float shape : {kTriangle, kSin}) {
        SweepDelayCore fx;
        fx.setParameter(kSweep, shape);
        float in = 0.0f, left = 0.0f, right = 0.0f;
        for (int32_t frames : {0, 1, 301, 4000, 20000}) {
            for (int32_t k = 0; k < frames; ++k) fx.writePannedMix(&in, &left, &right, 1);
            const float pos = fx.view().sweepPos.get();
            const float table = fx.view().tablePos.get();
            const sweep::Course here = fx.sweepCourse();
            fx.placeSweep(here);
            EXPECT_EQ(bitsOf(fx.view().sweepPos.get()), bitsOf(pos)) << shape << " " << frames;
            EXPECT_EQ(bitsOf(fx.view().tablePos.get()), bitsOf(table)) << shape << " " << frames;
            EXPECT_EQ(fx.sweepCourse().along, here.along);
        }
    }
    SweepDelayCore fx;
    fx.setParameter(kSweep, kTriangle);
    float in = 0.0f, left = 0.0f, right = 0.0f;
    for (int32_t k = 0; k < 5000; ++k) fx.writePannedMix(&in, &left, &right, 1);
    const SweepDelayState& s = fx.view();
    const double above = static_cast<double>(s.sweepPos.get()) - s.sweepMin.get();
    const sweep::Course here = fx.sweepCourse();
    ASSERT_TRUE(here.rising());
    fx.placeSweep(sweep::aheadOf(here, here.length * 0.5));
    EXPECT_NEAR(s.sweepMax.get() - s.sweepPos.get(), above, 1e-7);
    EXPECT_FALSE(fx.sweepCourse().rising());
}

// rampSweep: a move that shifts the tap starts a cross-fade from the tap the last sample read; a
// cross-fade no sample has played yet takes the move in; one that has begun, or a change that
// waits, refuses it and nothing moves.
TEST(Course, RampingASweepCrossFadesOrWaits) {
    constexpr int32_t kRamp = 441;
    float in = 0.0f, left = 0.0f, right = 0.0f;
    SweepDelayCore fx;
    fx.setParameter(kSweep, kTriangle);
    for (int32_t k = 0; k < 3000; ++k) fx.writePannedMix(&in, &left, &right, 1);
    const sweep::Course here = fx.sweepCourse();
    EXPECT_TRUE(fx.rampSweep(here));
    EXPECT_EQ(fx.crossFadeLeft(), 0) << "a sweep already there needs no cross-fade";
    const double back = samplesBehind(fx.view().sweepPos.get());
    EXPECT_TRUE(fx.rampSweep(sweep::aheadOf(here, here.length * 0.25)));
    EXPECT_EQ(fx.crossFadeLeft(), kRamp);
    EXPECT_EQ(fx.view().ramps.fadingBack, back);
    const sweep::Course moved = fx.sweepCourse();
    EXPECT_TRUE(fx.rampSweep(sweep::aheadOf(here, here.length * 0.5))) << "a fresh cross-fade";
    EXPECT_EQ(fx.crossFadeLeft(), kRamp);
    EXPECT_EQ(fx.view().ramps.fadingBack, back);
    fx.writePannedMix(&in, &left, &right, 1);
    const float pos = fx.view().sweepPos.get();
    EXPECT_FALSE(fx.rampSweep(moved)) << "a cross-fade that has begun";
    EXPECT_EQ(fx.view().sweepPos.get(), pos);
    fx.rampParameter(kRange, 0.5f);
    EXPECT_TRUE(fx.changesWait());
    for (int32_t k = 1; k < kRamp; ++k) fx.writePannedMix(&in, &left, &right, 1);
    EXPECT_EQ(fx.crossFadeLeft(), 0);
    EXPECT_FALSE(fx.rampSweep(moved)) << "a change that waits";
    fx.takeUpWaitingChanges();
    EXPECT_FALSE(fx.changesWait());
    EXPECT_EQ(fx.crossFadeLeft(), kRamp);
    EXPECT_EQ(fx.view().rangeSpan.get(), 0.1f);
}

// Changes that waited for a cross-fade, begun between two blocks where it ended, sound as the
// next block would have begun them.
TEST(Course, WaitingChangesBegunBetweenBlocksSoundAsTheNextBlockWouldBeginThem) {
    constexpr int32_t kRamp = 441;
    const Samples in = noise(8000, 7);
    SweepDelayCore plain;
    SweepDelayCore takenUp;
    std::vector<Samples> outs;
    for (SweepDelayCore* fx : {&plain, &takenUp}) {
        fx->setParameter(kFeedback, 0.8f);
        playMono(*fx, in, 0, 3000);
        fx->rampParameter(kDelay, 0.5f);
        playMono(*fx, in, 3000, 100);
        fx->rampParameter(kRange, 0.5f);
        fx->rampParameter(kSweep, 0.5f);
        playMono(*fx, in, 3100, kRamp - 100);
        if (fx == &takenUp) fx->takeUpWaitingChanges();
        outs.push_back(playMono(*fx, in, 3000 + kRamp, 4000));
    }
    EXPECT_EQ(firstDifference(outs[0], outs[1]), -1);
}

}  // namespace
