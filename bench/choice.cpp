/*
 * Turns a plug-in argument into a PluginChoice, matches its named values to the opened plug-in's
 * controls and writes the settings back as text. parsePluginChoice works from the text and the
 * file system alone, so it can check a VST value's range but leaves named controls to
 * resolveControls, which needs the plug-in's description. The format is settled from the path
 * before the values are read, because it decides how keys are parsed and which list they go to.
 * Both steps stop at the first fault and describe it in error.
 */
#include "bench/choice.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "host/effect.h"

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Six digits at most, so the largest index is 999999 and std::stol cannot overflow. Signs, spaces
// and empty text are refused, and index is then left as it was.
bool parseIndex(const std::string& text, int32_t& index) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    index = static_cast<int32_t>(std::stol(text));
    return true;
}

// An LV2 symbol: a letter or '_', then letters, digits or '_'.
bool isSymbol(const std::string& text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9')) return false;
    for (char c : text) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok) return false;
    }
    return true;
}

// The whole text must be one finite number: strtof stops at the x of 0.5x, so end falls short, and
// nan, inf or an overflowing 1e99 fail isfinite. value changes only on success.
bool parseValue(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

// Six significant digits hide the float's rounding: 0.99f prints as 0.99, not 0.9900000095.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

fxhost::Format formatOf(const std::string& path) {
    if (namesVst3(path)) return fxhost::Format::Vst3;
    return namesLv2(path) ? fxhost::Format::Lv2 : fxhost::Format::Vst;
}

// Blank text has no first character to find, and substr would throw on npos, hence the test. Only
// ASCII letters are lowered; spaces inside the text stay.
std::string folded(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    std::string out = first == std::string::npos ? "" : text.substr(first, last - first + 1);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// A VST 3 parameter by its title, as the renderer takes it, or by its ID.
bool namesParameter(const fxhost::Control& control, const std::string& key) {
    // A key of one to six digits is compared as an ID alone, so a title made only of such digits
    // has to be given by its ID.
    int32_t id = 0;
    if (parseIndex(key, id)) return control.port == static_cast<uint32_t>(id);
    return folded(control.name) == folded(key);
}

}  // namespace

bool namesLv2(const std::string& text) {
    return !isFile(text) && !namesVst3(text) && (isFolder(text) || fxhost::looksLikeUri(text));
}

bool namesVst3(const std::string& text) { return isFolder(text) && fxhost::namesVst3Bundle(text); }

bool parsePluginChoice(const std::string& text, PluginChoice& choice, std::string& error) {
    choice = PluginChoice{};
    // The last '@' splits the text, so the path may hold others: a@b@2=0.5 gives the path a@b and
    // the list 2=0.5.
    const std::size_t at = text.find_last_of('@');
    if (at == std::string::npos || isFile(text)) {
        choice.path = text;
        if (choice.path.empty()) {
            error = "empty plug-in path";
            return false;
        }
        choice.format = formatOf(text);
        return true;
    }
    choice.path = text.substr(0, at);
    if (choice.path.empty()) {
        error = "plug-in argument '" + text + "' has no path before '@'";
        return false;
    }
    choice.format = formatOf(choice.path);
    const char* form = choice.vst3()  ? "TITLE=VALUE or ID=VALUE (a VST 3 parameter and a finite "
                                        "value in its units)"
                       : choice.lv2() ? "symbol=VALUE (an LV2 control's symbol and a finite value)"
                                      : "INDEX=VALUE (a parameter number and a value from 0 to 1)";
    std::stringstream list(text.substr(at + 1));
    std::string item;
    bool any = false;
    // A comma at the very end adds no item, but an empty item between two commas is read and
    // refused.
    while (std::getline(list, item, ',')) {
        const std::size_t eq = item.find('=');
        const std::string key = eq == std::string::npos ? item : item.substr(0, eq);
        float value = 0.0f;
        int32_t index = 0;
        const bool keyOk = choice.vst3()  ? !key.empty()
                           : choice.lv2() ? isSymbol(key)
                                          : parseIndex(key, index);
        std::string valueText = eq == std::string::npos ? "" : item.substr(eq + 1);
        // For name=0.2/0.8, otherBlocks takes 0.8 and valueText is cut to 0.2 for the parse below.
        // A bad second number empties valueText instead, so the same parse refuses the whole item;
        // the min keeps resize from growing the emptied string again. A VST value keeps its slash
        // and fails there too.
        const std::size_t slash = choice.named() ? valueText.find('/') : std::string::npos;
        if (slash != std::string::npos) {
            float other = 0.0f;
            if (!parseValue(valueText.substr(slash + 1), other)) valueText.clear();
            choice.otherBlocks.emplace_back(key, other);
            valueText.resize(std::min(slash, valueText.size()));
        }
        if (eq == std::string::npos || !keyOk || !parseValue(valueText, value)) {
            error = "plug-in argument '" + text + "': '" + item + "' is not " + form;
            return false;
        }
        if (!choice.named() && !(value >= 0.0f && value <= 1.0f)) {
            error = "plug-in argument '" + text + "': " + item +
                    " is outside 0 to 1 (a VST effect's values are normalised)";
            return false;
        }
        if (choice.named()) {
            choice.controls.emplace_back(key, value);
        } else {
            choice.parameters.emplace_back(index, value);
        }
        any = true;
    }
    if (!any) {
        error = "plug-in argument '" + text + "' has no " +
                (choice.vst3()  ? "TITLE=VALUE"
                 : choice.lv2() ? "symbol=VALUE"
                                : "INDEX=VALUE") +
                " after '@'";
        return false;
    }
    return true;
}

bool resolveControls(const PluginChoice& choice, const fxhost::Description& description,
                     std::vector<std::pair<int32_t, float>>& resolved, std::string& error) {
    resolved.clear();
    for (const auto& [symbol, value] : choice.controls) {
        const fxhost::Control* found = nullptr;
        // The loop runs on after a match, so the last of several equal names wins.
        for (const fxhost::Control& control : description.controls) {
            if (choice.vst3() ? namesParameter(control, symbol) : control.symbol == symbol) {
                found = &control;
            }
        }
        if (found == nullptr) {
            std::string known;
            for (const fxhost::Control& control : description.controls) {
                known +=
                    (known.empty() ? "" : ", ") + (choice.vst3() ? control.name : control.symbol);
            }
            error = "plug-in " + choice.path + " has no control '" + symbol + "'" +
                    (known.empty() ? "" : " (its controls: " + known + ")");
            return false;
        }
        // A bound the plug-in does not give is not checked, and a value equal to a bound passes.
        const bool low = found->minimum && value < *found->minimum;
        const bool high = found->maximum && value > *found->maximum;
        if (low || high) {
            error = "plug-in " + choice.path + ": " + symbol + "=" + number(value) +
                    " is outside the control's range " +
                    (found->minimum ? number(*found->minimum) : std::string("-inf")) + " to " +
                    (found->maximum ? number(*found->maximum) : std::string("inf"));
            return false;
        }
        resolved.emplace_back(found->index, value);
    }
    return true;
}

// A parsed choice fills only one of the two lists, so the loops do not mix kinds. A moving control
// shows both values, as in feedback=0.2/0.8.
std::string choiceText(const PluginChoice& choice) {
    std::string text;
    for (const auto& [index, value] : choice.parameters) {
        text += (text.empty() ? "" : ",") + std::to_string(index) + "=" + number(value);
    }
    for (const auto& [symbol, value] : choice.controls) {
        text += (text.empty() ? "" : ",") + symbol + "=" + number(value);
        for (const auto& [moving, other] : choice.otherBlocks) {
            if (moving == symbol) text += "/" + number(other);
        }
    }
    return text.empty() ? "defaults" : text;
}

}  // namespace tavrenix::bench
