// Values in the units the displays show, as the LV2 edition's controls take them.
#include <cmath>
#include <cstdlib>

#include "params/parameters.h"

namespace tavrenix {

namespace {

// The mark whose unit value lies nearest; of two as near, the higher, as rounding half up would.
const ScalePoint& nearestMark(const ScalePoints& marks, float value) {
    const ScalePoint* best = marks.begin();
    for (const ScalePoint& mark : marks) {
        if (std::fabs(mark.unitValue - value) <= std::fabs(best->unitValue - value)) best = &mark;
    }
    return *best;
}

}  // namespace

float normalisedFromUnits(int32_t index, float value) {
    if (index < 0 || index >= kNumParams || std::isnan(value)) return NAN;
    const Parameter& p = kParameters[index];
    const Units& u = p.units;
    float held = value;
    if (held < u.minimum) held = u.minimum;
    if (held > u.maximum) held = u.maximum;
    if (u.unit == nullptr) return nearestMark(p.points, held).value;
    return static_cast<float>((static_cast<double>(held) + u.offset) * u.factor / u.divisor);
}

}  // namespace tavrenix
