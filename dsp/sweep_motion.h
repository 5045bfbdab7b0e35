// What the sweep generator keeps for itself from one sample and one block to the next.
#pragma once

#include <cstdint>

// The two forms of the sweep step: the accumulating path interpolates between table entries,
// the replacing path reads whole entries. They differ only in the Sin update.
enum class SweepVariant { Interpolating, Plain };

// What only the sweep generator writes, and only on the audio thread. The paths keep a copy in
// registers for the length of a block and store it back at its end. The floats each sit beside a
// double: side by side, GCC packs the copy of them into one vector register and unpacks it on
// every update, which cost more than the entries below save.
struct SweepMotion {
    int32_t sweepCountdown = 0;  // samples until the next sweep update
    // The fraction of a sample the updates' schedule has carried over, in 2^-32 samples: at rates
    // other than the design's, the updates keep their moments in seconds (see SweepSchedule).
    uint32_t updatePhase = 0;
    float triangleStep = 0.0f;  // signed step a Triangle update adds to sweepPos
    // The CosTable entries the last Sin update read, and the table positions p in
    // [entryFrom, entryTo) that read the very same ones. A Sin step is a small fraction of an
    // entry, so most updates find p still inside and take the entries from here instead of
    // converting p to an index and loading them again, the longest wait of an update. Starts
    // empty: no p lies in [0, 0).
    double entryFrom = 0.0;  // the index the entries were read at, as a double
    float sineStep = 0.0f;   // signed step a Sin update adds to tablePos
    double entryTo = 0.0;    // entryFrom + 1
    // What the generator last stored into tablePos and sweepPos (or last found there). While a
    // field still holds these bits, the copy in a register stands for it, so that an update does
    // not wait for the previous update's store to come back from memory.
    float tableSeen = 0.0f;
    double entryHere = 0.0;  // CosTable[entryFrom]
    float positionSeen = 0.0f;
    double entryNext = 0.0;  // CosTable[entryFrom + 1] (interpolating variant only)
};

// When the updates come, fixed for an instance at its sample rate. The sweep is designed in
// samples at 44.1 kHz, one update on every second sample; at another rate the updates come as many
// samples apart as keep them at the same moments in seconds (to the nearest sample), so that the
// sweep takes the very steps it takes at 44.1 kHz, its period and shape the same in seconds. At
// 44.1 kHz the countdown after an update is 1 and nothing is ever carried.
// Whether the sweep's step may take the design's schedule for granted (the VST edition, and any
// instance at 44.1 kHz), as its hot loop does, or reads the instance's.
enum class SweepTiming { Designed, AtRate };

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
