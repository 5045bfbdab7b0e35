// Many inputs in one call: each rendered through its own instance of the plug-in with the same
// settings into a folder, several at a time, with one line for each input that failed and a count
// at the end.
#pragma once

#include <string>
#include <vector>

#include "tools/render/render_file.h"

namespace tavrenix::render {

struct Batch {
    std::vector<std::string> inputs;
    std::string outputFolder;  // created if missing
    std::string format;        // --format; empty: each output's format follows its input's name
    int jobs = 1;              // files rendered at a time
};

// The processors this process may run on (fewer than the machine has under a scheduler that
// pins it to some), at least 1: how many files a batch renders at a time unless told.
int processorCount();

// Where each input goes: the output folder and the input's file name, with the extension of
// --format's container when one is given. Throws UsageError for an input that names no file,
// a name whose extension tells no format (without --format) and two inputs that would be written
// to one name, before anything is rendered.
struct BatchItem {
    std::string input;
    std::string output;
    const tavrenix::tools::OutputFormat* format;
};
std::vector<BatchItem> planBatch(const Batch& batch);

// Renders every input of batch by plan (whose source must be set). The settings are tried on one
// instance first, so that a setting the plug-in refuses is a usage error (UsageError) before any
// file is written, and the audio call is chosen once. Then batch.jobs threads each take the next
// input in turn, make its instance and render it; a failed input is reported on standard error
// and leaves no file, and the others go on. Returns 0 when every input rendered, 1 when any
// failed, kExitInterrupted after a stop request, every unfinished output removed.
int renderBatch(const Batch& batch, FilePlan plan);

}  // namespace tavrenix::render
