// The arithmetic of a list parameter of named steps, as hosts step one: `count` steps spread
// evenly over 0 to 1, step s at s / (count - 1), a normalised value selecting the step whose
// share of the range it falls in.
#pragma once

#include <cmath>
#include <cstdint>

namespace tavrenix {
namespace vst3 {

// The step a normalised value selects: 0 to count - 1, a NaN the first.
inline int32_t stepOf(double normalised, int32_t count) {
    if (!(normalised > 0.0)) return 0;
    const double step = normalised * count;
    return step >= count - 1 ? count - 1 : static_cast<int32_t>(step);
}

constexpr double normalisedOfStep(int32_t step, int32_t count) {
    return static_cast<double>(step) / (count - 1);
}

// A plain value (a step's number, perhaps between two) as the nearest step's normalised value.
inline double normalisedOfPlainStep(double plain, int32_t count) {
    const double last = count - 1;
    if (!(plain > 0.0)) return 0.0;
    return plain >= last ? 1.0 : std::floor(plain + 0.5) / last;
}

}  // namespace vst3
}  // namespace tavrenix
