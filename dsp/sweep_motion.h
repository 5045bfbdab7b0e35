// What the sweep generator works on: the fields the parameter mapping sets and the generator
// moves, what the generator keeps for itself from one sample and one block to the next, and when
// its updates come.
#pragma once

#include <cstdint>

#include "dsp/relaxed.h"

namespace tavrenix {

// The sweep's shapes, as the SWEEP parameter selects them.
enum SweepMode : int32_t {
    kSweepOff = 0,
    kSweepTriangle = 1,
    kSweepSin = 2,
};

// The two forms of the sweep step: the accumulating path interpolates between table entries,
// the replacing path reads whole entries. They differ only in the Sin update.
enum class SweepVariant { Interpolating, Plain };

// Whether a step may take the design's schedule for granted (the VST edition, and any instance
// at 44.1 kHz), as the hot loop does, or reads the instance's schedule.
enum class SweepTiming { Designed, AtRate };

// The fields a sweep update reads and writes that the host's parameter thread also reaches: it
// sets the bounds, the rates and the mode, and moves both positions when Delay or SWEEP change.
struct SweepControls {
    Relaxed<float> sweepPos;      // current delay position
    Relaxed<float> tablePos;      // current position in CosTable (Sin mode)
    Relaxed<float> sweepMin;      // lower bound of the sweep
    Relaxed<float> sweepMax;      // upper bound of the sweep
    Relaxed<float> triangleRate;  // size of one Triangle step
    Relaxed<float> sineRate;      // size of one Sin step, in table entries
    Relaxed<int32_t> sweepMode;   // kSweepOff, kSweepTriangle or kSweepSin
};

// What only the sweep generator writes, and only on the audio thread. The paths keep a copy in
// registers for the length of a block and store it back at its end. The floats each sit beside a
// double: side by side, GCC packs the copy of them into one vector register and unpacks it on
// every update, which cost more than the cached entries save.
struct SweepMotion {
    int32_t sweepCountdown = 0;  // samples until the next sweep update
    // The fraction of a sample the schedule has carried over, in 2^-32 samples (SweepSchedule).
    uint32_t updatePhase = 0;
    float triangleStep = 0.0f;  // signed step a Triangle update adds to sweepPos
    // The index the cached entries were read at, as a double. A Sin step is a small fraction of
    // an entry, so most updates find p still in [entryFrom, entryTo) and take the entries from
    // here instead of converting p to an index and loading them again, the longest wait of an
    // update. Starts empty: no p lies in [0, 0).
    double entryFrom = 0.0;
    float sineStep = 0.0f;  // signed step a Sin update adds to tablePos
    double entryTo = 0.0;   // entryFrom + 1: the first position the cached entries do not serve
    // What the generator last stored into tablePos (or found there): while the field still holds
    // these bits, the register copy stands for it, so that an update does not wait for the
    // previous update's store to come back from memory.
    float tableSeen = 0.0f;
    double entryHere = 0.0;     // CosTable[entryFrom]
    float positionSeen = 0.0f;  // likewise for sweepPos
    double entryNext = 0.0;     // CosTable[entryFrom + 1] (interpolating variant only)
};

// When the updates come, fixed for an instance at its sample rate. The sweep is designed in
// samples at 44.1 kHz, one update on every second sample; at another rate the updates come as many
// samples apart as keep them at the same moments in seconds (to the nearest sample), so that the
// sweep takes the very steps it takes at 44.1 kHz, its period and shape the same in seconds. At
// 44.1 kHz the countdown after an update is 1 and nothing is ever carried.
struct SweepSchedule {
    int32_t firstCountdown = 100;  // samples before the first update, less one
    int32_t countdownAfter = 1;    // samples from one update to the next, less one, at the least
    uint32_t carryPerUpdate = 0;   // the fraction of a sample more, in 2^-32 samples
    bool designed = true;          // all of these as the design has them at 44.1 kHz
};

namespace sweep {

// What the paths carry from one stretch of a block to the next, beside the sweep's motion: the
// delay the last sample read at, with the sweepPos bits it was worked out from.
template <typename Delay>
struct Trace {
    float position;
    Delay delay;
};

}  // namespace sweep
}  // namespace tavrenix
