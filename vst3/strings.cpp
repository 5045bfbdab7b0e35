#include "vst3/strings.h"

#include <cstdint>

namespace tavrenix {
namespace vst3 {

namespace {

// The character at text[i] and the bytes it takes, of UTF-8's one- to three-byte forms (every
// text of the effect's lies in the Basic Multilingual Plane); anything else is one byte of '?'.
uint32_t decode(const unsigned char* text, std::size_t& length) {
    const uint32_t lead = text[0];
    length = 1;
    if (lead < 0x80) return lead;
    const bool two = (lead & 0xE0) == 0xC0;
    const bool three = (lead & 0xF0) == 0xE0;
    if (!two && !three) return '?';
    const std::size_t count = two ? 2 : 3;
    uint32_t code = lead & (two ? 0x1Fu : 0x0Fu);
    for (std::size_t k = 1; k < count; ++k) {
        if ((text[k] & 0xC0) != 0x80) return '?';  // a NUL ends a sequence here too
        code = (code << 6) | (text[k] & 0x3Fu);
    }
    length = count;
    return code;
}

}  // namespace

void copyString(String128 destination, const char* text) { copyString(destination, 128, text); }

void copyString(TChar* destination, std::size_t units, const char* text) {
    if (destination == nullptr || units == 0) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    for (std::size_t at = 0; bytes != nullptr && bytes[at] != '\0' && i + 1 < units; ++i) {
        std::size_t length = 1;
        destination[i] = static_cast<TChar>(decode(bytes + at, length));
        at += length;
    }
    destination[i] = 0;
}

void copyBytes(char* destination, std::size_t size, const char* text) {
    if (destination == nullptr || size == 0) return;
    std::size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < size; ++i) destination[i] = text[i];
    destination[i] = '\0';
}

bool utf8Of(const TChar* text, char* destination, std::size_t size) {
    if (text == nullptr || destination == nullptr || size == 0) return false;
    std::size_t out = 0;
    // A String128 ends within its 128 units; reading past them could leave the host's buffer.
    for (std::size_t i = 0; i < 128; ++i) {
        const uint32_t unit = text[i];
        if (unit == 0) {
            destination[out] = '\0';
            return true;
        }
        // Half of a pair stands for a character no text of the effect's has.
        if (unit >= 0xD800 && unit <= 0xDFFF) return false;
        const std::size_t length = unit < 0x80 ? 1 : (unit < 0x800 ? 2 : 3);
        if (out + length >= size) return false;
        if (length == 1) {
            destination[out++] = static_cast<char>(unit);
        } else if (length == 2) {
            destination[out++] = static_cast<char>(0xC0 | (unit >> 6));
            destination[out++] = static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            destination[out++] = static_cast<char>(0xE0 | (unit >> 12));
            destination[out++] = static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            destination[out++] = static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return false;
}

}  // namespace vst3
}  // namespace tavrenix
