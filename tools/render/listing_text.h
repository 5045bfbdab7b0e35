// Small text helpers the listings share.
#pragma once

#include <string>

namespace tavrenix::render {

// A terminal would act on control characters in a plug-in's text; they show as '?'.
inline std::string printable(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F) c = '?';
    }
    return out;
}

inline std::string padded(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace tavrenix::render
