// What the command-line tools (tavrenix-render, tavrenix-bench) share about their command lines:
// the exit statuses, the numbers their options take, and a command line CLI11 could not read told
// in one line.
#pragma once

#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavrenix::tools {

// A script can tell a mistake in its own command line from a file or a plug-in that failed: 2 for
// anything wrong in the command line (an unknown option, a number that is none or lies outside its
// range, a parameter, program or preset the plug-in does not have), 1 for a failure while running
// (an input that cannot be read, a plug-in that does not load, a write that fails).
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

namespace command_line_detail {

inline std::string shown(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

inline CLI::Validator whole(long long low, long long high, const std::string& range,
                            const std::string& description) {
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            char* end = nullptr;
            errno = 0;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            const bool whole = !text.empty() &&
                               !std::isspace(static_cast<unsigned char>(text[0])) && *end == '\0' &&
                               errno == 0;
            if (whole && value >= low && value <= high) return {};
            return "must be a whole number" + range + ", not " + text;
        },
        description);
}

}  // namespace command_line_detail

// A whole number from low to high, for an option's check(). CLI11's own range check calls "abc"
// a value out of range; this one says what was typed and what was wanted:
// "--block-size: must be a whole number from 1 to 1048576, not abc".
inline CLI::Validator wholeNumber(long long low, long long high) {
    const std::string from = std::to_string(low);
    const std::string to = std::to_string(high);
    return command_line_detail::whole(low, high, " from " + from + " to " + to,
                                      "INT in [" + from + " - " + to + "]");
}

// Any whole number an int32_t holds, for an option whose range only the plug-in knows (a program).
inline CLI::Validator wholeNumber() {
    return command_line_detail::whole(INT32_MIN, INT32_MAX, "", "");
}

// A finite number from low to high (unit, if any, after the range in the message).
inline CLI::Validator number(double low, double high, const std::string& unit = "") {
    using command_line_detail::shown;
    const std::string range = shown(low) + " to " + shown(high) + (unit.empty() ? "" : " " + unit);
    return CLI::Validator(
        [low, high, range](std::string& text) -> std::string {
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            const bool numeric = !text.empty() &&
                                 !std::isspace(static_cast<unsigned char>(text[0])) &&
                                 *end == '\0' && std::isfinite(value);
            if (numeric && value >= low && value <= high) return {};
            return "must be a number from " + range + ", not " + text;
        },
        "FLOAT in [" + shown(low) + " - " + shown(high) + "]");
}

// The one line for a command line that CLI11 could not read. An unknown option is named first and
// as typed ("unknown option --gain"): the words after it are then taken for something else (the
// value of --gain for an input file, say), so that whatever else went wrong may follow from it.
// CLI11's own text lists every unexpected word from the last to the first.
inline std::string parseErrorLine(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<std::string> extra = app.remaining();
    for (const std::string& word : extra) {
        const bool negativeNumber =
            word.size() > 1 &&
            (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
        if (word.size() > 1 && word[0] == '-' && !negativeNumber) {
            return "unknown option " + word.substr(0, word.find('='));
        }
    }
    if (!extra.empty() && dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        return "unexpected argument " + extra.front();
    }
    return error.what();
}

}  // namespace tavrenix::tools
