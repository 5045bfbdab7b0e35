// What the two delay-line paths share: the unit of delay, the reach of the ring, the feedback
// write and the mix, and the guards that keep every read inside its ring.
#pragma once

#include <cstdint>
#include <cstring>

#include "dsp/hints.h"
#include "dsp/subnormals.h"

namespace tavrenix {

// The delay line: one buffer of 88200 floats, two seconds at 44.1 kHz, as the design allots and
// clears it. The accumulating path rings over its first 44101 slots, the replacing path over
// 44102: one second and a slot or two, at every rate (an instance at a higher rate reaches fewer
// delay positions instead, kSweepReach); the rest is allotted and cleared, never read.
constexpr int32_t kDelayBufferSize = 88200;
constexpr int32_t kAccumulatingRing = 44101;
constexpr int32_t kReplacingRing = 44102;

// Both paths read the line 333 samples behind the write slot per unit of delay position, so the
// positions 0.01 to 0.4 that parameter values 0 to 1 give are 3.33 to 133.2 samples.
constexpr double kSamplesPerPosition = 333.0;

// The sample rate the effect is designed at: its delays and its sweep count in samples at this
// rate. An instance made for another rate scales its delays and schedules its sweep so that both
// keep their lengths in seconds (SweepDelayCore's constructor).
constexpr double kDesignRate = 44100.0;

// How far behind the write slot a delay position reads, in samples, formed in double precision:
// 333 samples per position at the design's rate, as many more or fewer at another.
inline double samplesBehind(float position, double perPosition = kSamplesPerPosition) {
    return perPosition * position;
}

// The farthest the sweep may move the delay position either way: 132 x 333 = 43956 samples,
// still inside the smaller ring (44101 slots). Parameter values from 0 to 1 never come near it;
// only a Triangle between inverted bounds (Range below 0) would run past it. An instance at a
// higher rate has as many positions less, so that the same samples stay inside the ring.
constexpr float kSweepReach = 132.0f;

inline float holdWithinReach(float position, float reach = kSweepReach) {
    if (position > reach) return reach;
    if (position < -reach) return -reach;
    return position;
}

// Rare positions outside [0, ring): a negative delay position, or a rounding that lands exactly
// on the ring's length. Inline although rare: a call inside the sample loop would make the
// compiler save and restore every register it keeps there around it.
inline double foldIntoRing(double position, int32_t ring) {
    if (position >= ring && position < 2.0 * ring) return position - ring;
    if (position < 0.0 && position >= -static_cast<double>(ring)) return position + ring;
    // Not a number, or farther than the sweep's reach allows: read the oldest slot rather than
    // leave the ring.
    return 0.0;
}

// A read position behind the write slot, brought into [0, ring). For delays within the ring, as
// every parameter value from 0 to 1 gives, this is the single wrap of the position below 0.
inline double wrapReadPosition(double position, int32_t ring) {
    if (position < 0.0) position += ring;
    if (!(position >= 0.0 && position < ring)) position = foldIntoRing(position, ring);
    return position;
}

// The next write slot: every sample first advances the slot, then writes there.
inline int32_t nextWriteSlot(int32_t writeIndex, int32_t ring) {
    return writeIndex >= ring - 1 ? 0 : writeIndex + 1;
}

// The input plus the fed-back delayed signal, as the line stores it.
inline float feedbackWrite(float input, double feedback, double delayed) {
    return stored(input + feedback * delayed);
}

// The dry input at unity plus the delayed signal at the Effect gain.
inline double mix(float input, double effect, double delayed) { return input + effect * delayed; }

// A whole-sample read slot behind the write slot, brought into [0, ring). The replacing path
// hands over its read distance already in [0, ring) (a negative delay, which only inverted sweep
// bounds give, is counted one ring further back), so the slot lies in (-ring, ring) and the one
// wrap below 0 is all it needs.
inline int32_t wrapReadSlot(int32_t slot, int32_t ring) { return slot < 0 ? slot + ring : slot; }

// The bits of a float field's value. The paths compare them to tell whether a field still holds
// what it held at the last sample: a comparison of values would miss a change from 0 to -0 and
// see a change in every NaN.
inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace tavrenix
