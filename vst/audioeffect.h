// A small stand-in for the VST effect base class: it keeps the AEffect record, turns each host
// call into a virtual operation and answers the dispatcher the way a 1.x effect base does.
#pragma once

#include <cstdint>

#include "vst/aeffect.h"

namespace tavrenix {

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
    virtual ~AudioEffect() = default;

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }

    // The operations a host reaches, in the order of the base's slots.
    virtual void setParameter(int32_t index, float value);
    virtual float getParameter(int32_t index);
    virtual void process(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void processReplacing(float** inputs, float** outputs, int32_t sampleFrames);
    virtual void setProgram(int32_t program);
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int32_t index, char* label);
    virtual void getParameterDisplay(int32_t index, char* text);
    virtual void getParameterName(int32_t index, char* text);
    virtual float getVu();
    virtual void suspend() {}
    virtual void resume() {}
    virtual void open() {}
    virtual void close() {}
    // The effect keeps its own program number: the base has none.
    virtual int32_t getProgram() { return 0; }
    virtual void setSampleRate(float sampleRate);
    virtual void setBlockSize(int32_t blockSize);

    intptr_t dispatcher(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

protected:
    void setNumInputs(int32_t inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(int32_t outputs) { cEffect.numOutputs = outputs; }
    void setUniqueID(int32_t id) { cEffect.uniqueID = id; }
    void hasVu(bool state);
    void canProcessReplacing(bool state);
    void setFlag(int32_t flag, bool state);

    int32_t numPrograms;  // effSetProgram selects only these

private:
    AEffect cEffect{};
};

}  // namespace tavrenix
