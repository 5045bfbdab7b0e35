/*
 * Takes one input to one finished output: under the shared lock it opens the input, checks the
 * output path, makes and sets up a plug-in instance, settles its audio call and opens the writer;
 * then it lets the lock go, renders, commits and words the report. The lock is taken again to
 * switch the plug-in on and off and to destroy it, so threads wait for each other there and not
 * during the audio. A throw at any step before the commit skips the commit.
 */
#include "tools/render/render_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

namespace tavrenix::render {

namespace {

namespace fs = std::filesystem;
using tavrenix::tools::ToolError;

// "; control outputs: level=0.5, latency=64 samples" for a plug-in that has any, else nothing.
std::string controlOutputsText(const fxhost::Description& d, const std::vector<float>& values) {
    std::string text;
    for (std::size_t i = 0; i < d.controlOutputs.size() && i < values.size(); ++i) {
        const fxhost::Control& c = d.controlOutputs[i];
        char value[32];
        std::snprintf(value, sizeof value, "%g", static_cast<double>(values[i]));
        text += (text.empty() ? "; control outputs: " : ", ") + c.symbol + "=" + value +
                (c.latency ? " samples" : "");
    }
    return text;
}

std::string summaryLine(const RenderSummary& summary, const std::string& output,
                        const fxhost::Description& plugin) {
    const double seconds = static_cast<double>(summary.frames) / summary.sampleRate;
    std::string peaks;
    for (float p : summary.peaks) peaks += (peaks.empty() ? "" : ", ") + decibels(p);
    char line[512];
    // The floor of a microsecond keeps a render too short for the clock from dividing by zero. Ten
    // seconds of sound rendered in 0.05 s read as 200x.
    std::snprintf(
        line, sizeof line,
        "rendered %.2f s (%lld frames at %d Hz) into %s; peak per output: %s; %.0fx real time",
        seconds, static_cast<long long>(summary.frames), summary.sampleRate, output.c_str(),
        peaks.c_str(), seconds / std::max(summary.wallSeconds, 1e-6));
    std::string text = line;
    if (summary.nonFinite > 0) {
        text +=
            "; " + std::to_string(summary.nonFinite) + " samples are not finite (NaN or infinite)";
    }
    return text + controlOutputsText(plugin, summary.controlOutputs);
}

// OUT may not be IN, may not be a folder, and is replaced only when asked.
void checkOutput(const std::string& input, const std::string& output, bool overwrite) {
    // With an error code to fill, these calls answer false instead of throwing, so a path that
    // cannot be looked up goes on to the writer.
    std::error_code error;
    if (fs::is_directory(output, error)) {
        throw ToolError("output " + output + " is a folder; give a file name");
    }
    if (!fs::exists(output, error)) return;
    // Compares the files themselves, so a link to the input or another spelling of its path is
    // caught. It comes before the overwrite test, so --overwrite does not lift it.
    if (fs::equivalent(input, output, error)) {
        throw ToolError("output " + output + " is the same file as the input");
    }
    if (!overwrite) {
        throw ToolError("output " + output + " exists already; give --overwrite to replace it");
    }
}

// An instance whose destruction, like its making, happens under the setup lock: an LV2
// instance's cleanup and the release of its library belong to the shared world. The lock is the
// render's own, which still holds it if setting up failed.
struct InstanceDeleter {
    // Points to a local of renderFile() that is declared before the instance and therefore
    // outlives it.
    std::unique_lock<std::mutex>* setup;
    void operator()(fxhost::Effect* plugin) const {
        std::unique_lock<std::mutex> held;
        // If setup failed, this thread still owns the mutex and locking it again would deadlock;
        // after the render it does not, and takes it for the delete.
        if (setup->mutex() != nullptr && !setup->owns_lock())
            held = std::unique_lock(*setup->mutex());
        delete plugin;
    }
};
using Instance = std::unique_ptr<fxhost::Effect, InstanceDeleter>;

}  // namespace

AudioPath choosePath(const FilePlan& plan, const fxhost::Effect& plugin) {
    const std::string& pluginFile = plan.pluginFile;
    // path has a default value, so only pathGiven tells whether the command line asked for one;
    // here even an explicit "replacing" is refused.
    if (plugin.offers(AudioPath::Run)) {
        if (plan.pathGiven) {
            const fxhost::Format format = plugin.description().format;
            throw UsageError("--path is for VST plug-ins; " + pluginFile +
                             (format == fxhost::Format::Lv2 ? " is an " : " is a ") +
                             fxhost::formatName(format) + " plug-in, which has one audio call");
        }
        return AudioPath::Run;
    }
    if (plan.path == "accumulating") {
        if (!plugin.offers(AudioPath::Accumulating)) {
            throw UsageError("plug-in " + pluginFile +
                             " has no accumulating path; use --path replacing");
        }
        return AudioPath::Accumulating;
    }
    if (plugin.offers(AudioPath::Replacing)) return AudioPath::Replacing;
    if (plan.pathGiven) {
        throw UsageError("plug-in " + pluginFile +
                         " has no replacing path; use --path accumulating");
    }
    if (!plan.quiet) {
        std::cerr << "tavrenix-render: note: " << pluginFile
                  << " has no replacing path; rendering through the accumulating one\n";
    }
    return AudioPath::Accumulating;
}

FileOutcome renderFile(const FilePlan& plan, const std::string& input, const std::string& output,
                       const tavrenix::tools::OutputFormat& format, bool progress) {
    std::unique_lock<std::mutex> setup = lockIfAny(plan.setupLock);
    tavrenix::tools::SoundReader reader(input);
    checkOutput(input, output, plan.overwrite);
    if (plan.channel && *plan.channel > reader.channels()) {
        throw UsageError("--channel " + std::to_string(*plan.channel) + " is out of range: " +
                         input + " has " + std::to_string(reader.channels()) +
                         (reader.channels() == 1 ? " channel" : " channels"));
    }
    // The instance is opened at this file's rate, so each call makes its own. release() hands it
    // over to the pointer whose deleter takes the lock.
    Instance plugin(makePlugin(*plan.source, plan.pluginFile,
                               {static_cast<double>(reader.sampleRate()), plan.blockSize})
                        .release(),
                    InstanceDeleter{&setup});
    applySettings(*plugin, plan.setup);

    RenderSettings settings;
    settings.path = plan.chosenPath ? *plan.chosenPath : choosePath(plan, *plugin);
    settings.blockSize = plan.blockSize;
    settings.tailSeconds = plan.tailSeconds;
    settings.channel = plan.channel;
    settings.progress = progress;
    settings.switchLock = plan.setupLock;

    // Opened after the settings and the path have been accepted, so that a refusal there comes
    // before the output is touched, and still under the lock that opening a sound file needs.
    tavrenix::tools::SoundWriter writer(output, format, plugin->numOutputs(), reader.sampleRate());
    // render() locks the same mutex to switch the plug-in on, so it must be free by then. The test
    // is for ownership: unlocking a lock that has no mutex throws.
    if (setup) setup.unlock();
    const RenderSummary summary = render(*plugin, reader, writer, settings);
    writer.commit();
    return {summaryLine(summary, output, plugin->description()),
            clippingWarning(summary, format, output)};
}

}  // namespace tavrenix::render
