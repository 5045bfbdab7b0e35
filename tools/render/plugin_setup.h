// Loading a plug-in for the renderer and putting it in the state the command line asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/effect.h"

namespace tavrenix_render {

// The plug-in the tool uses without --plugin: tavrenix.so in the tool's own folder (the build
// puts both in one), else in ../lib/vst beside it (an installed tool); empty if neither is there.
std::string defaultPluginPath();

// Opens what --plugin names (a VST library, an LV2 URI or bundle folder; see fxhost::openEffect)
// for the given rate and block size, keeping the tool's own floating-point modes. Throws
// ToolError with the reason, or if its channel counts are more than the renderer serves.
std::unique_ptr<fxhost::Effect> loadPlugin(const std::string& choice,
                                           const fxhost::OpenSettings& settings);

// One --param: NAME=VALUE or INDEX=VALUE.
struct ParameterSetting {
    int32_t index;
    float value;
};

// Resolves a --param text against the plug-in's controls. A key of digits is an index among
// them; otherwise it is compared with each control's symbol and then its name, without
// surrounding spaces and without regard to case. A VST value is a normalised number from 0 to
// 1; an LV2 value is in the port's own units within its range, or one of its scale-point
// labels. Throws ToolError naming what is wrong.
ParameterSetting resolveParameter(const fxhost::Effect& plugin, const std::string& text);

// Checks every setting before anything is sent, then selects the program (if any) and sends the
// parameters in the order given, so that a later one wins over an earlier one and over the
// program. Throws ToolError for a program out of range (or any with an LV2 plug-in) or a bad
// --param.
void applySettings(fxhost::Effect& plugin, std::optional<int32_t> program,
                   const std::vector<std::string>& parameters);

// name without the spaces around it.
std::string trimmed(const std::string& name);

}  // namespace tavrenix_render
