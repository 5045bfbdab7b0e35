// The arithmetic floor of the two audio paths with the Sin sweep moving: the least code that
// computes, sample for sample and bit for bit, what the plug-in computes while its Sin sweep moves
// the delay, subnormal values kept out of the line and the outputs as the plug-in keeps them. The
// sweep runs in plain floats and doubles in locals: no field is read afresh, nothing is tested for
// a change. Beside the held floors (floor_kernels.h), these show what the sweep itself must cost.
#pragma once

#include <cstdint>

#include "bench/floor_kernels.h"

namespace tavrenix::floorkernel {

// What the Sin sweep carries from one sample to the next, as a fresh instance holds it once its
// parameter values are set, before any audio has run.
struct SinSweep {
    float low;                // sweepMin
    float high;               // sweepMax
    float rate;               // sineRate: table entries per update
    float table;              // tablePos
    float position;           // sweepPos
    float step = 0.0f;        // sineStep; the first update, low in the table, sets it
    int32_t countdown = 100;  // a fresh instance's first update is on the 101st sample

    // As the plug-in maps Delay, SweepTime and Range values from 0 to 1 and a program applies
    // them, Delay first: the sweep starts at Delay's position, at the table's low end.
    static SinSweep fromValues(float delay, float sweepTime, float range);
    // The Sin rate a SweepTime value gives (its floor included).
    static float rateFor(float sweepTime);
};

// The replacing path with the sweep moving: the plain table shape, whole-sample reads. The
// buffers may be shared as for the held kernels.
void replacingSwept(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                    float* left, float* right, int32_t frames);

// The accumulating path with the sweep moving: the interpolated table shape and reads.
// Neither reads Settings::position: the sweep gives every sample its delay.
void accumulatingSwept(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                       float* left, float* right, int32_t frames);

// The same two with the line four samples at a time in lanes wherever the reads allow it, the
// sweep traced through a stretch of 64 samples before the line runs through it: where no update
// in the stretch turns, worked out ahead of its samples as the plug-in works it out, the table
// positions first and the delay positions two at a time after them; elsewhere one sample at a
// time, as the forms above step it throughout.
void replacingSweptInLanes(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                           float* left, float* right, int32_t frames);
void accumulatingSweptInLanes(Line& line, const Settings& settings, SinSweep& sweep,
                              const float* in, float* left, float* right, int32_t frames);

}  // namespace tavrenix::floorkernel
