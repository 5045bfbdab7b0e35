// One input rendered into one output file, the same way whether the call names one file or a
// folder's worth: the instance made for the input's rate, the settings applied, the render, and
// the lines that report it. A batch runs this on several threads at once.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "host/effect.h"
#include "tools/common/sound_file.h"
#include "tools/render/plugin_setup.h"
#include "tools/render/render.h"

namespace tavrenix::render {

// What every file of one call is rendered with.
struct FilePlan {
    fxhost::PluginSource* source = nullptr;
    std::string pluginFile;  // what --plugin named, for messages
    PluginSettings setup;
    std::string path = "replacing";  // --path
    bool pathGiven = false;
    // The audio call, when it was chosen once for all files; otherwise each instance's.
    std::optional<AudioPath> chosenPath;
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<int> channel;
    bool overwrite = false;
    bool quiet = false;
    // Held while an instance is made, set up, switched on or off and destroyed, and while a
    // sound file is opened: the instances share the source's LV2 world, LV2 lets no two of them
    // be made or switched at the same time, and libsndfile keeps the reason a file did not open
    // in one place for the whole process. The audio itself runs without it.
    std::mutex* setupLock = nullptr;
};

// The audio call for plugin: the one --path names (VST), or the LV2 run. Throws UsageError for
// a call the plug-in does not offer or --path with an LV2 plug-in; without --path, a VST
// plug-in that cannot replace is rendered through its accumulating call, with a note on
// standard error unless quiet.
AudioPath choosePath(const FilePlan& plan, const fxhost::Effect& plugin);

// What a finished render reports: the summary line for standard output, and the line that says
// it clipped (empty if it did not), for standard error even when quiet.
struct FileOutcome {
    std::string summary;
    std::string clipped;
};

// Renders input through a new instance from plan.source into output, written as format, and
// commits it only when all went well: a failure or an interruption leaves no file. Throws
// ToolError (UsageError for a --channel the input lacks, or settings the plug-in refuses) or
// Interrupted.
FileOutcome renderFile(const FilePlan& plan, const std::string& input, const std::string& output,
                       const tavrenix::tools::OutputFormat& format, bool progress);

}  // namespace tavrenix::render
