// What the bench's small test effects share: a record with one input and one output, both audio
// calls going to the given function, and no parameters. Each effect holds no state, so every
// instance can share its one record.
#pragma once

#include "vst/aeffect.h"

using namespace tavrenix;

namespace tavrenix::testeffect {

inline intptr_t dispatch(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == effClose ? 1 : 0;
}
inline void setParameter(AEffect*, int32_t, float) {}
inline float getParameter(AEffect*, int32_t) { return 0.0f; }

inline AEffect oneChannelRecord(AEffectProcessProc process) {
    AEffect e{};
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = process;
    e.processReplacing = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numInputs = 1;
    e.numOutputs = 1;
    e.flags = effFlagsCanReplacing;
    return e;
}

}  // namespace tavrenix::testeffect

// The entry point, handing every host the one record.
#define TESTEFFECT_ENTRY(record)                                              \
    extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain( \
        audioMasterCallback) {                                                \
        return &(record);                                                     \
    }
