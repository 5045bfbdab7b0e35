// Loading a plug-in for the renderer and putting it in the state the command line asks for.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/effect.h"
#include "tools/common/sound_file.h"

namespace tavrenix::render {

// A setting the command line gives that the plug-in cannot take (a parameter or preset it does
// not have, a value outside its range, a program for a format without programs): a usage error
// (exit 2), where a ToolError is a failure of a file or a plug-in (exit 1).
using tavrenix::tools::UsageError;

// The plug-in the tool uses without --plugin: tavrenix.so in the tool's own folder (the build
// puts both in one), else in ../lib/vst beside it (an installed tool); empty if neither is there.
std::string defaultPluginPath();

// Where an installed tool's own LV2 bundles are: ../lib/lv2 beside it, if that folder exists.
// Searched for a URI after LV2_PATH (or lilv's standard folders), so that an install under any
// prefix renders through its own bundle without LV2_PATH.
std::vector<std::string> installedLv2Folders();

// The folders a VST 3 bundle given by its name alone is looked for in, in order: ~/.vst3,
// /usr/local/lib/vst3, /usr/lib/vst3, then ../lib/vst3 beside the tool (an install's own).
std::vector<std::string> vst3Folders();

// What --plugin names as a VST 3 bundle: a name ending in ".vst3" with no folder that is not
// here is the first bundle of that name in vst3Folders(); anything else as given.
std::string findVst3Bundle(const std::string& choice);

// Loads what --plugin names (a VST library, a VST 3 bundle, an LV2 URI or bundle folder; see
// fxhost::openSource and findVst3Bundle, a URI also in installedLv2Folders()) once, for any
// number of instances. vst3Class picks a VST 3 module's class (--class: its name in any case, or
// its CID in 32 hex digits); empty, the first audio effect. Throws ToolError with the reason,
// UsageError for a class the module has not (naming those it has) or a class with a VST or LV2
// plug-in.
std::unique_ptr<fxhost::PluginSource> openPlugin(const std::string& choice,
                                                 const std::string& vst3Class = {});

// An instance from source for the given rate and block size, keeping the tool's own
// floating-point modes. Throws ToolError with the reason, or if its channel counts are more than
// the renderer serves; choice names the plug-in in the message.
std::unique_ptr<fxhost::Effect> makePlugin(fxhost::PluginSource& source, const std::string& choice,
                                           const fxhost::OpenSettings& settings);

// Both at once, for a tool that needs one instance.
std::unique_ptr<fxhost::Effect> loadPlugin(const std::string& choice,
                                           const fxhost::OpenSettings& settings,
                                           const std::string& vst3Class = {});

// One --param: NAME=VALUE or INDEX=VALUE.
struct ParameterSetting {
    int32_t index;
    float value;
};

// Resolves a --param text against the plug-in's controls. A key of digits is an index among
// them (a VST 3 parameter's ID); otherwise it is compared with each control's symbol and then
// its name, without surrounding spaces and without regard to case. A VST value is a normalised
// number from 0 to 1; an LV2 or VST 3 value is in the control's own units within its range, or
// one of its scale-point labels. Throws UsageError naming what is wrong.
ParameterSetting resolveParameter(const fxhost::Effect& plugin, const std::string& text);

// The preset --preset names: the one whose label is exactly name, else the one whose URI it is.
// Throws UsageError for a plug-in without presets (VST), a name that matches none (listing the
// labels there are) or a label two presets share.
fxhost::Preset resolvePreset(const fxhost::Effect& plugin, const std::string& name);

// What the command line asks to set, in the order it is applied.
struct PluginSettings {
    std::optional<int32_t> program;       // VST
    std::optional<std::string> preset;    // LV2
    std::vector<std::string> parameters;  // --param texts, in the order given
    std::optional<double> tempo;          // --tempo: VST 3, and LV2 plug-ins that follow one
};

// Checks every setting before anything is sent, then selects the program or restores the
// preset (if any) and sends the parameters in the order given, so that a later one wins over an
// earlier one and every one over the program or preset. Throws UsageError for a program out of
// range (or any with an LV2 plug-in), a bad --param, a tempo for a plug-in that follows none
// and as resolvePreset() does, and ToolError for a preset that cannot be read.
void applySettings(fxhost::Effect& plugin, const PluginSettings& settings);

// name without the spaces around it.
std::string trimmed(const std::string& name);

}  // namespace tavrenix::render
