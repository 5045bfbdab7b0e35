#include "core/sweep_delay_core.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "dsp/delay_line.h"
#include "params/parameters.h"

namespace tavrenix {
namespace {

// The first sweep update runs on the 101st sample, and then on every second one, at the design's
// rate.
constexpr double kFirstSweepCountdown = 100.0;
constexpr double kSamplesPerUpdate = 2.0;

// The sweep's updates at the same moments in seconds as at the design's rate, to the nearest
// sample: as many samples apart as the rate holds in two samples of the design's, the fraction
// carried from one update to the next in 2^-32 samples.
SweepSchedule scheduleAt(double ratio) {
    const double apart = kSamplesPerUpdate * ratio;
    const double whole = std::floor(apart);
    SweepSchedule s;
    s.firstCountdown = static_cast<int32_t>(std::lround(kFirstSweepCountdown * ratio));
    s.countdownAfter = static_cast<int32_t>(whole) - 1;
    s.carryPerUpdate = static_cast<uint32_t>(std::min((apart - whole) * 0x1p32, 0x1p32 - 1.0));
    s.designed = ratio == 1.0;
    return s;
}

}  // namespace

SweepDelayCore::SweepDelayCore(double sampleRate) {
    // A rate no instance plays at (the adapters refuse it first) runs as designed.
    const double ratio = playsAt(sampleRate) ? sampleRate / kDesignRate : 1.0;
    samplesPerPosition = kSamplesPerPosition * ratio;
    sweepReach = ratio > 1.0 ? static_cast<float>(kSweepReach / ratio) : kSweepReach;
    schedule = scheduleAt(ratio);
    ramps.length = rampSamplesAt(kDesignRate * ratio);
    ramps.perSample = 1.0 / ramps.length;

    delayBuffer = new (std::nothrow) float[kDelayBufferSize];
    programs = new (std::nothrow) SweepDelayProgram[static_cast<std::size_t>(kNumPrograms)];

    // What the fields hold until program 0 is applied: each parameter's program value, in the
    // field its row names. The first Delay step of that program reads rangeSpan and divides by
    // fSweepTime, so these two do matter, briefly; the program's own SweepTime and Range then
    // replace what they gave.
    vuPeak.set(0.0f);
    sweepMode.set(kSweepSin);
    for (const Parameter& p : kParameters) {
        if (Relaxed<float>* start = fieldFor(p.startField)) start->set(p.programValue);
    }
    // CosTable is already filled: the library did that once when it was loaded.

    if (programs != nullptr) {
        setProgram(0);
    }

    motion.sweepCountdown = schedule.firstCountdown;
    // The first Triangle ramp climbs at its own rate. (A step of a whole delay position here
    // would throw a fresh instance switched from Sin to Triangle 333 samples beyond its range,
    // and it would need well over a minute to walk back.)
    motion.triangleStep = triangleRate.get();

    if (delayBuffer != nullptr) {
        suspend();
    }
}

SweepDelayCore::~SweepDelayCore() {
    delete[] delayBuffer;
    delete[] programs;
}

// A line that starts again empty has nothing to ramp from.
void SweepDelayCore::suspend() {
    std::fill_n(delayBuffer, kDelayBufferSize, 0.0f);
    endRamps();
}

float SweepDelayCore::getVu() {
    const float level = vuPeak.get();
    vuPeak.set(0.0f);
    return level;
}

}  // namespace tavrenix
