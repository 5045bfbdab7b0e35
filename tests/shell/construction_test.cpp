// A new instance as a whole: its fields after construction, switching off, the level meter.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "dsp/delay_line.h"
#include "params/parameters.h"
#include "shell/sweep_delay.h"
#include "support/host_callbacks.h"

namespace {

std::unique_ptr<SweepDelay> newEffect() {
    return std::make_unique<SweepDelay>(testhost::versionHost);
}

TEST(Construction, FieldsHoldWhatProgramZeroYields) {
    auto fx = newEffect();
    ASSERT_TRUE(fx->isComplete());
    // 0.02 as a delay position is the float 0.0199999996.
    for (float v : {fx->effect().view().delayBase.get(), fx->effect().view().restDelay.get(),
                    fx->effect().view().sweepPos.get(), fx->effect().view().tablePos.get(),
                    fx->effect().view().sweepMin.get()}) {
        EXPECT_EQ(v, 0.02f);
    }
    EXPECT_FLOAT_EQ(fx->effect().view().sweepMax.get(), 0.06f);
    EXPECT_FLOAT_EQ(fx->effect().view().rangeSpan.get(), 0.04f);
    EXPECT_EQ(fx->effect().view().fSweepTime.get(), 0.2f);
    EXPECT_EQ(fx->effect().view().fDelay.get(), 0.1f);
    EXPECT_EQ(fx->effect().view().fFeedback.get(), 0.25f);
    EXPECT_EQ(fx->effect().view().fEffect.get(), 0.5f);
    EXPECT_EQ(fx->effect().view().fPan.get(), 0.5f);
    EXPECT_EQ(fx->effect().view().fSweep.get(), 0.9f);
    EXPECT_EQ(fx->effect().view().fGetRange.get(), 0.2f);
    EXPECT_NEAR(fx->effect().view().triangleRate.get(), 4.534e-7, 1e-12);
    EXPECT_FLOAT_EQ(fx->effect().view().sineRate.get(), 0.0028960924f);
    EXPECT_EQ(fx->effect().view().sweepMode.get(), kSweepSin);
    EXPECT_EQ(fx->effect().view().motion.sweepCountdown, 100);
    EXPECT_EQ(fx->effect().view().motion.sineStep, 0.0f);
    EXPECT_EQ(fx->effect().view().writeIndex, 0);
    EXPECT_EQ(fx->effect().view().vuPeak.get(), 0.0f);
    EXPECT_EQ(fx->getProgram(), 0);
    EXPECT_TRUE(std::all_of(fx->effect().view().delayBuffer,
                            fx->effect().view().delayBuffer + kDelayBufferSize,
                            [](float s) { return s == 0.0f; }));
}

// The first Triangle ramp of a new instance climbs at its own rate: a step of a whole delay
// position would put a fresh instance switched to Triangle 333 samples beyond its range.
TEST(Construction, FirstTriangleStepIsTheTriangleRate) {
    auto fx = newEffect();
    EXPECT_EQ(fx->effect().view().motion.triangleStep, fx->effect().view().triangleRate.get());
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
    EXPECT_EQ(e->flags, 20);
    EXPECT_EQ(e->uniqueID, fourCharCode('T', 'V', 'R', 'X'));
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->initialDelay, 0);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->object, fx.get());
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
}

TEST(Construction, SuspendClearsTheLineAndNothingElse) {
    auto fx = newEffect();
    float in[333];
    float left[333];
    float right[333];
    std::fill(std::begin(in), std::end(in), 0.25f);
    float* ins[] = {in};
    float* outs[] = {left, right};
    fx->processReplacing(ins, outs, 333);

    const int32_t writeIndex = fx->effect().view().writeIndex;
    const float sweepPos = fx->effect().view().sweepPos.get();
    const float tablePos = fx->effect().view().tablePos.get();
    const int32_t countdown = fx->effect().view().motion.sweepCountdown;
    const float feedback = fx->effect().view().fFeedback.get();
    ASSERT_NE(fx->effect().view().delayBuffer[writeIndex], 0.0f);

    fx->suspend();
    EXPECT_TRUE(std::all_of(fx->effect().view().delayBuffer,
                            fx->effect().view().delayBuffer + kDelayBufferSize,
                            [](float s) { return s == 0.0f; }));
    EXPECT_EQ(fx->effect().view().writeIndex, writeIndex);
    EXPECT_EQ(fx->effect().view().sweepPos.get(), sweepPos);
    EXPECT_EQ(fx->effect().view().tablePos.get(), tablePos);
    EXPECT_EQ(fx->effect().view().motion.sweepCountdown, countdown);
    EXPECT_EQ(fx->effect().view().fFeedback.get(), feedback);
}

TEST(Construction, LevelMeterAlwaysReadsZero) {
    auto fx = newEffect();
    EXPECT_EQ(fx->getVu(), 0.0f);
    EXPECT_EQ(fx->getVu(), 0.0f);
}

}  // namespace
