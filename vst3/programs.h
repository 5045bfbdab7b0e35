// The factory presets as the host's program list: one program-change parameter whose steps are
// the class's presets, in their order (vst3/effect_class.h says which presets and what each sets).
#pragma once

#include <cstdint>

#include "vst3/state.h"

namespace tavrenix {
namespace vst3 {

// The program-change parameter's id, after the bypass; the program is no part of the state, since
// the seven values it sets are.
constexpr int32_t kProgramIndex = kValueCount;

}  // namespace vst3
}  // namespace tavrenix
