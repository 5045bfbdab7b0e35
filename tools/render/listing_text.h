// Small text helpers the listings share.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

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

// Enough digits to tell a control's bounds and defaults apart, few enough to read.
inline std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A value a plug-in may leave unsaid, as "-" then.
inline std::string maybe(const std::optional<float>& value) { return value ? number(*value) : "-"; }

// The parts with `gap` between them, or "none".
inline std::string listed(const std::vector<std::string>& parts, const char* gap) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : gap) + p;
    return out.empty() ? "none" : out;
}

}  // namespace tavrenix::render
