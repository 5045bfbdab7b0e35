#include "dsp/cos_table.h"

#include <cmath>

#include "dsp/floating_point.h"

namespace tavrenix {

namespace {

constexpr double kAngleStep = 0.0122718;  // radians per entry

CosTableArray buildCosTable() {
    const DesignedFloatingPoint modes;  // whatever the thread that loads the library has set
    CosTableArray table{};
    for (int32_t i = 0; i < kCosTableSize; ++i) {
        table[static_cast<std::size_t>(i)] = cosTableEntry(i);
    }
    return table;
}

}  // namespace

float cosTableEntry(int32_t i) {
    return static_cast<float>((1.0 - std::cos(static_cast<double>(i) * kAngleStep)) * 0.5);
}

// Dynamic initialisation at load time: the loader runs it before the host can reach the entry
// point, so no instance ever sees the table being written.
const CosTableArray CosTable = buildCosTable();

}  // namespace tavrenix
