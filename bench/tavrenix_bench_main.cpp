// tavrenix-bench: the cost per sample of any VST 1.x/2.x effect's audio paths or any LV2
// plug-in's run, several plug-ins side by side. See bench/measure.h for what is measured and how,
// and bench/delay_check.h for the check that a flanger's delay moves.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "bench/delay_check.h"
#include "bench/measure.h"
#include "tools/common/command_line.h"

using namespace tavrenix;

namespace {

using tavrenix::tools::kExitFailure;
using tavrenix::tools::kExitUsage;

constexpr const char* kTool = "tavrenix-bench";

// One line on standard error; the exit status tells a mistake in the command line (kExitUsage)
// from a plug-in or machine that failed (kExitFailure).
int fail(const std::string& message, int status) {
    std::cerr << kTool << ": " << message << "\n";
    return status;
}

int fail(const bench::Failure& failure) {
    return fail(failure.message, failure.commandLine ? kExitUsage : kExitFailure);
}

void printProgress(const std::string& line) { std::cerr << "  " << line << "\n"; }

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "Measures the cost per sample of VST and VST 3 effects and LV2 plug-ins: white noise and "
        "the "
        "silent tail after an impulse, through each audio path, at several block sizes. The "
        "first plug-in is the one the others are compared with.",
        kTool};
    bench::Settings settings;
    std::vector<std::string> plugins;
    bool info = false;
    bool quiet = false;
    bool noTail = false;
    bool checkDelay = false;

    app.add_option("plugins", plugins,
                   "plug-ins to measure: a VST library as PATH or PATH@INDEX=VALUE,... (normalised "
                   "parameter values set before any audio, e.g. tavrenix.so@2=0.99), an LV2 "
                   "plug-in as URI or URI@symbol=VALUE,... (values in the port's own units, e.g. "
                   "urn:tavrenix:tavrenix@feedback=0.99), an LV2 bundle's folder in place of "
                   "the URI, or a VST 3 bundle as X.vst3 or X.vst3@TITLE=VALUE,... (a parameter "
                   "by its title or ID, values in its own units, e.g. tavrenix.vst3@Feedback=99)")
        ->type_name("PLUGIN");
    app.add_option("-b,--blocks", settings.blockSizes, "block sizes, comma-separated")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->check(tavrenix::tools::wholeNumber(1, 65536))
        ->capture_default_str();
    app.add_option("-s,--seconds", settings.seconds, "seconds of audio per repetition")
        ->check(tavrenix::tools::number(1e-4, 3600.0, "seconds"))
        ->capture_default_str();
    app.add_option("-r,--repetitions", settings.repetitions, "repetitions of each measurement")
        ->check(tavrenix::tools::wholeNumber(1, 1000))
        ->capture_default_str();
    app.add_option("--rate", settings.sampleRate, "sample rate given to the plug-ins, Hz")
        ->check(tavrenix::tools::number(1000.0, 768000.0, "Hz"))
        ->capture_default_str();
    app.add_option("--tail-lead", settings.tailLead,
                   "seconds of silence after the impulse before the tail is timed")
        ->check(tavrenix::tools::number(0.0, 3600.0, "seconds"))
        ->capture_default_str();
    app.add_flag("--no-tail", noTail, "measure white noise only");
    app.add_flag("--instructions", settings.countInstructions,
                 "count instructions instead of timing, under valgrind --tool=callgrind "
                 "--collect-atstart=no: one dump per case (scripts/bench.sh --instructions reads "
                 "them)");
    app.add_flag("--check-delay", checkDelay,
                 "check that each plug-in's delay moves (the first echo's lag after an impulse "
                 "every 4096 samples for 9 s) and stop: one line each, exit 1 if one does not");
    app.add_flag("--info", info, "describe each plug-in (channels, paths, parameters) and stop");
    app.add_flag("-q,--quiet", quiet, "no progress lines on standard error");
    app.set_version_flag("--version", std::string(kTool) + " " + TAVRENIX_VERSION,
                         "print the version and stop");

    // A later value of a single-valued option replaces an earlier one, so that a script can give
    // defaults that its caller's own options override.
    for (const char* name : {"--seconds", "--repetitions", "--rate", "--tail-lead"}) {
        app.get_option(name)->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help, --version
        return fail(tavrenix::tools::parseErrorLine(app, e) + " (see --help)", kExitUsage);
    }
    if (plugins.empty())
        return fail("give one or more plug-ins to measure (see --help)", kExitUsage);
    settings.tail = !noTail;
    // Each block size once, in the order first given.
    std::vector<int32_t> blocks;
    for (int32_t b : settings.blockSizes) {
        if (std::find(blocks.begin(), blocks.end(), b) == blocks.end()) blocks.push_back(b);
    }
    settings.blockSizes = blocks;

    std::vector<bench::PluginChoice> choices;
    for (const std::string& text : plugins) {
        bench::PluginChoice choice;
        std::string error;
        if (!bench::parsePluginChoice(text, choice, error)) return fail(error, kExitUsage);
        choices.push_back(choice);
    }

    std::string error;
    if (info) {
        for (const bench::PluginChoice& choice : choices) {
            std::string text;
            if (!bench::describePlugin(choice.path, text, error)) return fail(error, kExitFailure);
            std::cout << text;
        }
        return 0;
    }

    if (checkDelay) {
        bool allMove = true;
        for (const bench::PluginChoice& choice : choices) {
            bench::DelayMotion motion;
            bench::Failure failure;
            if (!bench::checkDelayMoves(choice, settings, bench::DelayCheck{}, motion, failure)) {
                return fail(failure);
            }
            std::cout << motion.summary(settings.sampleRate) << "\n";
            allMove = allMove && motion.moves;
        }
        // A delay that does not move fails the check (exit 1) with its line on standard output;
        // a plug-in that could not be checked says why on standard error instead.
        return allMove ? 0 : 1;
    }

    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    if (!bench::measure(choices, settings, reports, failure, quiet ? nullptr : printProgress)) {
        return fail(failure);
    }
    if (settings.countInstructions) {
        std::cout << "counted " << reports.size() << " plug-ins; each case is a callgrind dump\n";
        return 0;
    }
    std::cout << bench::formatTable(reports, settings);
    return 0;
}
