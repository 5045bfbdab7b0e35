#include "shell/sweep_delay.h"

#include <algorithm>
#include <new>

#include "vst/floating_point.h"

namespace {

constexpr int32_t kUniqueId = fourCharCode('T', 'V', 'R', 'X');

// Starting values of the parameter fields before program 0 is applied. The first Delay step of
// that program reads rangeSpan and divides by fSweepTime, so these two do matter, briefly; the
// program's own SweepTime and Range then replace what they gave.
constexpr float kStartSweep = 0.9f;
constexpr float kStartRangeSpan = 0.2f;
constexpr float kStartDelay = 0.1f;
constexpr float kStartFeedback = 0.25f;
constexpr float kStartEffect = 0.5f;
constexpr float kStartPan = 0.5f;
constexpr float kStartSweepTime = 0.2f;

// The first sweep update runs on the 101st sample.
constexpr int32_t kFirstSweepCountdown = 100;

}  // namespace

AEffect* SweepDelay::create(audioMasterCallback audioMaster) {
    const DesignedFloatingPoint modes;  // program 0's settings are worked out here
    if (audioMaster == nullptr) {
        return nullptr;
    }
    // A host that does not answer the version query is not one we can talk to.
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) {
        return nullptr;
    }
    auto* effect = new (std::nothrow) SweepDelay(audioMaster);
    if (effect == nullptr) {
        return nullptr;
    }
    if (!effect->isComplete()) {
        delete effect;
        return nullptr;
    }
    return effect->getAeffect();
}

SweepDelay::SweepDelay(audioMasterCallback master) : AudioEffect(master, kNumPrograms, kNumParams) {
    canProcessReplacing(true);
    delayBuffer = new (std::nothrow) float[kDelayBufferSize];
    programs = new (std::nothrow) SweepDelayProgram[static_cast<std::size_t>(numPrograms)];

    vuPeak.set(0.0f);
    fSweep.set(kStartSweep);
    sweepMode.set(kSweepSin);
    rangeSpan.set(kStartRangeSpan);
    fDelay.set(kStartDelay);
    fFeedback.set(kStartFeedback);
    fEffect.set(kStartEffect);
    fPan.set(kStartPan);
    fSweepTime.set(kStartSweepTime);
    // CosTable is already filled: the library did that once when it was loaded.

    if (programs != nullptr) {
        setProgram(0);
    }

    setNumInputs(1);
    setNumOutputs(2);
    hasVu(true);
    setUniqueID(kUniqueId);

    motion.sweepCountdown = kFirstSweepCountdown;
    // The first Triangle ramp climbs at its own rate. (A step of a whole delay position here
    // would throw a fresh instance switched from Sin to Triangle 333 samples beyond its range,
    // and it would need well over a minute to walk back.)
    motion.triangleStep = triangleRate.get();

    if (delayBuffer != nullptr) {
        suspend();
    }
}

SweepDelay::~SweepDelay() {
    delete[] delayBuffer;
    delete[] programs;
}

void SweepDelay::suspend() { std::fill_n(delayBuffer, kDelayBufferSize, 0.0f); }

float SweepDelay::getVu() {
    const float level = vuPeak.get();
    vuPeak.set(0.0f);
    return level;
}
