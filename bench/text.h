// Numbers and columns as tavrenix-bench prints them.
#pragma once

#include <cstdio>
#include <string>

using namespace tavrenix;

namespace tavrenix::bench {

// Digits counts the places after the point, so fixed(0.5, 4) gives "0.5000"; text beyond 63
// characters is cut.
inline std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Testing the size first keeps the unsigned subtraction from wrapping; longer text comes back
// whole.
inline std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

inline std::string padRight(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

}  // namespace tavrenix::bench
