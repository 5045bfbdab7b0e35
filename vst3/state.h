// The bytes the edition saves in a host's session and reads back (docs/vst3.md): "TVX3", a
// version, then the seven normalised values, all little-endian whatever the processor, so that a
// session moves between machines.
#pragma once

#include <cstdint>

#include "params/parameters.h"
#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

// What this build writes. A reader takes any later version too, as long as it starts with the
// seven values: later versions only add bytes after them.
constexpr uint32_t kStateVersion = 1;

struct StateValues {
    float values[kNumParams];
};

// Writes the state to the host's stream: false where the stream took fewer bytes.
bool writeState(IBStream* stream, const StateValues& state);

// Reads a state: false, with `state` untouched, for a null stream, one that ends early, another
// format's bytes, version 0, or a value that is not a normalised one (NaN, outside 0 to 1).
bool readState(IBStream* stream, StateValues& state);

}  // namespace vst3
}  // namespace tavrenix
