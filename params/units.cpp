// Values in the units the displays show, as the LV2 edition's controls take them.
#include <cmath>
#include <cstdlib>
#include <cstring>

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

double unitsFromNormalised(int32_t index, double normalised) {
    if (index < 0 || index >= kNumParams || std::isnan(normalised)) return NAN;
    const Parameter& p = kParameters[index];
    const Units& u = p.units;
    if (u.unit == nullptr) {
        // The mark of the mode the value selects, as the display names it.
        const int32_t mode = sweepModeFor(static_cast<float>(normalised));
        const int32_t last = p.points.count - 1;
        return p.points.points[mode < 0 ? 0 : (mode > last ? last : mode)].unitValue;
    }
    return normalised * u.divisor / u.factor - u.offset;
}

const char* unitText(int32_t index) {
    const Parameter* row = rowFor(index);
    if (row == nullptr || row->units.unit == nullptr) return "";
    // LV2's term for percent is "pc"; every other unit is written as LV2 names it.
    return std::strcmp(row->units.unit, "pc") == 0 ? "%" : row->units.unit;
}

}  // namespace tavrenix
