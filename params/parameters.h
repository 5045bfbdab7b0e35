#pragma once

#include <cstdint>

// The seven automatable parameters, by the index the host uses.
enum ParameterIndex : int32_t {
    kDelay = 0,
    kEffect = 1,
    kFeedback = 2,
    kSweepTime = 3,
    kRange = 4,
    kSweep = 5,
    kPan = 6,
    kNumParams = 7,
};

constexpr int32_t kNumPrograms = 16;

// The sweep modes that the SWEEP parameter selects.
enum SweepMode : int32_t {
    kSweepOff = 0,
    kSweepTriangle = 1,
    kSweepSin = 2,
};

// Float to integer, toward zero as the mapping and the texts convert, but saturating at the ends
// of the int range (and 0 for NaN) so that a wild value sent by a host can never make the
// conversion undefined. Values that fit convert exactly as a plain cast would.
int32_t truncateToInt(double value);

// The SWEEP mode that a normalised value selects: value x 2.9, truncated. Shared by the mapping
// and the display text, so the two always agree.
int32_t sweepModeFor(float value);
