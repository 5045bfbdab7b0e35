#include "tools/render/plugin_setup.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "tools/common/sound_file.h"

namespace tavrenix_render {

using tavrenix_tools::ToolError;
namespace fs = std::filesystem;

namespace {

// More channels than any file format or host bus would carry: a record claiming them is damaged.
constexpr int32_t kMaxChannels = 256;

std::string folded(const std::string& text) {
    std::string out = trimmed(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool allDigits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

std::string parameterList(const vsthost::PluginInstance& plugin) {
    std::string names;
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        if (!names.empty()) names += ", ";
        names += std::to_string(i) + " " + trimmed(plugin.parameterName(i));
    }
    return names.empty() ? "none" : names;
}

}  // namespace

std::string trimmed(const std::string& name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const auto last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

std::string defaultPluginPath() {
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error) return {};
    const fs::path folder = self.parent_path();
    for (const fs::path& candidate :
         {folder / "tavrenix.so", folder / ".." / "lib" / "vst" / "tavrenix.so"}) {
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

std::unique_ptr<vsthost::PluginInstance> loadPlugin(const std::string& path) {
    std::error_code fsError;
    if (!fs::exists(path, fsError)) throw ToolError("plug-in " + path + " does not exist");
    if (fs::is_directory(path, fsError)) throw ToolError("plug-in " + path + " is a folder");
    std::string error;
    // The render runs with the modes the tool started with, whatever the plug-in's loading does.
    const vsthost::FloatingPointModesKept modes;
    // A bare file name would make the loader search the library path instead of this folder.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    auto library = vsthost::PluginLibrary::open(where, error);
    if (!library) throw ToolError(error);
    auto plugin = vsthost::PluginInstance::create(library, error);
    if (!plugin) throw ToolError(error);
    if (plugin->numInputs() < 0 || plugin->numInputs() > kMaxChannels ||
        plugin->numOutputs() < 1 || plugin->numOutputs() > kMaxChannels) {
        throw ToolError("plug-in " + path + " declares " + std::to_string(plugin->numInputs()) +
                        " inputs and " + std::to_string(plugin->numOutputs()) +
                        " outputs; the renderer needs 0 to 256 inputs and 1 to 256 outputs");
    }
    if (plugin->numParams() < 0 || plugin->numPrograms() < 0) {
        throw ToolError("plug-in " + path + " declares a negative number of parameters or programs");
    }
    plugin->open();
    return plugin;
}

ParameterSetting resolveParameter(const vsthost::PluginInstance& plugin, const std::string& text) {
    const auto equals = text.find('=');
    if (equals == std::string::npos) {
        throw ToolError("--param takes NAME=VALUE or INDEX=VALUE, not '" + text + "'");
    }
    const std::string key = trimmed(text.substr(0, equals));
    const std::string valueText = trimmed(text.substr(equals + 1));

    int32_t index = -1;
    if (allDigits(key)) {
        errno = 0;
        const unsigned long long asked = std::strtoull(key.c_str(), nullptr, 10);
        if (errno != 0 || asked >= static_cast<unsigned long long>(plugin.numParams())) {
            throw ToolError("parameter index " + key + " is out of range: the plug-in has " +
                            std::to_string(plugin.numParams()) + " parameters (" +
                            parameterList(plugin) + ")");
        }
        index = static_cast<int32_t>(asked);
    } else {
        const std::string wanted = folded(key);
        for (int32_t i = 0; i < plugin.numParams(); ++i) {
            if (folded(plugin.parameterName(i)) != wanted) continue;
            if (index >= 0) {
                throw ToolError("parameter name '" + key + "' is ambiguous: parameters " +
                                std::to_string(index) + " and " + std::to_string(i) +
                                " both have it; give the index");
            }
            index = i;
        }
        if (index < 0) {
            throw ToolError("unknown parameter '" + key + "'; the plug-in has: " +
                            parameterList(plugin));
        }
    }

    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(valueText.c_str(), &end);
    if (valueText.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
        throw ToolError("value '" + valueText + "' for parameter '" + key + "' is not a number");
    }
    if (value < 0.0 || value > 1.0) {
        throw ToolError("value " + valueText + " for parameter '" + key +
                        "' is outside 0 to 1 (parameters are normalised)");
    }
    return {index, static_cast<float>(value)};
}

void applySettings(const vsthost::PluginInstance& plugin, std::optional<int32_t> program,
                   const std::vector<std::string>& parameters) {
    if (program && (*program < 0 || *program >= plugin.numPrograms())) {
        const int32_t count = plugin.numPrograms();
        throw ToolError("program " + std::to_string(*program) + " is out of range: " +
                        (count == 0 ? std::string("the plug-in has no programs")
                                    : "the plug-in has programs 0 to " + std::to_string(count - 1)));
    }
    std::vector<ParameterSetting> settings;
    settings.reserve(parameters.size());
    for (const std::string& text : parameters) settings.push_back(resolveParameter(plugin, text));

    if (program) plugin.setProgram(*program);
    for (const ParameterSetting& s : settings) plugin.setParameter(s.index, s.value);
}

}  // namespace tavrenix_render
