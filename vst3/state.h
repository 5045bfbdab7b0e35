// The bytes the edition saves in a host's session and reads back (docs/vst3.md): "TVX3", a
// version, the seven normalised values, then the bypass (from version 2) and Sync (from version
// 3), all little-endian whatever the processor, so that a session moves between machines.
#pragma once

#include <cstdint>

#include "params/parameters.h"
#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

// What this build writes. A reader takes version 1 (no bypass: off; Sync Off), version 2 (no
// Sync: Off) and any later version too, as long as it starts as version 3 does: later versions
// only add bytes after Sync.
constexpr uint32_t kStateVersion = 3;

// The host-facing values beyond the seven of the table, by id: the bypass follows them.
constexpr int32_t kBypassIndex = kNumParams;
constexpr int32_t kValueCount = kNumParams + 1;

struct StateValues {
    float values[kNumParams];
    float bypass = 0.0f;  // 0 or 1
    float sync = 0.0f;    // Sync's normalised value, as the host gave it
};

// Writes the state to the host's stream: false where the stream took fewer bytes.
bool writeState(IBStream* stream, const StateValues& state);

// Reads a state: false, with `state` untouched, for a null stream, one that ends early, another
// format's bytes, version 0, or a value that is not a normalised one (NaN, outside 0 to 1),
// the bypass and Sync among them.
// A bypass read is held to 0 or 1, as the processor plays it.
bool readState(IBStream* stream, StateValues& state);

}  // namespace vst3
}  // namespace tavrenix
