// Spread: where the right side's sweep stands in its course against the left's, over whole
// courses, at every rate; a change reaching it at the left's next turn through the cross-fade;
// Delay restarting both.
#include "params/spread.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/stereo_rig.h"
#include "core/stereo_sweep_delay.h"
#include "dsp/cos_table.h"
#include "params/parameters.h"

using namespace tavrenix;
using namespace tavrenix::stereo_rig;

namespace {

constexpr float kTriangle = 0.5f;
constexpr float kSin = 0.9f;
constexpr float kShortestSweep = 0.015f;  // SweepTime at its floor: a course of about 0.6 s

// How far ahead the right side should stand: a share of the Triangle's course, of the Sin's table.
double expectedAhead(const StereoSweepDelay& fx, int32_t mark) {
    return spreadAhead(mark, fx.left().sweepCourse());
}

// What the rounding of the steps may gather within one half course, before the next turn sets
// the right side again: a hundredth of the Triangle's course, an entry of the Sin's table.
double tolerance(const StereoSweepDelay& fx) {
    const sweep::Course c = fx.left().sweepCourse();
    return c.mode == kSweepSin ? 1.0 : 0.01 * c.length;
}

// Plays silence in blocks until the left side has turned `turns` times, checking after every
// block that the right side stands where the mark puts it; returns the samples played.
int64_t playTurns(StereoSweepDelay& fx, int32_t mark, int32_t turns, int32_t block) {
    const Samples silence(static_cast<std::size_t>(block), 0.0f);
    Samples left(silence.size()), right(silence.size());
    bool rising = fx.left().sweepCourse().rising();
    int64_t played = 0;
    for (int32_t seen = 0; seen < turns; played += block) {
        fx.writeStereoMix(silence.data(), silence.data(), left.data(), right.data(), block);
        const double want = expectedAhead(fx, mark);
        const double ahead = aheadOfLeft(fx, want);
        if (std::fabs(ahead - want) > tolerance(fx)) {
            ADD_FAILURE() << "after " << played << " samples the right side stands " << ahead
                          << " ahead, not " << want;
            return played;
        }
        const bool now = fx.left().sweepCourse().rising();
        if (now != rising) ++seen;
        rising = now;
    }
    return played;
}

// Plays silence a sample at a time up to and through the left side's next turn.
void playThroughTurn(StereoSweepDelay& fx) {
    const float silence[1] = {0.0f};
    float left[1], right[1];
    const bool rising = fx.left().sweepCourse().rising();
    while (fx.left().sweepCourse().rising() == rising) {
        fx.writeStereoMix(silence, silence, left, right, 1);
    }
}

struct Phase {
    double rate;
    float sweep;
    int32_t mark;
};

class SpreadPhase : public ::testing::TestWithParam<Phase> {};

// Two whole courses of either shape, at each mark and rate. Opposite, the two delays also sum to
// the bounds' sum, the shape's halves mirroring each other.
TEST_P(SpreadPhase, TheRightSideStandsItsMarkAheadOverWholeCourses) {
    const Phase p = GetParam();
    StereoSweepDelay fx(p.rate);
    ASSERT_TRUE(fx.isComplete());
    fx.setParameter(kSweepTime, kShortestSweep);
    fx.setParameter(kSweep, p.sweep);
    fx.setSpread(p.mark);
    playTurns(fx, p.mark, 4, 256);
    if (p.mark == kSpreadOpposite) {
        const SweepDelayState& l = fx.left().view();
        const double bounds = static_cast<double>(l.sweepMin.get()) + l.sweepMax.get();
        const double span = static_cast<double>(l.sweepMax.get()) - l.sweepMin.get();
        EXPECT_NEAR(l.sweepPos.get() + fx.right().view().sweepPos.get(), bounds, 0.02 * span);
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpreadPhase,
                         ::testing::Values(Phase{44100.0, kTriangle, kSpreadQuarter},
                                           Phase{44100.0, kTriangle, kSpreadOpposite},
                                           Phase{44100.0, kSin, kSpreadQuarter},
                                           Phase{44100.0, kSin, kSpreadOpposite},
                                           Phase{8000.0, kTriangle, kSpreadOpposite},
                                           Phase{8000.0, kSin, kSpreadQuarter},
                                           Phase{96000.0, kSin, kSpreadOpposite},
                                           Phase{96000.0, kTriangle, kSpreadQuarter},
                                           Phase{384000.0, kTriangle, kSpreadOpposite},
                                           Phase{384000.0, kSin, kSpreadQuarter}));

class SpreadChange : public ::testing::TestWithParam<float> {};

// An instance set as SpreadChange's, playing a sine.
void setUp(StereoSweepDelay& fx, float shape) {
    fx.setParameter(kSweepTime, kShortestSweep);
    fx.setParameter(kSweep, shape);
    fx.setParameter(kFeedback, 0.0f);
    fx.setParameter(kEffect, 1.0f);
    fx.setParameter(kRange, 1.0f);
}

// The largest step from one sample to the next from sample `from` on.
double largestStep(const Samples& s, std::size_t from) {
    double largest = 0.0;
    for (std::size_t k = std::max<std::size_t>(from, 1); k < s.size(); ++k) {
        largest = std::max(largest, std::fabs(static_cast<double>(s[k]) - s[k - 1]));
    }
    return largest;
}

// A Spread change waits for the left side's turn: up to the sample of the turn the right side
// stands opposite; from it on a quarter ahead, its tap reaching there through a cross-fade that
// starts after that very sample. Over a sine the right output moves no faster than it does
// anywhere else, where a jump to the same place makes it leap.
TEST_P(SpreadChange, TakesEffectAtTheLeftSidesNextTurnWithoutAJump) {
    const float shape = GetParam();
    constexpr int32_t kRampSamples = 441;
    constexpr int32_t kFrames = 200000;
    constexpr int32_t kBefore = 13000;  // half a course in, far from a turn
    const Samples in = sine(kFrames, 1000.0 / 44100.0, 0.5);
    StereoSweepDelay fx;
    setUp(fx, shape);
    Outputs played = playStereo(fx, in, in, 0, kBefore);
    fx.rampSpread(kSpreadQuarter);
    EXPECT_EQ(fx.getSpread(), kSpreadQuarter);
    const bool rising = fx.left().sweepCourse().rising();
    int32_t turn = -1;
    for (int32_t k = kBefore; k < kFrames && (turn < 0 || k < turn + 2 * kRampSamples); ++k) {
        played.right.push_back(playStereo(fx, in, in, static_cast<std::size_t>(k), 1).right[0]);
        const bool turnsHere = turn < 0 && fx.left().sweepCourse().rising() != rising;
        if (turnsHere) turn = k;
        const double want = expectedAhead(fx, turn < 0 ? kSpreadOpposite : kSpreadQuarter);
        ASSERT_NEAR(aheadOfLeft(fx, want), want, tolerance(fx)) << "sample " << k;
        if (turn < 0 || turnsHere) {
            ASSERT_EQ(fx.right().crossFadeLeft(), turnsHere ? kRampSamples : 0) << "sample " << k;
        }
    }
    ASSERT_GE(turn, 0) << "no turn";
    // The same instance set to the quarter in one step, just before that turn.
    StereoSweepDelay jumped;
    setUp(jumped, shape);
    Outputs jumps = playStereo(jumped, in, in, 0, turn);
    jumped.setSpread(kSpreadQuarter);
    const Outputs after = playStereo(jumped, in, in, static_cast<std::size_t>(turn),
                                     static_cast<int32_t>(played.right.size()) - turn);
    jumps.right.insert(jumps.right.end(), after.right.begin(), after.right.end());
    const double steadiest =
        largestStep(Samples(played.right.begin(), played.right.begin() + kBefore), 1000);
    EXPECT_LE(largestStep(played.right, static_cast<std::size_t>(turn)), steadiest * 1.1);
    EXPECT_GT(largestStep(jumps.right, static_cast<std::size_t>(turn)), steadiest * 2.0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, SpreadChange, ::testing::Values(kTriangle, kSin));

enum class DelayChange { AtOnce, Ramped, RampedWhileTheRightFades };

struct Restart {
    const char* what;
    float sweep;
    DelayChange how;
};

class SpreadRestart : public ::testing::TestWithParam<Restart> {};

// A Delay change restarts both sweeps, the left one from its low end and the right one at its
// mark ahead of it: set at once, ramped, and ramped while the right side's own cross-fade runs
// (after a turn the left does not share), where the right side's restart waits for that
// cross-fade to end.
TEST_P(SpreadRestart, DelayRestartsBothTheRightOneAtItsMark) {
    const Restart r = GetParam();
    constexpr int32_t kRampSamples = 441;
    StereoSweepDelay fx;
    fx.setParameter(kSweepTime, kShortestSweep);
    fx.setParameter(kSweep, r.sweep);
    fx.setSpread(kSpreadQuarter);
    playTurns(fx, kSpreadQuarter, 1, 64);
    if (r.how == DelayChange::RampedWhileTheRightFades) {
        fx.rampSpread(kSpreadOpposite);
        playThroughTurn(fx);
        ASSERT_GT(fx.right().crossFadeLeft(), 0);
        ASSERT_EQ(fx.left().crossFadeLeft(), 0);
    } else {
        // Away from the turn, where the right side's cross-fade after it has ended.
        playThroughTurn(fx);
        playStereo(fx, Samples(1000, 0.0f), Samples(1000, 0.0f), 0, 1000);
        ASSERT_EQ(fx.right().crossFadeLeft(), 0);
    }
    const int32_t mark = fx.getSpread();
    const float silence[1] = {0.0f};
    float left[1], right[1];
    if (r.how == DelayChange::AtOnce) {
        fx.setParameter(kDelay, 0.5f);
        fx.writeStereoMix(silence, silence, left, right, 1);
    } else {
        fx.rampParameter(kDelay, 0.5f);
        EXPECT_EQ(fx.left().crossFadeLeft(), kRampSamples);
    }
    if (r.how == DelayChange::RampedWhileTheRightFades) {
        EXPECT_NE(fx.right().view().delayBase.get(), 0.1f) << "the right side's restart waits";
        const int32_t waits = fx.right().crossFadeLeft();
        for (int32_t k = 0; k < waits; ++k) fx.writeStereoMix(silence, silence, left, right, 1);
        EXPECT_EQ(fx.right().crossFadeLeft(), kRampSamples) << "its own cross-fade, at once";
    }
    EXPECT_EQ(fx.left().view().delayBase.get(), 0.1f);
    EXPECT_EQ(fx.right().view().delayBase.get(), 0.1f);
    const double want = expectedAhead(fx, mark);
    EXPECT_NEAR(aheadOfLeft(fx, want), want, tolerance(fx));
    // The left side has moved on from its low end for a cross-fade's length at the most.
    EXPECT_LT(fx.left().sweepCourse().along, 0.05 * fx.left().sweepCourse().length);
    playTurns(fx, mark, 2, 128);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SpreadRestart,
    ::testing::Values(Restart{"Triangle, at once", kTriangle, DelayChange::AtOnce},
                      Restart{"Sin, ramped", kSin, DelayChange::Ramped},
                      Restart{"Triangle, ramped", kTriangle, DelayChange::Ramped},
                      Restart{"Sin, during the right's fade", kSin,
                              DelayChange::RampedWhileTheRightFades},
                      Restart{"Triangle, during the right's fade", kTriangle,
                              DelayChange::RampedWhileTheRightFades}));

}  // namespace
