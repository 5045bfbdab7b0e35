// The conversions that the mapping and the display texts share.
#include <cmath>
#include <limits>

#include "params/parameters.h"

namespace tavrenix {

int32_t truncateToInt(double value) {
    // The limits lie one beyond each end because truncation brings 2147483647.5 back into range.
    // Further out the cast would be undefined.
    constexpr double kBelowRange = static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0;
    constexpr double kAboveRange = static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
    if (std::isnan(value)) return 0;
    if (value <= kBelowRange) return std::numeric_limits<int32_t>::min();
    if (value >= kAboveRange) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

// From 0 to 1 this gives modes 0 to 2: 0.5 makes 1.45, hence 1.
int32_t sweepModeFor(float value) { return truncateToInt(value * 2.9); }

}  // namespace tavrenix
