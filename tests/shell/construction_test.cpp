// A new instance as a whole: its fields after construction (the core's, which the VST record
// wraps), switching off, the record and the level meter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "dsp/delay_line.h"
#include "params/parameters.h"
#include "shell/sweep_delay.h"
#include "support/host_callbacks.h"

using namespace tavrenix;

namespace {

// Constructs the effect directly instead of through SweepDelay::create, so the unique_ptr owns it
// and deletes it when the test ends. The host callback answers the version query with 2400.
std::unique_ptr<SweepDelay> newEffect() {
    return std::make_unique<SweepDelay>(testhost::versionHost);
}

// A core without a VST record or a host, for the tests that read internal state through view().
std::unique_ptr<SweepDelayCore> newCore() { return std::make_unique<SweepDelayCore>(); }

TEST(Construction, FieldsHoldWhatProgramZeroYields) {
    auto fx = newCore();
    // Fatal on failure, because the checks below go on to read the delay buffer.
    ASSERT_TRUE(fx->isComplete());
    // 0.02 as a delay position is the float 0.0199999996.
    for (float v :
         {fx->view().delayBase.get(), fx->view().restDelay.get(), fx->view().sweepPos.get(),
          fx->view().tablePos.get(), fx->view().sweepMin.get()}) {
        EXPECT_EQ(v, 0.02f);
    }
    // The top of the sweep is its low end plus the span, 0.02 + 0.04. Float addition may round, so
    // this allows a few units in the last place where the values above must match exactly.
    EXPECT_FLOAT_EQ(fx->view().sweepMax.get(), 0.06f);
    EXPECT_FLOAT_EQ(fx->view().rangeSpan.get(), 0.04f);
    EXPECT_EQ(fx->view().fSweepTime.get(), 0.2f);
    EXPECT_EQ(fx->view().fDelay.get(), 0.1f);
    EXPECT_EQ(fx->view().fFeedback.get(), 0.25f);
    EXPECT_EQ(fx->view().fEffect.get(), 0.5f);
    EXPECT_EQ(fx->view().fPan.get(), 0.5f);
    EXPECT_EQ(fx->view().fSweep.get(), 0.9f);
    EXPECT_EQ(fx->view().fGetRange.get(), 0.2f);
    // The expected rate is written to four digits only, so the tolerance is wider than
    // EXPECT_FLOAT_EQ would allow.
    EXPECT_NEAR(fx->view().triangleRate.get(), 4.534e-7, 1e-12);
    EXPECT_FLOAT_EQ(fx->view().sineRate.get(), 0.0028960924f);
    // Follows from the SWEEP value of 0.9 above: 0.9 x 2.9 = 2.61, truncated to 2, the Sin band.
    EXPECT_EQ(fx->view().sweepMode.get(), kSweepSin);
    EXPECT_EQ(fx->view().motion.sweepCountdown, 100);
    EXPECT_EQ(fx->view().motion.sineStep, 0.0f);
    EXPECT_EQ(fx->view().writeIndex, 0);
    EXPECT_EQ(fx->view().vuPeak.get(), 0.0f);
    EXPECT_EQ(fx->getProgram(), 0);
    EXPECT_TRUE(std::all_of(fx->view().delayBuffer, fx->view().delayBuffer + kDelayBufferSize,
                            [](float s) { return s == 0.0f; }));
}

// The first Triangle ramp of a new instance climbs at its own rate: a step of a whole delay
// position would put a fresh instance switched to Triangle 333 samples beyond its range.
TEST(Construction, FirstTriangleStepIsTheTriangleRate) {
    auto fx = newCore();
    // Holds without first selecting Triangle, although a new instance starts in Sin mode.
    EXPECT_EQ(fx->view().motion.triangleStep, fx->view().triangleRate.get());
}

TEST(Construction, RecordDescribesTheEffect) {
    auto fx = newEffect();
    const AEffect* e = fx->getAeffect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, 16);
    EXPECT_EQ(e->numParams, 7);
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, effFlagsHasVu | effFlagsCanReplacing);
    // Pins the number itself, 4 + 16: the line above would still pass if the flag constants
    // changed.
    EXPECT_EQ(e->flags, 20);
    EXPECT_EQ(e->uniqueID, fourCharCode('T', 'V', 'R', 'X'));
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    // The record's way back from a plain AEffect pointer to the instance that owns it.
    EXPECT_EQ(e->object, fx.get());
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
}

TEST(Construction, SuspendClearsTheLineAndNothingElse) {
    auto fx = newCore();
    float in[333];
    float left[333];
    float right[333];
    std::fill(std::begin(in), std::end(in), 0.25f);
    fx->writeWholeSampleMix(in, left, right, 333);

    // Copied out before suspend, since view() shows the live state.
    const int32_t writeIndex = fx->view().writeIndex;
    const float sweepPos = fx->view().sweepPos.get();
    const float tablePos = fx->view().tablePos.get();
    const int32_t countdown = fx->view().motion.sweepCountdown;
    const float feedback = fx->view().fFeedback.get();
    // Proves that the line holds signal before suspend. Without this, the all-zero check below
    // could pass with nothing cleared.
    ASSERT_NE(fx->view().delayBuffer[writeIndex], 0.0f);

    fx->suspend();
    EXPECT_TRUE(std::all_of(fx->view().delayBuffer, fx->view().delayBuffer + kDelayBufferSize,
                            [](float s) { return s == 0.0f; }));
    // The write position and the sweep stay where they were, so playing resumes from there over an
    // emptied line.
    EXPECT_EQ(fx->view().writeIndex, writeIndex);
    EXPECT_EQ(fx->view().sweepPos.get(), sweepPos);
    EXPECT_EQ(fx->view().tablePos.get(), tablePos);
    EXPECT_EQ(fx->view().motion.sweepCountdown, countdown);
    EXPECT_EQ(fx->view().fFeedback.get(), feedback);
}

TEST(Construction, LevelMeterAlwaysReadsZero) {
    auto fx = newEffect();
    EXPECT_EQ(fx->getVu(), 0.0f);
    // The second read shows that reading the meter does not change it.
    EXPECT_EQ(fx->getVu(), 0.0f);
}

}  // namespace
