// A command line the renderer cannot follow: exit 2, one line naming what was wrong as the user
// typed it, nothing on standard output and no output file, however far the tool got (options it
// reads itself, then the input's channels, then the plug-in's programs and parameters). And
// --version.
#include <gtest/gtest.h>

#include "tools/render/tests/error_cases.h"

using namespace tavrenix;

namespace render_test {
namespace {

using V = std::vector<std::string>;

const ErrorCase kCases[] = {
    // IN and OUT.
    {"no arguments at all", [](const Files&) { return V{}; }, "give IN and OUT", 2},
    {"options without files", [](const Files&) { return V{"--quiet"}; }, "give IN and OUT", 2},
    {"an input without an output", [](const Files& f) { return V{f.shortInput()}; },
     "give IN and OUT", 2},
    {"a third file",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), f.folder / "more.wav"};
     },
     "unexpected argument /", 2},
    {"--output-dir without inputs",
     [](const Files& f) {
         return V{"--output-dir", f.folder / "rendered"};
     },
     "--output-dir DIR takes the inputs", 2},
    {"--jobs without --output-dir",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--jobs", "2"};
     },
     "--jobs goes with --output-dir", 2},
    {"no jobs at all",
     [](const Files& f) {
         return V{"--output-dir", f.folder / "rendered", f.shortInput(), "--jobs", "0"};
     },
     "--jobs: must be a whole number from 1 to 4096, not 0", 2},
    // Settings are tried before any file of a batch is written, and its folder made.
    {"a batch with an unknown parameter",
     [](const Files& f) {
         return V{"--output-dir", f.folder / "rendered", f.shortInput(), "--param", "Wobble=1"};
     },
     "unknown parameter 'Wobble'", 2},
    {"a batch whose input names no format",
     [](const Files& f) {
         writeSound(f.folder / "take.raw-take", {testSignal(100, 1)}, 44100);
         return V{"--output-dir", f.folder / "rendered", f.shortInput(),
                  f.folder / "take.raw-take"};
     },
     "cannot tell the format of", 2},
    {"two inputs with one file name",
     [](const Files& f) {
         fs::create_directory(f.folder / "other");
         writeSound(f.folder / "other/in.wav", {testSignal(100, 2)}, 44100);
         return V{"--output-dir", f.folder / "rendered", f.shortInput(), f.folder / "other/in.wav"};
     },
     "would both be written to", 2},
    {"--json without --list",
     [](const Files& f) {
         return V{f.in(), f.out(), "--json"};
     },
     "--json goes with --list", 2},

    // Options the tool does not know, named as typed and before anything they may have caused.
    {"an unknown option after the files",
     [](const Files& f) {
         return V{f.in(), f.out(), "--gain", "3"};
     },
     "tavrenix-render: unknown option --gain (see --help)\n", 2},
    {"an unknown option before the files",
     [](const Files& f) {
         return V{"--gain", "3", f.in(), f.out()};
     },
     "tavrenix-render: unknown option --gain (see --help)\n", 2},
    {"an unknown option with its value",
     [](const Files& f) {
         return V{f.in(), f.out(), "--wet=0.5"};
     },
     "tavrenix-render: unknown option --wet (see --help)\n", 2},
    {"an unknown short option",
     [](const Files& f) {
         return V{"-x", f.in(), f.out()};
     },
     "unknown option -x", 2},

    // Values the tool checks itself.
    {"a block size of 0",
     [](const Files& f) {
         return V{f.in(), f.out(), "--block-size", "0"};
     },
     "--block-size: must be a whole number from 1 to 1048576, not 0", 2},
    {"a block size that is not a number",
     [](const Files& f) {
         return V{f.in(), f.out(), "--block-size", "64k"};
     },
     "--block-size: must be a whole number from 1 to 1048576, not 64k", 2},
    {"a block size without its value",
     [](const Files& f) {
         return V{f.in(), f.out(), "--block-size"};
     },
     "--block-size", 2},
    {"a negative tail",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tail=-1"};
     },
     "--tail: must be a number from 0 to 86400 seconds, not -1", 2},
    {"a tail longer than a day",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tail", "86401"};
     },
     "--tail: must be a number from 0 to 86400 seconds, not 86401", 2},
    {"a tail that is not a number",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tail", "2s"};
     },
     "not 2s", 2},
    {"a tempo that is no number",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tempo", "nan"};
     },
     "--tempo: must be a number from 1 to 1000 beats per minute, not nan", 2},
    {"a tempo of zero",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tempo", "0"};
     },
     "--tempo: must be a number from 1 to 1000 beats per minute, not 0", 2},
    {"a negative tempo",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tempo=-120"};
     },
     "not -120", 2},
    {"a tempo past any music's",
     [](const Files& f) {
         return V{f.in(), f.out(), "--tempo", "1e9"};
     },
     "not 1e9", 2},
    {"an unknown path",
     [](const Files& f) {
         return V{f.in(), f.out(), "--path", "sideways"};
     },
     "--path", 2},
    {"a channel of 0",
     [](const Files& f) {
         return V{f.in(), f.out(), "--channel", "0"};
     },
     "--channel: must be a whole number from 1 to 1024, not 0", 2},
    {"a program that is not a number",
     [](const Files& f) {
         return V{f.in(), f.out(), "--program", "first"};
     },
     "--program: must be a whole number, not first", 2},
    {"an output extension that names no format",
     [](const Files& f) {
         return V{f.shortInput(), f.folder / "out.mp9"};
     },
     "cannot tell the format", 2},
    {"an unknown --format",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--format", "mp9"};
     },
     "unknown format 'mp9'", 2},

    // Values outside what the input has.
    {"a channel the input does not have",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1), testSignal(100, 2)}, 44100);
         return V{f.in(), f.out(), "--channel", "3"};
     },
     "--channel 3 is out of range", 2},

    // Programs, parameters and presets the plug-in does not have.
    {"an unknown parameter name",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Wobble=0.5"};
     },
     "unknown parameter 'Wobble'", 2},
    {"a parameter index beyond the last",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "7=0.5"};
     },
     "parameter index 7 is out of range", 2},
    {"a value that is not a number",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Delay=half"};
     },
     "'half' for parameter 'Delay' is not a number", 2},
    {"a value that is NaN",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Delay=nan"};
     },
     "is not a number", 2},
    {"an empty value",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Feedback="};
     },
     "is not a number", 2},
    {"a value beyond 1",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Feedback=1.5"};
     },
     "outside 0 to 1", 2},
    {"a setting without a value",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--param", "Feedback"};
     },
     "NAME=VALUE", 2},
    {"a program beyond the last",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--program", "16"};
     },
     "program 16 is out of range", 2},
    {"a negative program",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--program=-1"};
     },
     "program -1 is out of range", 2},
    {"a preset for a VST plug-in",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--preset", "Classic"};
     },
     "--preset is for LV2 plug-ins;", 2},
    {"a tempo for a VST plug-in",
     [](const Files& f) {
         return V{f.shortInput(), f.out(), "--tempo", "120"};
     },
     "--tempo is for VST 3 effects and LV2 plug-ins that follow the host's tempo; ", 2},
    {"a bad parameter while listing",
     [](const Files&) {
         return V{"--list", "--param", "Wobble=1"};
     },
     "unknown parameter 'Wobble'", 2},
};

class CommandLineErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(CommandLineErrors, OneLineExitTwoAndNoOutput) { expectRefused(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BadCommandLine, CommandLineErrors, ::testing::ValuesIn(kCases),
                         errorCaseName);

TEST(Version, IsTheProjectsOnStandardOutput) {
    ScratchFolder folder;
    const RunResult run = runTool({"--version"}, folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("tavrenix-render ") + TAVRENIX_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace render_test
