// What an instance of the effect holds: the fields, in declaration order, that the parameter
// mapping derives and that the audio paths keep from one sample and one block to the next.
#pragma once

#include <cstdint>

#include "core/relaxed.h"
#include "dsp/dispatch.h"
#include "dsp/ramps.h"
#include "dsp/sweep_motion.h"
#include "params/program.h"

// Those that the host's parameter thread writes and the audio thread reads are relaxed atomics;
// the rest belong to the audio thread alone. Only the instance writes them: everyone else reads
// them through SweepDelayCore::view().
struct SweepDelayState {
    SweepDelayProgram* programs = nullptr;  // owned: the bank of kNumPrograms programs
    SweepMotion motion;                     // the sweep's countdown and steps
    Relaxed<float> restDelay;      // delay position that switching the sweep OFF returns to
    float* delayBuffer = nullptr;  // owned: the delay line, kDelayBufferSize samples
    Relaxed<float> vuPeak;         // level handed out by getVu; nothing raises it
    int32_t writeIndex = 0;        // slot of the delay line written last
    Relaxed<float> fDelay;         // Delay as sent
    Relaxed<float> sweepPos;       // current delay position
    Relaxed<float> tablePos;       // current position in CosTable (Sin mode)
    Relaxed<float> fFeedback;      // Feedback as sent: the feedback gain
    Relaxed<float> fEffect;        // Effect after its floor: the gain of the delayed signal
    Relaxed<float> fPan;           // PAN as sent (accumulating path only)
    Relaxed<float> rangeSpan;      // Range in delay-position units
    Relaxed<float> fSweep;         // SWEEP as sent
    Relaxed<float> fSweepTime;     // SweepTime after its floor
    Relaxed<float> sweepMin;       // lower bound of the sweep
    Relaxed<float> sweepMax;       // upper bound of the sweep
    Relaxed<float> triangleRate;   // size of one Triangle step
    Relaxed<float> sineRate;       // size of one Sin step, in table entries
    Relaxed<float> delayBase;      // Delay as a delay position; low end of the sweep
    Relaxed<int32_t> sweepMode;    // kSweepOff, kSweepTriangle or kSweepSin
    // Range as last sent to this instance. It is kept per instance (not once for the library) so
    // that a host saving a project reads back each instance's own Range.
    Relaxed<float> fGetRange;
    // The program that setParameter stores into and the name operations touch.
    Relaxed<int32_t> curProgram;
    // The form of the lanes the last block's groups were given (dsp/dispatch.h): the audio
    // thread's own record, for the tests.
    dispatch::Form lanesRan = dispatch::Form::kBaseline;
    // Fixed at construction for the instance's sample rate (all three as the design has them at
    // 44.1 kHz): the samples a delay position reads behind the write slot, the farthest position
    // the sweep may reach, and when its updates come.
    double samplesPerPosition = 0.0;
    float sweepReach = 0.0f;
    SweepSchedule schedule;
    // The gains' ramp and the taps' cross-fade after a change that asked for them (the LV2
    // edition's), and the changes waiting for a cross-fade to end: the audio thread's own.
    Ramps ramps;
};
