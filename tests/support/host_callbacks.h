#pragma once

#include <cstdint>

#include "vst/aeffect.h"

using namespace tavrenix;

namespace testhost {

// A host that answers the version query as a VST 2.4 host does, and nothing else.
inline intptr_t versionHost(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// A host that answers the version query with 0: too old to talk to.
inline intptr_t silentHost(AEffect*, int32_t, int32_t, intptr_t, void*, float) { return 0; }

}  // namespace testhost
