#pragma once

#include <array>
#include <cstdint>

namespace tavrenix {

// One period of a raised cosine, the shape of the Sin sweep: 0 at entry 0, 1.0 at entry 256,
// back near 0 at entry 511. Shared by every instance; filled once when the library is loaded,
// before any instance can exist, and only read afterwards.
constexpr int32_t kCosTableSize = 512;
using CosTableArray = std::array<float, kCosTableSize>;

extern const CosTableArray CosTable;

// Entry i of the table. The angle step 0.0122718 is slightly less than 2 pi / 512 on purpose:
// the sweep has always been shaped with this table, so its halves are not exact mirror images.
float cosTableEntry(int32_t i);

}  // namespace tavrenix
