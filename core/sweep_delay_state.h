// What an instance of the effect holds: the fields that the parameter mapping derives and that
// the audio paths keep from one sample and one block to the next. Those that the host's parameter
// thread writes and the audio thread reads are relaxed atomics; the rest belong to the audio
// thread alone. Only the instance writes them: everyone else reads them through
// SweepDelayCore::view().
#pragma once

#include <cstdint>

#include "dsp/mix_controls.h"
#include "dsp/ramps.h"
#include "dsp/relaxed.h"
#include "dsp/sweep_motion.h"
#include "params/program.h"

namespace tavrenix {

// The gains (MixControls) and the sweep's fields (SweepControls) are the parts the arithmetic of
// dsp/ is handed; the rest is the instance's own.
struct SweepDelayState : MixControls, SweepControls {
    SweepDelayProgram* programs = nullptr;  // owned: the bank of kNumPrograms programs
    SweepMotion motion;                     // the sweep's countdown and steps
    Relaxed<float> restDelay;      // delay position that switching the sweep OFF returns to
    float* delayBuffer = nullptr;  // owned: the delay line, kDelayBufferSize samples
    Relaxed<float> vuPeak;         // level handed out by getVu; nothing raises it
    int32_t writeIndex = 0;        // slot of the delay line written last
    Relaxed<float> fDelay;         // Delay as sent
    Relaxed<float> rangeSpan;      // Range in delay-position units
    Relaxed<float> fSweep;         // SWEEP as sent
    Relaxed<float> fSweepTime;     // SweepTime after its floor
    Relaxed<float> delayBase;      // Delay as a delay position; low end of the sweep
    // Range as last sent to this instance, kept per instance (not once for the library) so that
    // a host saving a project reads back each instance's own Range.
    Relaxed<float> fGetRange;
    Relaxed<int32_t> curProgram;  // the program setParameter stores into, and names touch
    // The samples a delay position reads behind the write slot at the instance's rate (as the
    // design has it at 44.1 kHz): fixed at construction.
    double samplesPerPosition = 0.0;
    float sweepReach = 0.0f;  // the farthest position the sweep may reach, likewise
    SweepSchedule schedule;   // when the sweep's updates come, likewise
    // The gains' ramp and the taps' cross-fade after a change that asked for them (the LV2
    // edition's), and the changes waiting for a cross-fade to end: the audio thread's own.
    Ramps ramps;
};

}  // namespace tavrenix
