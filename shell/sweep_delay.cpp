#include "shell/sweep_delay.h"

#include <new>

#include "dsp/floating_point.h"
#include "params/parameters.h"

namespace tavrenix {

namespace {

constexpr int32_t kUniqueId = fourCharCode('T', 'V', 'R', 'X');

// The core writes no text longer than a VST host's buffer holds.
static_assert(kTextSize <= kTextCapacity, "a text would overrun the host's buffer");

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

// The core has obtained its memory, applied program 0 and cleared its line by now; what is left
// is what the host reads from the record.
SweepDelay::SweepDelay(audioMasterCallback master) : AudioEffect(master, kNumPrograms, kNumParams) {
    canProcessReplacing(true);
    setNumInputs(1);
    setNumOutputs(2);
    hasVu(true);
    setUniqueID(kUniqueId);
}

void SweepDelay::setParameter(int32_t index, float value) { core.setParameter(index, value); }

float SweepDelay::getParameter(int32_t index) { return core.getParameter(index); }

void SweepDelay::process(float** inputs, float** outputs, int32_t sampleFrames) {
    core.addPannedMix(inputs[0], outputs[0], outputs[1], sampleFrames);
}

void SweepDelay::processReplacing(float** inputs, float** outputs, int32_t sampleFrames) {
    core.writeWholeSampleMix(inputs[0], outputs[0], outputs[1], sampleFrames);
}

void SweepDelay::setProgram(int32_t program) { core.setProgram(program); }

int32_t SweepDelay::getProgram() { return core.getProgram(); }

void SweepDelay::setProgramName(char* name) { core.setProgramName(name); }

void SweepDelay::getProgramName(char* name) { core.getProgramName(name); }

void SweepDelay::getParameterLabel(int32_t index, char* label) {
    core.getParameterLabel(index, label);
}

void SweepDelay::getParameterDisplay(int32_t index, char* text) {
    core.getParameterDisplay(index, text);
}

void SweepDelay::getParameterName(int32_t index, char* text) { core.getParameterName(index, text); }

float SweepDelay::getVu() { return core.getVu(); }

void SweepDelay::suspend() { core.suspend(); }

}  // namespace tavrenix
