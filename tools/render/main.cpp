// tavrenix-render: plays a sound file through a VST, VST 3 or LV2 plug-in and writes what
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
#include "tools/render/batch.h"
#include "tools/render/listing.h"
#include "tools/render/plugin_setup.h"
#include "tools/render/render.h"
#include "tools/render/render_file.h"

namespace tavrenix {
namespace {

namespace fs = std::filesystem;
using tavrenix::render::AudioPath;
using tavrenix::tools::kExitFailure;
using tavrenix::tools::kExitUsage;
using tavrenix::tools::ToolError;
using tavrenix::tools::UsageError;

// Stands before each message on standard error, so that a line in a script's log can be traced to
// this tool.
constexpr const char* kTool = "tavrenix-render";
// The rate a listing's display texts are given at; a render uses its input's own.
constexpr float kListingRate = 44100.0f;
// A day: far beyond any echo, and a guard against a tail typed in samples or milliseconds.
constexpr double kMaxTail = 86400.0;
// The tempos --tempo takes: above the slowest any music is played at, below what would be a
// typing slip.
constexpr double kSlowestTempo = 1.0;
constexpr double kFastestTempo = 1000.0;
// Far more threads than any machine has processors for.
constexpr int kMaxJobs = 4096;

// What the command line asked for. The parser writes straight into these fields, so an initial
// value here is what holds when its option is absent; an optional field is used where "not given"
// must be told from a value.
struct Options {
    std::vector<std::string> files;  // IN and OUT, or with an output folder the inputs
    std::string outputDir;
    // Left empty without --jobs, so that main can refuse the option when there is no output
    // folder.
    std::optional<int> jobs;
    // Empty means the plug-in that pluginPath finds near the tool.
    std::string plugin;
    std::optional<std::string> vst3Class;  // --class
    tavrenix::render::PluginSettings setup;
    // The value alone cannot tell a typed "replacing" from the default, so main passes on
    // separately whether --path was given.
    std::string path = "replacing";
    int32_t blockSize = 512;
    double tail = 0.0;
    std::optional<int> channel;
    // Empty means that renderOne takes the format from the output's extension.
    std::string format;
    bool overwrite = false;
    bool quiet = false;
    bool list = false;
    bool json = false;
};

// A signal can arrive in the middle of an allocation or a write, so the handler does nothing but
// set the flag; stopping and cleaning up are left to code outside it.
void onSignal(int) { tavrenix::render::stopRequested.store(true); }

// A given --plugin is returned unchecked, since it may be a URI or a bare bundle name and not a
// path. The search near the tool happens only without one, and finding nothing there is an error.
std::string pluginPath(const Options& o) {
    if (!o.plugin.empty()) return o.plugin;
    std::string path = tavrenix::render::defaultPluginPath();
    if (path.empty()) {
        throw ToolError("no tavrenix.so beside the tool or in ../lib/vst; give --plugin PATH");
    }
    return path;
}

// What --class names, checked before anything is loaded; empty without it.
std::string vst3Class(const Options& o) {
    // An empty result means "no class asked for", so a blank --class has to be refused below;
    // otherwise it would quietly pick the default class.
    if (!o.vst3Class) return {};
    const std::string name = tavrenix::render::trimmed(*o.vst3Class);
    if (name.empty()) throw UsageError("--class takes a VST 3 class's name or CID, not nothing");
    return name;
}

// Loads one instance, brings it to the asked-for state and prints it. Nothing is rendered, and the
// result is the exit status.
int list(const Options& o) {
    const std::string path = pluginPath(o);
    auto plugin = tavrenix::render::loadPlugin(path, {kListingRate, o.blockSize}, vst3Class(o));
    // Has to come before the printing, so that the values shown are those after --program,
    // --preset and --param.
    tavrenix::render::applySettings(*plugin, o.setup);
    if (o.json) {
        tavrenix::render::listJson(std::cout, *plugin, path);
    } else {
        tavrenix::render::listText(std::cout, *plugin, path);
    }
    // Output may still be buffered, and a full disk or closed pipe shows only once it is written
    // out; flushing first lets the next line turn that into a failing exit status.
    std::cout.flush();
    return std::cout.good() ? 0 : kExitFailure;
}

// Gathers what is the same for each file of a run; input, output and format are passed apart from
// it.
tavrenix::render::FilePlan filePlan(const Options& o, bool pathGiven, fxhost::PluginSource& source,
                                    const std::string& pluginFile) {
    tavrenix::render::FilePlan plan;
    // The plan holds a bare pointer and does not own the source. Both callers keep the source in a
    // local variable that outlives the render call the plan is made for.
    plan.source = &source;
    plan.pluginFile = pluginFile;
    plan.setup = o.setup;
    plan.path = o.path;
    plan.pathGiven = pathGiven;
    plan.blockSize = o.blockSize;
    plan.tailSeconds = o.tail;
    plan.channel = o.channel;
    plan.overwrite = o.overwrite;
    plan.quiet = o.quiet;
    return plan;
}

// Renders one input to one output. The count of names is checked first, before the plug-in is
// opened, so a mistyped command costs no loading. Failures leave as exceptions, which main turns
// into messages and exit statuses.
int renderOne(const Options& o, bool pathGiven) {
    // Too many names is told apart from too few, so that the message can quote the first surplus
    // one, which is often a sign of an unquoted space in a file name.
    if (o.files.size() > 2) {
        throw UsageError("unexpected argument " + o.files[2] +
                         "; give IN and OUT, or --output-dir DIR and any number of inputs");
    }
    if (o.files.size() < 2) {
        throw UsageError(
            "give IN and OUT sound files (or --output-dir DIR and the inputs, or "
            "--list); see --help");
    }
    const std::string& input = o.files[0];
    const std::string& output = o.files[1];
    // Settled before the plug-in is opened. An explicit --format wins over the extension, so an
    // output named x.wav with another format given is written in that other format.
    const tavrenix::tools::OutputFormat& format =
        o.format.empty() ? tavrenix::tools::outputFormatForPath(output)
                         : tavrenix::tools::outputFormatNamed(o.format);
    const std::string pluginFile = pluginPath(o);
    const auto source = tavrenix::render::openPlugin(pluginFile, vst3Class(o));
    // The last argument asks for progress only when standard error is a terminal, so a log file
    // does not fill with it; --quiet turns it off there too.
    const tavrenix::render::FileOutcome outcome =
        tavrenix::render::renderFile(filePlan(o, pathGiven, *source, pluginFile), input, output,
                                     format, !o.quiet && ::isatty(STDERR_FILENO) == 1);
    if (!o.quiet) std::cout << outcome.summary << "\n";
    // On standard error and even under --quiet, which silences the progress and the summary:
    // those only report, where this says the file holds other samples than the plug-in gave, a
    // loss no later step can undo and that a script would otherwise never hear of.
    if (!outcome.clipped.empty()) std::cerr << kTool << ": warning: " << outcome.clipped << "\n";
    // Clipping is a warning only: the file was written, so the exit status stays 0.
    return 0;
}

// Renders any number of inputs into one folder, from one opened plug-in source. The exit status is
// whatever renderBatch makes of all the files together.
int renderMany(const Options& o, bool pathGiven) {
    if (o.files.empty())
        throw UsageError("--output-dir DIR takes the inputs to render; see --help");
    tavrenix::render::Batch batch;
    batch.inputs = o.files;
    batch.outputFolder = o.outputDir;
    batch.format = o.format;
    // Without --jobs, one file at a time for each processor this process may use.
    batch.jobs = o.jobs.value_or(tavrenix::render::processorCount());
    // As in renderOne, the source is opened once and must stay alive until the render call below
    // returns, since the plan only points to it.
    const std::string pluginFile = pluginPath(o);
    const auto source = tavrenix::render::openPlugin(pluginFile, vst3Class(o));
    return tavrenix::render::renderBatch(batch, filePlan(o, pathGiven, *source, pluginFile));
}

}  // namespace
}  // namespace tavrenix

// Parses the command line, checks which options go together, and hands over to list, renderOne or
// renderMany. Those throw on failure, and the catch blocks below are where an exception's type
// becomes an exit status.
int main(int argc, char** argv) {
    using namespace tavrenix;
    // Declared before the parser, which keeps references to these fields and writes to them during
    // parse.
    Options o;
    CLI::App app{
        "Renders a sound file through a VST 1.x/2.x or VST 3 effect or an LV2 plug-in: reads IN at "
        "its own rate, feeds the plug-in's inputs and writes all of its outputs to OUT at "
        "the same rate.",
        kTool};
    // Takes any number of names, because how many are right depends on --output-dir; renderOne and
    // renderMany check the count later.
    app.add_option("FILES", o.files,
                   "IN OUT: the input sound file (anything libsndfile reads: WAV, FLAC, AIFF, "
                   "Ogg...) and the output, whose format follows its extension (.wav: 32-bit "
                   "float WAV); with --output-dir, any number of inputs")
        ->type_name("IN OUT | IN...");
    app.add_option("--output-dir", o.outputDir,
                   "render every input into this folder (made if missing), each under its own "
                   "file name, with the same plug-in and settings")
        ->type_name("DIR");
    app.add_option("--jobs", o.jobs,
                   "with --output-dir: files rendered at a time, each through its own instance "
                   "(default: the processors this process may use)")
        ->type_name("N")
        ->check(tavrenix::tools::wholeNumber(1, kMaxJobs));
    app.add_option("--plugin", o.plugin,
                   "a VST library, a VST 3 bundle (X.vst3: its path, or its name alone for one "
                   "in ~/.vst3, /usr/local/lib/vst3, /usr/lib/vst3 or ../lib/vst3 beside this "
                   "tool), an LV2 plug-in's URI or an LV2 bundle's folder (default: "
                   "tavrenix.so beside this tool, as in a build tree, else ../lib/vst/tavrenix.so "
                   "from this tool's folder, as an install has it: /usr/lib/vst/tavrenix.so for "
                   "/usr/bin/tavrenix-render)")
        ->type_name("PATH|URI");
    app.add_option("--class", o.vst3Class,
                   "the VST 3 bundle's class to use: its name (in any case) or its CID in 32 hex "
                   "digits (default: the module's first audio effect; --list names them all)")
        ->type_name("NAME|CID");
    app.add_option("--program", o.setup.program,
                   "select program N (from 0) before the parameters (VST)")
        ->type_name("N")
        ->check(tavrenix::tools::wholeNumber());
    app.add_option("--preset", o.setup.preset,
                   "restore the preset of this label (exactly; or its URI) before the parameters "
                   "(LV2)")
        ->type_name("NAME");
    // A vector option would otherwise go on taking words: in "--param Mix=0.5 in.wav out.wav" the
    // file names would be read as settings too. expected(1) limits each use to one word, and
    // TakeAll keeps the repeats in the order typed.
    app.add_option(
           "--param", o.setup.parameters,
           "set NAME=VALUE or INDEX=VALUE (VST: normalised 0 to 1; LV2: in the port's units, "
           "or a scale point's label, NAME may be its symbol; VST 3: NAME its title, INDEX its "
           "ID, VALUE in its units or a step's label); repeatable, applied in order")
        ->type_name("NAME=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--tempo", o.setup.tempo,
                   "hand the plug-in this tempo and a rolling transport from the first block "
                   "(VST 3: a process context with every block; LV2 plug-ins that follow the "
                   "host's tempo: a time:Position on their atom input)")
        ->type_name("BPM")
        ->check(tavrenix::tools::number(kSlowestTempo, kFastestTempo, "beats per minute"));
    // Kept so that its count can tell later whether --path was typed.
    CLI::Option* pathOption =
        app.add_option("--path", o.path, "VST audio call: replacing (default) or accumulating")
            ->check(CLI::IsMember({"replacing", "accumulating"}));
    // The upper bound, 1 << 20, is 1048576 frames.
    app.add_option("--block-size", o.blockSize, "frames per audio call (default 512)")
        ->type_name("N")
        ->check(tavrenix::tools::wholeNumber(1, 1 << 20));
    app.add_option("--tail", o.tail,
                   "seconds of silence rendered after the input, for echoes to ring out")
        ->type_name("SECONDS")
        ->check(tavrenix::tools::number(0.0, kMaxTail, "seconds"));
    app.add_option("--channel", o.channel,
                   "feed this input channel (from 1) to the plug-in instead of a mix of all")
        ->type_name("N")
        ->check(tavrenix::tools::wholeNumber(1, 1024));
    app.add_option(
           "--format", o.format,
           "output format, overriding the extension: " + tavrenix::tools::outputFormatNames())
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
        // The parser reports --help and --version by throwing as well, with exit code 0; app.exit
        // prints their text. Real mistakes get one line and the usage status instead of the
        // parser's own output.
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        std::cerr << kTool << ": " << tavrenix::tools::parseErrorLine(app, e) << " (see --help)\n";
        return kExitUsage;
    }

    // Set after parsing and before any plug-in is loaded. From here on these signals no longer end
    // the process by themselves; they only raise the flag.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    try {
        // Rules between options are checked here, inside the try, so that they end like other
        // usage errors: one line and the usage status.
        if (o.json && !o.list) throw UsageError("--json goes with --list");
        if (o.list) {
            if (!o.files.empty()) throw UsageError("--list takes no IN or OUT");
            return list(o);
        }
        if (o.outputDir.empty()) {
            if (o.jobs) throw UsageError("--jobs goes with --output-dir");
            // A count above 0 means the user typed --path, even if with its default value.
            return renderOne(o, pathOption->count() > 0);
        }
        return renderMany(o, pathOption->count() > 0);
    } catch (const UsageError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitUsage;
    } catch (const ToolError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitFailure;
    } catch (const tavrenix::render::Interrupted&) {
        // Only a single render lets this out; a batch reports its own.
        std::cerr << kTool << ": interrupted; " << o.files.at(1) << " was not written\n";
        // Two names are sure to exist here, since renderOne checks for them before it renders;
        // that is what makes at(1) above valid.
        return tavrenix::render::kExitInterrupted;
    } catch (const std::exception& e) {
        // Catches what the libraries throw, such as a failed allocation or a file system error, so
        // that the tool ends with a message and a status instead of being aborted.
        std::cerr << kTool << ": " << e.what() << "\n";
        return kExitFailure;
    }
}
