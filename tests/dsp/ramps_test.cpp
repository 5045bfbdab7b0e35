// Ramped changes in the core, where the LV2 edition's ramps are decided: when a change that waits
// for a cross-fade takes effect, where a gain ramp met by another change goes on from, and that
// switching off ends them all.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

constexpr int32_t kRamp = 441;  // 10 ms at 44.1 kHz

class Ramps : public ::testing::Test {
protected:
    Ramps() {
        fx.setParameter(kSweep, 0.0f);  // the delay holds still, so only changes move it
        fx.setParameter(kFeedback, 0.0f);
    }

    // Plays `frames` of a constant input, one block, and returns the left output.
    std::vector<float> play(int32_t frames, float input = 0.5f) {
        std::vector<float> in(static_cast<std::size_t>(frames), input), left(in.size()),
            right(in.size());
        fx.writePannedMix(in.data(), left.data(), right.data(), frames);
        return left;
    }

    SweepDelayCore fx;
};

// A Delay change that comes while a cross-fade runs waits for its end and then starts a fade of
// its own: the delay's position moves at the very sample after the first fade, not before.
TEST_F(Ramps, ATapChangeDuringAFadeWaitsForItsEnd) {
    play(1000);
    fx.rampParameter(kDelay, 0.5f);
    const float first = fx.view().delayBase.get();
    play(100);
    fx.rampParameter(kDelay, 1.0f);
    EXPECT_EQ(fx.view().delayBase.get(), first) << "applied during the fade";
    play(kRamp - 100);
    EXPECT_EQ(fx.view().delayBase.get(), first) << "applied before the fade was over";
    play(1);
    EXPECT_EQ(fx.view().delayBase.get(), 0.2f);
    EXPECT_EQ(fx.view().sweepPos.get(), 0.2f);
}

// A gain ramp that another change meets goes on from where it had got to: the output, over a
// constant input with the delay holding still, never steps by more than a ramp's step.
TEST_F(Ramps, AGainRampMetOnItsWayGoesOnFromWhereItGotTo) {
    fx.setParameter(kEffect, 0.05f);
    play(1000);
    fx.rampParameter(kEffect, 1.0f);
    std::vector<float> out = play(200);
    fx.rampParameter(kEffect, 0.05f);
    const std::vector<float> back = play(2 * kRamp);
    out.insert(out.end(), back.begin(), back.end());
    // Over an input of 0.5 the output is 0.5 + 0.5 x Effect: a full ramp's step is 0.95 x 0.5.
    const double largestStep = 0.95 * 0.5 / kRamp;
    for (std::size_t k = 1; k < out.size(); ++k) {
        EXPECT_LE(std::fabs(out[k] - out[k - 1]), largestStep * 1.0001) << "at " << k;
    }
    EXPECT_EQ(out.back(), 0.5f + 0.5f * 0.05f);
}

// Switching off ends every ramp and applies what waited: the line starts empty, so there is
// nothing to fade from.
TEST_F(Ramps, SuspendEndsEveryRamp) {
    play(1000);
    fx.rampParameter(kDelay, 0.5f);
    fx.rampParameter(kDelay, 1.0f);
    fx.rampParameter(kEffect, 1.0f);
    fx.suspend();
    EXPECT_EQ(fx.view().delayBase.get(), 0.2f);
    EXPECT_EQ(fx.view().ramps.gainsLeft, 0);
    EXPECT_EQ(fx.view().ramps.fadeLeft, 0);
    EXPECT_FALSE(fx.view().ramps.running());
}

// SweepTime moves neither a gain nor the tap, so it starts no ramp; a NaN or an index outside
// the table changes nothing.
TEST_F(Ramps, WhatMovesNothingStartsNoRamp) {
    fx.rampParameter(kSweepTime, 0.5f);
    fx.rampParameter(kEffect, std::nanf(""));
    fx.rampParameter(kNumParams, 1.0f);
    fx.rampParameter(-1, 1.0f);
    EXPECT_FALSE(fx.view().ramps.running());
    EXPECT_EQ(fx.view().fSweepTime.get(), 0.5f);
}

// Restarting the sweep (a host's transport that starts rolling, with Sync on) sends Delay again
// through its cross-fade: the sweep stands at its low end at once, the tap fades over, and two
// instances whose sweeps stood anywhere play the same passage alike once the fade is over.
class Restart : public ::testing::Test {
protected:
    Restart() {
        for (SweepDelayCore* fx : {&a, &b}) {
            fx->setParameter(kFeedback, 0.0f);  // the line holds the input alone
            fx->setParameter(kEffect, 1.0f);
            fx->setParameter(kRange, 1.0f);
            fx->setParameter(kSweepTime, 0.015f);
        }
    }

    static std::vector<float> play(SweepDelayCore& fx, const std::vector<float>& in) {
        std::vector<float> left(in.size()), right(in.size());
        fx.writePannedMix(in.data(), left.data(), right.data(), static_cast<int32_t>(in.size()));
        return left;
    }

    // A passage with something in every slot of the line.
    static std::vector<float> passage(std::size_t frames) {
        std::vector<float> in(frames);
        for (std::size_t k = 0; k < frames; ++k) in[k] = std::sin(0.05f * static_cast<float>(k));
        return in;
    }

    SweepDelayCore a, b;
};

TEST_F(Restart, TheSweepStartsAgainFromItsLowEndThroughAFade) {
    play(a, std::vector<float>(7000, 0.0f));
    const float base = a.view().delayBase.get();
    ASSERT_NE(a.view().sweepPos.get(), base) << "the sweep should have moved away from its start";
    a.restartSweep();
    EXPECT_EQ(a.view().sweepPos.get(), base);
    EXPECT_EQ(a.view().delayBase.get(), base);
    EXPECT_EQ(a.view().ramps.fadeLeft, kRamp) << "the tap jumps instead of fading";
}

TEST_F(Restart, APassagePlaysAlikeWhereverTheSweepStood) {
    play(a, passage(5000));
    play(b, passage(12345));
    a.restartSweep();
    b.restartSweep();
    const std::vector<float> in = passage(30000);
    const std::vector<float> outA = play(a, in);
    const std::vector<float> outB = play(b, in);
    // Past the fade and the longest delay, the taps read the same slots of the same line.
    const std::size_t settled = kRamp + 200;
    for (std::size_t k = settled; k < in.size(); ++k) {
        ASSERT_EQ(outA[k], outB[k]) << "at sample " << k;
    }
}

// During a fade the restart waits as a Delay change does; a Delay change that already waits
// keeps its value and restarts the sweep itself when it applies.
TEST_F(Restart, DuringAFadeItWaitsAndKeepsAWaitingDelayChange) {
    play(a, std::vector<float>(3000, 0.0f));
    a.rampParameter(kDelay, 0.5f);
    a.rampParameter(kDelay, 1.0f);
    a.restartSweep();
    play(a, std::vector<float>(kRamp + 1, 0.0f));
    EXPECT_EQ(a.view().delayBase.get(), 0.2f) << "the restart undid the waiting Delay change";
    EXPECT_EQ(a.view().sweepPos.get(), 0.2f);

    play(b, std::vector<float>(3000, 0.0f));
    b.rampParameter(kRange, 0.5f);
    b.restartSweep();
    EXPECT_NE(b.view().sweepPos.get(), b.view().delayBase.get()) << "applied during the fade";
    play(b, std::vector<float>(kRamp + 1, 0.0f));
    // Back at the low end, give or take the sweep's first steps from there.
    EXPECT_NEAR(b.view().sweepPos.get(), b.view().delayBase.get(), 1e-4);
}

}  // namespace
