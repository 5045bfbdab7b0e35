#include "core/sweep_delay_core.h"

#include <algorithm>
#include <new>

#include "dsp/delay_line.h"
#include "params/parameters.h"

namespace {

// The first sweep update runs on the 101st sample.
constexpr int32_t kFirstSweepCountdown = 100;

}  // namespace

SweepDelayCore::SweepDelayCore() {
    delayBuffer = new (std::nothrow) float[kDelayBufferSize];
    programs = new (std::nothrow) SweepDelayProgram[static_cast<std::size_t>(kNumPrograms)];

    // What the fields hold until program 0 is applied: each parameter's program value, in the
    // field its row names. The first Delay step of that program reads rangeSpan and divides by
    // fSweepTime, so these two do matter, briefly; the program's own SweepTime and Range then
    // replace what they gave.
    vuPeak.set(0.0f);
    sweepMode.set(kSweepSin);
    for (const Parameter& p : kParameters) (this->*p.startField).set(p.programValue);
    // CosTable is already filled: the library did that once when it was loaded.

    if (programs != nullptr) {
        setProgram(0);
    }

    motion.sweepCountdown = kFirstSweepCountdown;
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

void SweepDelayCore::suspend() { std::fill_n(delayBuffer, kDelayBufferSize, 0.0f); }

float SweepDelayCore::getVu() {
    const float level = vuPeak.get();
    vuPeak.set(0.0f);
    return level;
}
