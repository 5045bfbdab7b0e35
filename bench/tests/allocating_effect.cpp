// A stand-in for plug-ins that allocate in their audio call: every block takes a scratch buffer
// from malloc and gives it back. One input, one output, the input copied through the scratch.
// The allocation report must name it, and must find nothing for a plug-in beside it that does not.
#include <cstdlib>
#include <cstring>

#include "vst/aeffect.h"

namespace {

// Where the scratch buffer is published, so that the compiler cannot drop the allocation.
float* volatile gScratch = nullptr;

intptr_t dispatch(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == effClose ? 1 : 0;
}

void copy(AEffect*, float** inputs, float** outputs, int32_t frames) {
    const auto bytes = static_cast<std::size_t>(frames > 0 ? frames : 1) * sizeof(float);
    gScratch = static_cast<float*>(std::malloc(bytes));
    float* scratch = gScratch;
    if (scratch == nullptr) return;
    std::memcpy(scratch, inputs[0], bytes);
    std::memcpy(outputs[0], scratch, bytes);
    std::free(scratch);
}

void setParameter(AEffect*, int32_t, float) {}
float getParameter(AEffect*, int32_t) { return 0.0f; }

AEffect makeRecord() {
    AEffect e{};
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = copy;
    e.processReplacing = copy;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numInputs = 1;
    e.numOutputs = 1;
    e.flags = effFlagsCanReplacing;
    return e;
}

// The effect holds no state, so every instance can share the one record.
AEffect gRecord = makeRecord();

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback) {
    return &gRecord;
}
