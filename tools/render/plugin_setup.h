// Loading a plug-in for the renderer and putting it in the state the command line asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/vst_host.h"

namespace tavrenix_render {

// The plug-in the tool uses without --plugin: tavrenix.so in the tool's own folder (the build
// puts both in one), else in ../lib/vst beside it (an installed tool); empty if neither is there.
std::string defaultPluginPath();

// Loads the library and creates one instance, opened (effOpen), keeping the tool's own
// floating-point modes across all three (see vsthost::FloatingPointModesKept). Throws ToolError with the
// reason: not loadable, no entry point, null or malformed record, or channel counts no host
// could serve.
std::unique_ptr<vsthost::PluginInstance> loadPlugin(const std::string& path);

// One --param: NAME=VALUE or INDEX=VALUE.
struct ParameterSetting {
    int32_t index;
    float value;
};

// Resolves a --param text against the plug-in's parameters. A NAME is compared with the
// plug-in's names without surrounding spaces and without regard to case; all digits is an index.
// VALUE is a normalised number from 0 to 1. Throws ToolError naming what is wrong.
ParameterSetting resolveParameter(const vsthost::PluginInstance& plugin, const std::string& text);

// Checks every setting before anything is sent, then selects the program (if any) and sends the
// parameters in the order given, so that a later one wins over an earlier one and over the
// program. Throws ToolError for a program out of range or a bad --param.
void applySettings(const vsthost::PluginInstance& plugin, std::optional<int32_t> program,
                   const std::vector<std::string>& parameters);

// name without the spaces around it.
std::string trimmed(const std::string& name);

}  // namespace tavrenix_render
