// The Sync parameter as the host lists it: after the program, a list of params/sync.h's marks,
// mark m at m / 8, so that its plain value is the mark's number, as the LV2 control's value is.
#pragma once

#include <cstdint>

#include "params/sync.h"
#include "vst3/programs.h"
#include "vst3/steps.h"

namespace tavrenix {
namespace vst3 {

// Sync's id: after the program's, so that the ids before it keep their meaning.
constexpr int32_t kSyncIndex = kProgramIndex + 1;
// Every parameter the controller lists: the seven, the bypass, the program and Sync.
constexpr int32_t kParameterCount = kSyncIndex + 1;

inline int32_t syncMarkOf(double normalised) { return stepOf(normalised, kSyncMarkCount); }

inline double normalisedOfSyncMark(int32_t mark) { return normalisedOfStep(mark, kSyncMarkCount); }

}  // namespace vst3
}  // namespace tavrenix
