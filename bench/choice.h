// The plug-ins a run measures, as a user names them: a VST library's path with parameter values
// by index, an LV2 plug-in's URI or bundle folder with control values by symbol, or a VST 3
// bundle with parameter values by title or ID.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/effect.h"

using namespace tavrenix;

namespace tavrenix::bench {

// A plug-in to measure and the values to give it before any audio: "PATH" or
// "PATH@INDEX=VALUE,INDEX=VALUE..." for a VST effect (normalised 0 to 1), "URI" or
// "URI@symbol=value,..." for an LV2 plug-in (its bundle's folder in place of the URI will do;
// values in the port's own units), "X.vst3" or "X.vst3@Title=value,ID=value,..." for a VST 3
// bundle (values in the parameter's own units). An LV2 or VST 3 control given as symbol=VALUE/OTHER
// moves: VALUE before the first block and on every other block, OTHER on the blocks between, as
// automation that moves a control on every block does. The values apply to the noise and to the
// tail alike, so that the tail-to-noise ratio compares the same settings and shows only what the
// signal costs.
struct PluginChoice {
    PluginChoice() = default;
    // A VST library and its parameter values.
    PluginChoice(std::string library, std::vector<std::pair<int32_t, float>> values = {})
        : path(std::move(library)), parameters(std::move(values)) {}

    std::string path;  // the VST library, or the LV2 URI or bundle folder
    std::vector<std::pair<int32_t, float>> parameters;    // VST: by index
    std::vector<std::pair<std::string, float>> controls;  // LV2: by symbol; VST 3: title or ID
    // LV2: what the controls that move take on every second block, by symbol.
    std::vector<std::pair<std::string, float>> otherBlocks;
    fxhost::Format format = fxhost::Format::Vst;

    bool lv2() const { return format == fxhost::Format::Lv2; }
    bool vst3() const { return format == fxhost::Format::Vst3; }
    // Whether its values are named controls in their own units and its audio one run call, as
    // LV2's and VST 3's are (VST's are numbered, normalised, and it has two calls).
    bool named() const { return format != fxhost::Format::Vst; }
};

// Why a run could not be made, in one line, and whose fault it was: the command line's when it
// names a parameter or control the plug-in does not have or a value outside its range (the tool
// exits with 2 for it, as for a mistyped option), else the plug-in's or the machine's (exit 1).
struct Failure {
    std::string message;
    bool commandLine = false;
};

// Whether text names an LV2 plug-in: an existing folder (a bundle), or a URI (a scheme, then
// ':') that is not an existing file.
bool namesLv2(const std::string& text);
// Whether text names a VST 3 bundle: an existing folder whose name ends in ".vst3".
bool namesVst3(const std::string& text);

// Reads a plug-in argument; on failure returns false and says in error what was wrong. A path
// that names an existing file is taken whole, even when it holds an '@'. A VST value must lie
// within 0 to 1 (an LV2 value's range is the port's, known once the plug-in is open).
bool parsePluginChoice(const std::string& text, PluginChoice& choice, std::string& error);

// The choice's named controls as control indices of the plug-in described, each value checked
// against the control's range: an LV2 control by its symbol, a VST 3 parameter by its title
// (without regard to case) or its ID. False with one line in error for a control the plug-in
// lacks or a value outside the range.
bool resolveControls(const PluginChoice& choice, const fxhost::Description& description,
                     std::vector<std::pair<int32_t, float>>& resolved, std::string& error);

// The values a choice sets, for the table's notes: "2=0.99,5=0", "feedback=0.25", "defaults".
std::string choiceText(const PluginChoice& choice);

}  // namespace tavrenix::bench
