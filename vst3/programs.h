// The factory presets (params/presets.h) as the host's program list: one program-change
// parameter whose steps are the presets, in their order, and the normalised values each sets.
#pragma once

#include <cstdint>
#include <iterator>

#include "params/presets.h"
#include "vst3/state.h"
#include "vst3/steps.h"

namespace tavrenix {
namespace vst3 {

// The program-change parameter's id, after the bypass; the program is no part of the state, since
// the seven values it sets are.
constexpr int32_t kProgramIndex = kValueCount;
constexpr int32_t kProgramCount = static_cast<int32_t>(std::size(kFactoryPresets));

// The preset a normalised value selects, as a host steps a list: 0 to count - 1 evenly, so that
// preset p is p / (count - 1).
inline int32_t programFor(double normalised) { return stepOf(normalised, kProgramCount); }

inline double normalisedOfProgram(int32_t program) {
    return normalisedOfStep(program, kProgramCount);
}

// The normalised value preset `program` gives parameter `index`, from its value in the unit, as
// the LV2 edition's controls turn it.
inline float programValue(int32_t program, int32_t index) {
    return normalisedFromUnits(index,
                               kFactoryPresets[program].values[static_cast<std::size_t>(index)]);
}

}  // namespace vst3
}  // namespace tavrenix
