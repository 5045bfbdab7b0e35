// tavrenix-render: plays a sound file through a VST effect or an LV2 plug-in and writes what
// comes out, as a sequencer would with the effect on a track, without a sequencer.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/sound_file.h"
#include "tools/render/listing.h"
#include "tools/render/plugin_setup.h"
#include "tools/render/render.h"

namespace {

namespace fs = std::filesystem;
using tavrenix_render::AudioPath;
using tavrenix_tools::kExitFailure;
using tavrenix_tools::kExitUsage;
using tavrenix_tools::ToolError;
using tavrenix_tools::UsageError;

constexpr const char* kTool = "tavrenix-render";
constexpr int kExitInterrupted = 130;
// The rate a listing's display texts are given at; a render uses its input's own.
constexpr float kListingRate = 44100.0f;
// A day: far beyond any echo, and a guard against a tail typed in samples or milliseconds.
constexpr double kMaxTail = 86400.0;

struct Options {
    std::string input;
    std::string output;
    std::string plugin;
    tavrenix_render::PluginSettings setup;
    std::string path = "replacing";
    int32_t blockSize = 512;
    double tail = 0.0;
    std::optional<int> channel;
    std::string format;
    bool overwrite = false;
    bool quiet = false;
    bool list = false;
    bool json = false;
};

void onSignal(int) { tavrenix_render::stopRequested.store(true); }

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

// OUT may not be IN, may not be a folder, and is replaced only when asked.
void checkOutput(const Options& o) {
    std::error_code error;
    if (fs::is_directory(o.output, error)) {
        throw ToolError("output " + o.output + " is a folder; give a file name");
    }
    if (!fs::exists(o.output, error)) return;
    if (fs::equivalent(o.input, o.output, error)) {
        throw ToolError("output " + o.output + " is the same file as the input");
    }
    if (!o.overwrite) {
        throw ToolError("output " + o.output + " exists already; give --overwrite to replace it");
    }
}

std::string pluginPath(const Options& o) {
    if (!o.plugin.empty()) return o.plugin;
    std::string path = tavrenix_render::defaultPluginPath();
    if (path.empty()) {
        throw ToolError("no tavrenix.so beside the tool or in ../lib/vst; give --plugin PATH");
    }
    return path;
}

int list(const Options& o) {
    const std::string path = pluginPath(o);
    auto plugin = tavrenix_render::loadPlugin(path, {kListingRate, o.blockSize});
    tavrenix_render::applySettings(*plugin, o.setup);
    if (o.json) {
        tavrenix_render::listJson(std::cout, *plugin, path);
    } else {
        tavrenix_render::listText(std::cout, *plugin, path);
    }
    std::cout.flush();
    return std::cout.good() ? 0 : kExitFailure;
}

AudioPath choosePath(const Options& o, bool pathGiven, const fxhost::Effect& plugin,
                     const std::string& pluginFile) {
    if (plugin.offers(AudioPath::Run)) {
        if (pathGiven) {
            throw UsageError("--path is for VST plug-ins; " + pluginFile +
                             " is an LV2 plug-in, which has one audio call");
        }
        return AudioPath::Run;
    }
    const bool canReplace = plugin.offers(AudioPath::Replacing);
    if (o.path == "accumulating") {
        if (!plugin.offers(AudioPath::Accumulating)) {
            throw UsageError("plug-in " + pluginFile +
                             " has no accumulating path; use --path replacing");
        }
        return AudioPath::Accumulating;
    }
    if (canReplace) return AudioPath::Replacing;
    if (pathGiven) {
        throw UsageError("plug-in " + pluginFile +
                         " has no replacing path; use --path accumulating");
    }
    if (!o.quiet) {
        std::cerr << kTool << ": note: " << pluginFile
                  << " has no replacing path; rendering through the accumulating one\n";
    }
    return AudioPath::Accumulating;
}

int renderFile(const Options& o, bool pathGiven) {
    if (o.input.empty() || o.output.empty()) {
        throw UsageError("give IN and OUT sound files (or --list); see --help");
    }
    const tavrenix_tools::OutputFormat& format = o.format.empty()
                                                     ? tavrenix_tools::outputFormatForPath(o.output)
                                                     : tavrenix_tools::outputFormatNamed(o.format);
    tavrenix_tools::SoundReader reader(o.input);
    checkOutput(o);
    if (o.channel && *o.channel > reader.channels()) {
        throw UsageError("--channel " + std::to_string(*o.channel) + " is out of range: " +
                         o.input + " has " + std::to_string(reader.channels()) +
                         (reader.channels() == 1 ? " channel" : " channels"));
    }

    const std::string pluginFile = pluginPath(o);
    auto plugin = tavrenix_render::loadPlugin(
        pluginFile, {static_cast<double>(reader.sampleRate()), o.blockSize});
    tavrenix_render::applySettings(*plugin, o.setup);

    tavrenix_render::RenderSettings settings;
    settings.path = choosePath(o, pathGiven, *plugin, pluginFile);
    settings.blockSize = o.blockSize;
    settings.tailSeconds = o.tail;
    settings.channel = o.channel;
    settings.progress = !o.quiet && ::isatty(STDERR_FILENO) == 1;

    tavrenix_tools::SoundWriter writer(o.output, format, plugin->numOutputs(), reader.sampleRate());
    const tavrenix_render::RenderSummary summary =
        tavrenix_render::render(*plugin, reader, writer, settings);
    writer.commit();

    if (!o.quiet) {
        const double seconds = static_cast<double>(summary.frames) / summary.sampleRate;
        std::string peaks;
        for (float p : summary.peaks) {
            peaks += (peaks.empty() ? "" : ", ") + tavrenix_render::decibels(p);
        }
        char line[512];
        std::snprintf(
            line, sizeof line,
            "rendered %.2f s (%lld frames at %d Hz) into %s; peak per output: %s; %.0fx real time",
            seconds, static_cast<long long>(summary.frames), summary.sampleRate, o.output.c_str(),
            peaks.c_str(), seconds / std::max(summary.wallSeconds, 1e-6));
        std::cout << line;
        if (summary.nonFinite > 0) {
            std::cout << "; " << summary.nonFinite << " samples are not finite (NaN or infinite)";
        }
        std::cout << controlOutputsText(plugin->description(), summary.controlOutputs);
        std::cout << "\n";
    }
    // On standard error and even under --quiet, which silences the progress and the summary:
    // those only report, where this says the file holds other samples than the plug-in gave, a
    // loss no later step can undo and that a script would otherwise never hear of.
    const std::string clipped = tavrenix_render::clippingWarning(summary, format, o.output);
    if (!clipped.empty()) std::cerr << kTool << ": warning: " << clipped << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{
        "Renders a sound file through a VST 1.x/2.x effect or an LV2 plug-in: reads IN at "
        "its own rate, feeds the plug-in's inputs and writes all of its outputs to OUT at "
        "the same rate.",
        kTool};
    app.add_option("IN", o.input,
                   "input sound file: anything libsndfile reads (WAV, FLAC, AIFF, Ogg...)")
        ->type_name("FILE");
    app.add_option("OUT", o.output,
                   "output sound file; its format follows the extension (.wav: 32-bit float WAV)")
        ->type_name("FILE");
    app.add_option("--plugin", o.plugin,
                   "a VST library, an LV2 plug-in's URI or an LV2 bundle's folder (default: the "
                   "tavrenix.so beside this tool)")
        ->type_name("PATH|URI");
    app.add_option("--program", o.setup.program,
                   "select program N (from 0) before the parameters (VST)")
        ->type_name("N")
        ->check(tavrenix_tools::wholeNumber());
    app.add_option("--preset", o.setup.preset,
                   "restore the preset of this label (exactly; or its URI) before the parameters "
                   "(LV2)")
        ->type_name("NAME");
    app.add_option(
           "--param", o.setup.parameters,
           "set NAME=VALUE or INDEX=VALUE (VST: normalised 0 to 1; LV2: in the port's units, "
           "or a scale point's label; NAME may be its symbol); repeatable, applied in order")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    CLI::Option* pathOption =
        app.add_option("--path", o.path, "VST audio call: replacing (default) or accumulating")
            ->check(CLI::IsMember({"replacing", "accumulating"}));
    app.add_option("--block-size", o.blockSize, "frames per audio call (default 512)")
        ->type_name("N")
        ->check(tavrenix_tools::wholeNumber(1, 1 << 20));
    app.add_option("--tail", o.tail,
                   "seconds of silence rendered after the input, for echoes to ring out")
        ->type_name("SECONDS")
        ->check(tavrenix_tools::number(0.0, kMaxTail, "seconds"));
    app.add_option("--channel", o.channel,
                   "feed this input channel (from 1) to the plug-in instead of a mix of all")
        ->type_name("N")
        ->check(tavrenix_tools::wholeNumber(1, 1024));
    app.add_option(
           "--format", o.format,
           "output format, overriding the extension: " + tavrenix_tools::outputFormatNames())
        ->type_name("NAME");
    app.add_flag("--overwrite", o.overwrite, "replace OUT if it exists");
    app.add_flag("-q,--quiet", o.quiet,
                 "no progress bar and no summary (a render that clipped still says so)");
    app.add_flag("--list", o.list,
                 "show the plug-in's facts, parameters and programs or presets (after --program, "
                 "--preset and --param) "
                 "instead of rendering");
    app.add_flag("--json", o.json, "with --list: as JSON");
    app.set_version_flag("--version", std::string(kTool) + " " + TAVRENIX_VERSION,
                         "print the version and stop");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::cerr << kTool << ": " << tavrenix_tools::parseErrorLine(app, e) << " (see --help)\n";
        return kExitUsage;
    }

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    try {
        if (o.json && !o.list) throw UsageError("--json goes with --list");
        if (o.list) {
            if (!o.input.empty()) throw UsageError("--list takes no IN or OUT");
            return list(o);
        }
        return renderFile(o, pathOption->count() > 0);
    } catch (const UsageError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitUsage;
    } catch (const ToolError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitFailure;
    } catch (const tavrenix_render::Interrupted&) {
        std::cerr << kTool << ": interrupted; " << o.output << " was not written\n";
        return kExitInterrupted;
    } catch (const std::exception& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitFailure;
    }
}
