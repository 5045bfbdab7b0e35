// The interface's texts are UTF-16 (String128 and the wide class infos); the effect's are UTF-8
// (ASCII but for Spread's degree signs).
#pragma once

#include <cstddef>

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

// Copies a UTF-8 text into 128 UTF-16 units, cut to 127 and always terminated.
void copyString(String128 destination, const char* text);
// The same into `units` units.
void copyString(TChar* destination, std::size_t units, const char* text);
// Copies bytes into a fixed char field, cut where it ends and always terminated.
void copyBytes(char* destination, std::size_t size, const char* text);

// A host's UTF-16 text as UTF-8 into `size` bytes: false for a null text, one that is longer than
// 128 units without ending or than `size` bytes, or one with half of a surrogate pair.
bool utf8Of(const TChar* text, char* destination, std::size_t size);

}  // namespace vst3
}  // namespace tavrenix
