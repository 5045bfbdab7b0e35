/*
 * Finds the plug-in the user means, makes instances of it and turns the typed settings into
 * changes on an instance. Locating works from the tool's own folder and the usual VST 3 folders,
 * and yields a path or the user's words unchanged. Settings go through applySettings, which first
 * resolves program, tempo, preset and parameters against the plug-in's description and only then
 * changes anything. What the user can put right by typing something else is thrown as UsageError;
 * a plug-in that fails or does not fit is a ToolError.
 */
#include "tools/render/plugin_setup.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/common/sound_file.h"
#include "tools/render/listing_text.h"

namespace tavrenix::render {

using tavrenix::tools::ToolError;
namespace fs = std::filesystem;

namespace {

// More channels than any file format carries.
constexpr int32_t kMaxChannels = 256;

// Makes names comparable whatever their case and outer blanks: " Dry Wet" becomes "dry wet". Only
// ASCII letters change, so the result does not depend on the locale and the bytes of UTF-8 letters
// stay whole.
std::string folded(const std::string& text) {
    std::string out = trimmed(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// Decides whether a key is a number or a name. Empty text and a sign do not count, so "-1" is
// looked up as a name.
bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// The folder the running tool is in, as the system started it; empty if it cannot tell.
fs::path toolFolder() {
    // The link leads to the program file itself, so a tool started through a symbolic link still
    // finds what lies beside the real one. The error code form reports failure without throwing.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : self.parent_path();
}

bool isVst(const fxhost::Effect& plugin) {
    return plugin.description().format == fxhost::Format::Vst;
}

// A VST 3 parameter is known by its ID, which the plug-in keeps across versions; its index is
// only where the controller lists it.
bool keyedById(const fxhost::Effect& plugin) {
    return plugin.description().format == fxhost::Format::Vst3;
}

// "an LV2 plug-in", "a VST 3 plug-in".
std::string aPlugin(const fxhost::Effect& plugin) {
    const std::string name = fxhost::formatName(plugin.description().format);
    return (name == "LV2" ? "an " : "a ") + name + " plug-in";
}

// What a user may type for each control: its index (a VST 3 parameter's ID), then its symbol
// (LV2) and name.
std::string parameterList(const fxhost::Effect& plugin) {
    std::string names;
    for (const fxhost::Control& c : plugin.description().controls) {
        if (!names.empty()) names += ", ";
        // An LV2 control reads like "0 mix (Mix)", one without a symbol like "0 Mix".
        names += std::to_string(keyedById(plugin) ? c.port : static_cast<uint32_t>(c.index)) + " ";
        names += c.symbol.empty() ? trimmed(c.name) : c.symbol + " (" + trimmed(c.name) + ")";
    }
    return names.empty() ? "none" : names;
}

// Calls within this unnamed namespace reach this function and not the one of the same name in
// listing_text.h, which it hides.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// Turns what stands before the '=' into a control's index, or throws with the list of what would
// have worked. A key of digits alone is taken as an ID or index and never tried as a name; other
// keys are compared with symbols first, then names, without regard to case.
int32_t resolveKey(const fxhost::Effect& plugin, const std::string& key) {
    const auto& controls = plugin.description().controls;
    const char* noun = isVst(plugin) ? " parameters" : " controls";
    if (allDigits(key) && keyedById(plugin)) {
        errno = 0;
        const unsigned long long asked = std::strtoull(key.c_str(), nullptr, 10);
        for (const fxhost::Control& c : controls) {
            // A number too large for the type sets errno, and then no ID may match it.
            if (errno == 0 && c.port == asked) return c.index;
        }
        throw UsageError("parameter ID " + key + " is not one of the plug-in's (" +
                         parameterList(plugin) + ")");
    }
    if (allDigits(key)) {
        errno = 0;
        const unsigned long long asked = std::strtoull(key.c_str(), nullptr, 10);
        // With 8 parameters the last index is 7. Overflow is tested too, and is reported as out of
        // range like any other number that is too large.
        if (errno != 0 || asked >= controls.size()) {
            throw UsageError("parameter index " + key + " is out of range: the plug-in has " +
                             std::to_string(controls.size()) + noun + " (" + parameterList(plugin) +
                             ")");
        }
        return static_cast<int32_t>(asked);
    }
    const std::string wanted = folded(key);
    // A symbol is unique within a plug-in, so it settles the question before any name.
    for (const fxhost::Control& c : controls) {
        // Controls without a symbol are passed over, so that an empty key cannot match one here.
        if (!c.symbol.empty() && folded(c.symbol) == wanted) return c.index;
    }
    // Stays -1 until a name matches. The loop runs on after the first match, because a second
    // control of the same name must be reported and not silently lose to the first.
    int32_t index = -1;
    for (const fxhost::Control& c : controls) {
        if (folded(c.name) != wanted) continue;
        if (index >= 0) {
            const auto& first = controls[static_cast<std::size_t>(index)];
            const bool byId = keyedById(plugin);
            // Names both candidates by the number the user can type instead: the ID for VST 3, the
            // index otherwise.
            throw UsageError("parameter name '" + key + "' is ambiguous: parameters " +
                             std::to_string(byId ? first.port : static_cast<uint32_t>(index)) +
                             " and " +
                             std::to_string(byId ? c.port : static_cast<uint32_t>(c.index)) +
                             " both have it; give the " + (byId ? "ID" : "index"));
        }
        index = c.index;
    }
    if (index < 0) {
        throw UsageError("unknown parameter '" + key +
                         "'; the plug-in has: " + parameterList(plugin));
    }
    return index;
}

// A bound the plug-in leaves unsaid shows as infinite: a maximum of 12 in dB with no minimum gives
// "-inf to 12 dB".
std::string rangeText(const fxhost::Control& c) {
    std::string text = (c.minimum ? number(*c.minimum) : "-inf") + " to " +
                       (c.maximum ? number(*c.maximum) : "inf");
    return c.unit.empty() ? text : text + " " + c.unit;
}

}  // namespace

// Takes spaces and tabs off both ends and leaves those inside. Text of nothing else gives an empty
// string; without the early return the positions below would be npos.
std::string trimmed(const std::string& name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

std::string defaultPluginPath() {
    const fs::path folder = toolFolder();
    if (folder.empty()) return {};
    std::error_code error;
    // The order decides when both exist: the library beside the tool wins over the installed one.
    // For a tool in /usr/bin the second is /usr/lib/vst/tavrenix.so once the ".." is resolved.
    for (const fs::path& candidate :
         {folder / "tavrenix.so", folder / ".." / "lib" / "vst" / "tavrenix.so"}) {
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

// Gives the lib/lv2 folder next to the tool's own if it exists, else nothing, so the result has
// one entry at most.
std::vector<std::string> installedLv2Folders() {
    const fs::path folder = toolFolder();
    if (folder.empty()) return {};
    const fs::path lv2 = (folder / ".." / "lib" / "lv2").lexically_normal();
    std::error_code error;
    if (!fs::is_directory(lv2, error)) return {};
    return {lv2.string()};
}

// The order is the search order: findVst3Bundle takes the first folder that holds the bundle, so
// one in the user's home hides a system-wide one of the same name. The folders are not checked for
// existence here.
std::vector<std::string> vst3Folders() {
    std::vector<std::string> folders;
    // An empty HOME is skipped as well, since it would give a ".vst3" relative to the current
    // folder.
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        folders.push_back((fs::path(home) / ".vst3").string());
    }
    folders.emplace_back("/usr/local/lib/vst3");
    folders.emplace_back("/usr/lib/vst3");
    const fs::path folder = toolFolder();
    if (!folder.empty())
        folders.push_back((folder / ".." / "lib" / "vst3").lexically_normal().string());
    return folders;
}

std::string findVst3Bundle(const std::string& choice) {
    std::error_code error;
    // Only a bare bundle name is searched for. Anything with a slash, be it a path or a URI, is
    // taken as it stands, and so is a name that exists in the current folder.
    if (choice.find('/') != std::string::npos || !fxhost::namesVst3Bundle(choice) ||
        fs::exists(choice, error)) {
        return choice;
    }
    for (const std::string& folder : vst3Folders()) {
        const fs::path candidate = fs::path(folder) / choice;
        if (fs::is_directory(candidate, error)) return candidate.string();
    }
    // Not found: the name goes back as typed, and opening it decides what to report.
    return choice;
}

// Makes one instance and checks its channel counts before anyone renders with it. The result is
// never null: failure to make one throws with the source's own message.
std::unique_ptr<fxhost::Effect> makePlugin(fxhost::PluginSource& source, const std::string& choice,
                                           const fxhost::OpenSettings& settings) {
    std::string error;
    auto plugin = source.make(settings, error);
    if (!plugin) throw ToolError(error);
    // No inputs is allowed, as for a plug-in that only generates sound, but without an output
    // there would be nothing to write. On a throw the instance is released with its pointer.
    if (plugin->numInputs() > kMaxChannels || plugin->numOutputs() < 1 ||
        plugin->numOutputs() > kMaxChannels) {
        throw ToolError("plug-in " + choice + " has " + std::to_string(plugin->numInputs()) +
                        " inputs and " + std::to_string(plugin->numOutputs()) +
                        " outputs; the renderer needs 0 to 256 inputs and 1 to 256 outputs");
    }
    return plugin;
}

// Turns one --param text into an index and a value without touching the plug-in, so that a whole
// list can be checked before the first value is set.
ParameterSetting resolveParameter(const fxhost::Effect& plugin, const std::string& text) {
    // The first '=' divides the text, so a label may hold one but a name may not.
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw UsageError("--param takes NAME=VALUE or INDEX=VALUE, not '" + text + "'");
    }
    const std::string key = trimmed(text.substr(0, equals));
    const std::string valueText = trimmed(text.substr(equals + 1));
    const int32_t index = resolveKey(plugin, key);
    // Relies on a control's index being its position in the description's list; resolveKey does
    // the same.
    const fxhost::Control& control = plugin.description().controls[static_cast<std::size_t>(index)];
    // A VST 3 parameter the plug-in only reports (a meter, a delay it works out itself) would
    // ignore the value or, worse, be confused by it.
    const auto& flags = control.properties;
    if (std::find(flags.begin(), flags.end(), "read-only") != flags.end()) {
        throw UsageError("parameter '" + key +
                         "' is read-only: the plug-in reports it, and takes "
                         "no value for it");
    }

    // Labels come before numbers: if a point labelled "2" has the value 1, then "2" sets 1. A
    // label's value is returned as it is, without the range check below.
    for (const fxhost::ScalePoint& point : control.scalePoints) {
        if (folded(point.label) == folded(valueText)) return {index, point.value};
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(valueText.c_str(), &end);
    // The whole text must be a number: "0.5x" leaves end on the x and is refused. The finite test
    // refuses "nan" and "inf", and also numbers too large for a double, which strtod returns as
    // infinite.
    if (valueText.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
        std::string labels;
        for (const fxhost::ScalePoint& p : control.scalePoints) {
            labels += (labels.empty() ? "" : ", ") + p.label;
        }
        throw UsageError("value '" + valueText + "' for parameter '" + key + "' is not a number" +
                         (labels.empty() ? std::string() : " nor one of its labels: " + labels));
    }
    // Both ends count as inside. The comparison is made on the double as typed, before it becomes
    // a float, so 1.00000001 is refused although it would round to 1. A bound the plug-in leaves
    // unsaid is not tested.
    if (plugin.description().normalised) {
        if (value < 0.0 || value > 1.0) {
            throw UsageError("value " + valueText + " for parameter '" + key +
                             "' is outside 0 to 1 (parameters are normalised)");
        }
    } else if ((control.minimum && value < static_cast<double>(*control.minimum)) ||
               (control.maximum && value > static_cast<double>(*control.maximum))) {
        throw UsageError("value " + valueText + " for parameter '" + key +
                         "' is outside its range, " + rangeText(control));
    }
    return {index, static_cast<float>(value)};
}

// Finds a preset by its exact label, case included, and tries URIs only if no label matches.
// Nothing is applied here.
fxhost::Preset resolvePreset(const fxhost::Effect& plugin, const std::string& name) {
    const fxhost::Description& d = plugin.description();
    if (isVst(plugin)) {
        throw UsageError("--preset is for LV2 plug-ins; " + d.id +
                         " is a VST plug-in, whose stored settings are its programs (--program)");
    }
    const std::vector<fxhost::Preset> presets = plugin.presets();
    std::vector<fxhost::Preset> matches;
    for (const fxhost::Preset& p : presets) {
        if (p.label == name) matches.push_back(p);
    }
    if (matches.empty()) {
        for (const fxhost::Preset& p : presets) {
            if (p.uri == name) return p;
        }
    }
    if (matches.size() == 1) return matches[0];
    // Several presets may share a label, and picking one would be a guess, so the message lists
    // the URIs that tell them apart.
    if (!matches.empty()) {
        std::string uris;
        for (const fxhost::Preset& p : matches) uris += (uris.empty() ? "" : ", ") + p.uri;
        throw UsageError("preset label '" + printable(name) + "' names " +
                         std::to_string(matches.size()) + " presets of " + d.id +
                         "; give one's URI: " + uris);
    }
    // A preset without a label can still be given by its URI.
    std::string known;
    for (const fxhost::Preset& p : presets) {
        known += (known.empty() ? "" : ", ") + printable(p.label.empty() ? p.uri : p.label);
    }
    throw UsageError(
        "unknown preset '" + printable(name) + "' for " + d.id +
        (presets.empty() ? std::string("; it has no presets") : "; its presets: " + known));
}

// Works in two halves: everything given is checked and resolved first, then applied. A mistake in
// the last --param therefore leaves the plug-in as it was, with no program or earlier value
// already set.
void applySettings(fxhost::Effect& plugin, const PluginSettings& given) {
    const fxhost::Description& d = plugin.description();
    const std::optional<int32_t>& program = given.program;
    if (program && !isVst(plugin)) {
        throw UsageError("--program is for VST plug-ins; " + d.id + " is " + aPlugin(plugin) +
                         " without programs (set its " +
                         (keyedById(plugin) ? "parameters with --param)"
                                            : "controls with --param, or restore one of its "
                                              "presets with --preset)"));
    }
    // With 8 programs, 0 to 7 pass; with none, every number is refused.
    if (program && (*program < 0 || *program >= d.programs)) {
        throw UsageError("program " + std::to_string(*program) + " is out of range: " +
                         (d.programs == 0
                              ? std::string("the plug-in has no programs")
                              : "the plug-in has programs 0 to " + std::to_string(d.programs - 1)));
    }
    if (given.tempo && !d.followsTempo) {
        throw UsageError(
            "--tempo is for VST 3 effects and LV2 plug-ins that follow the host's "
            "tempo; " +
            d.id +
            (isVst(plugin) ? " is a VST plug-in" : " has no atom input that takes time:Position"));
    }
    // Resolved here but applied further down, after the parameters have been checked as well.
    std::optional<fxhost::Preset> preset;
    if (given.preset) preset = resolvePreset(plugin, *given.preset);
    std::vector<ParameterSetting> settings;
    settings.reserve(given.parameters.size());
    for (const std::string& text : given.parameters) {
        settings.push_back(resolveParameter(plugin, text));
    }

    // A program or preset sets many controls at once, so it has to come before the single values,
    // which would otherwise be overwritten. The two cannot both get this far: a program needs a
    // VST plug-in, and resolvePreset refuses one.
    if (program) plugin.selectProgram(*program);
    std::string error;
    if (preset && !plugin.applyPreset(preset->uri, error)) throw ToolError(error);
    // Applied in the order typed, so when a parameter is given twice the later value stands.
    for (const ParameterSetting& s : settings) plugin.setControl(s.index, s.value);
    // A time:Position carries the tempo as a float: every plug-in is given that same number, so
    // that the two editions of one effect follow the same tempo to the bit.
    if (given.tempo) plugin.setTempo(static_cast<float>(*given.tempo));
}

}  // namespace tavrenix::render
