#include "vst/audioeffect.h"

#include "dsp/floating_point.h"

namespace tavrenix {

namespace {

// The host reaches the instance only through the record's object field; user, resvd1 and
// resvd2 belong to the host.
AudioEffect* instanceOf(AEffect* effect) { return static_cast<AudioEffect*>(effect->object); }

intptr_t dispatchEntry(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                       float opt) {
    const DesignedFloatingPoint modes;
    AudioEffect* fx = instanceOf(effect);
    if (opcode == effClose) {
        fx->close();
        delete fx;
        return 1;
    }
    return fx->dispatcher(opcode, index, value, ptr, opt);
}

void processEntry(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    const DesignedFloatingPoint modes;
    instanceOf(effect)->process(inputs, outputs, sampleFrames);
}

void processReplacingEntry(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames) {
    const DesignedFloatingPoint modes;
    instanceOf(effect)->processReplacing(inputs, outputs, sampleFrames);
}

void setParameterEntry(AEffect* effect, int32_t index, float value) {
    const DesignedFloatingPoint modes;
    instanceOf(effect)->setParameter(index, value);
}

float getParameterEntry(AEffect* effect, int32_t index) {
    const DesignedFloatingPoint modes;
    return instanceOf(effect)->getParameter(index);
}

// effGetVu hands the level over as an integer: scaled to the 16-bit range, truncated.
constexpr double kVuScale = 32767.0;

}  // namespace

// The host's callback is the effect's to keep where it calls back; this one never does.
AudioEffect::AudioEffect(audioMasterCallback, int32_t programs, int32_t params)
    : numPrograms(programs) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = dispatchEntry;
    cEffect.process = processEntry;
    cEffect.setParameter = setParameterEntry;
    cEffect.getParameter = getParameterEntry;
    cEffect.numPrograms = programs;
    cEffect.numParams = params;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = processReplacingEntry;
}

void AudioEffect::setParameter(int32_t, float) {}
float AudioEffect::getParameter(int32_t) { return 0.0f; }
void AudioEffect::process(float**, float**, int32_t) {}
void AudioEffect::processReplacing(float**, float**, int32_t) {}
void AudioEffect::setProgram(int32_t) {}
void AudioEffect::setProgramName(char*) {}
void AudioEffect::getProgramName(char* name) { *name = '\0'; }
void AudioEffect::getParameterLabel(int32_t, char* label) { *label = '\0'; }
void AudioEffect::getParameterDisplay(int32_t, char* text) { *text = '\0'; }
void AudioEffect::getParameterName(int32_t, char* text) { *text = '\0'; }
float AudioEffect::getVu() { return 0.0f; }
// This effect counts in samples whatever the host's rate, and takes blocks of any length.
void AudioEffect::setSampleRate(float) {}
void AudioEffect::setBlockSize(int32_t) {}

void AudioEffect::hasVu(bool state) { setFlag(effFlagsHasVu, state); }
void AudioEffect::canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }

void AudioEffect::setFlag(int32_t flag, bool state) {
    if (state) {
        cEffect.flags |= flag;
    } else {
        cEffect.flags &= ~flag;
    }
}

intptr_t AudioEffect::dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                 float opt) {
    // Text requests carry the host's buffer in ptr; a host that passes none gets nothing written.
    char* text = static_cast<char*>(ptr);
    switch (opcode) {
        case effSetProgram:
            if (value >= 0 && value < numPrograms) {
                setProgram(static_cast<int32_t>(value));
            }
            return 0;
        case effOpen:
            open();
            return 0;
        case effGetProgram:
            return getProgram();
        case effSetProgramName:
            if (text != nullptr) setProgramName(text);
            return 0;
        case effGetProgramName:
            if (text != nullptr) getProgramName(text);
            return 0;
        case effGetParamLabel:
            if (text != nullptr) getParameterLabel(index, text);
            return 0;
        case effGetParamDisplay:
            if (text != nullptr) getParameterDisplay(index, text);
            return 0;
        case effGetParamName:
            if (text != nullptr) getParameterName(index, text);
            return 0;
        case effGetVu:
            return static_cast<intptr_t>(static_cast<double>(getVu()) * kVuScale);
        case effSetSampleRate:
            setSampleRate(opt);
            return 0;
        case effSetBlockSize:
            setBlockSize(static_cast<int32_t>(value));
            return 0;
        case effMainsChanged:
            if (value == 0) {
                suspend();
            } else {
                resume();
            }
            return 0;
        case effIdentify:
            return kIdentifyAnswer;
        default:
            // The editor requests and everything a later interface version added.
            return 0;
    }
}

}  // namespace tavrenix
