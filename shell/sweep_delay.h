// The VST effect class: the effect (core/sweep_delay_core.h) behind the VST effect base. Each
// operation the host reaches is a short delegation to the core it holds.
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"
#include "vst/audioeffect.h"

namespace tavrenix {

class SweepDelay : public AudioEffect {
public:
    // What the entry points hand the host: a new instance's record, or null when the host does not
    // answer the version query or memory for the instance cannot be had. No exception and no
    // half-built instance ever reaches the host.
    static AEffect* create(audioMasterCallback audioMaster);

    explicit SweepDelay(audioMasterCallback master);

    // False when the delay line or the bank could not be obtained: such an instance must never
    // reach the host.
    bool isComplete() const { return core.isComplete(); }

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setProgram(int32_t program) override;
    int32_t getProgram() override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    float getVu() override;
    void suspend() override;

private:
    SweepDelayCore core;
};

}  // namespace tavrenix
