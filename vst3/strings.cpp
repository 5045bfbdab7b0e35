#include "vst3/strings.h"

namespace tavrenix {
namespace vst3 {

void copyString(String128 destination, const char* text) { copyString(destination, 128, text); }

void copyString(TChar* destination, std::size_t units, const char* text) {
    if (destination == nullptr || units == 0) return;
    std::size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < units; ++i) {
        destination[i] = static_cast<TChar>(static_cast<unsigned char>(text[i]));
    }
    destination[i] = 0;
}

void copyBytes(char* destination, std::size_t size, const char* text) {
    if (destination == nullptr || size == 0) return;
    std::size_t i = 0;
    for (; text != nullptr && text[i] != '\0' && i + 1 < size; ++i) destination[i] = text[i];
    destination[i] = '\0';
}

bool asciiOf(const TChar* text, char* destination, std::size_t size) {
    if (text == nullptr || destination == nullptr || size == 0) return false;
    // A String128 ends within its 128 units; reading past them could leave the host's buffer.
    for (std::size_t i = 0; i < 128; ++i) {
        if (text[i] == 0) {
            destination[i] = '\0';
            return true;
        }
        if (text[i] > 0x7F || i + 1 >= size) return false;
        destination[i] = static_cast<char>(text[i]);
    }
    return false;
}

}  // namespace vst3
}  // namespace tavrenix
