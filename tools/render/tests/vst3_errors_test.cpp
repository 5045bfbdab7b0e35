// Every way a VST 3 render can be asked for wrongly: a bundle that is no bundle or whose module
// cannot start (exit 1), and a setting the effect cannot take (exit 2): one line on standard
// error, nothing on standard output, no output file.
#include <gtest/gtest.h>

#include "tools/render/tests/error_cases.h"
#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// A render of the short input through the built Tavrenix bundle with these settings.
Args tavrenixWith(const Files& f, std::vector<std::string> settings) {
    // The case's settings come after the plug-in, so {"--param", "Wobble=3"} gives six arguments:
    // input, output, --plugin, the bundle, --param and Wobble=3.
    std::vector<std::string> args{f.shortInput(), f.out(), "--plugin", kTavrenixVst3};
    args.insert(args.end(), settings.begin(), settings.end());
    return args;
}

// For cases where the bundle itself is at fault, so there are no settings. The path is passed on
// unchanged and may be a bare name such as nowhere-at-all.vst3.
Args bundle(const Files& f, const std::string& path) {
    return std::vector<std::string>{f.shortInput(), f.out(), "--plugin", path};
}

// Each row holds a case name, a function building the arguments, a piece of the expected message
// and the exit status. The arguments need a function because the paths in Files exist only once a
// test runs.
const ErrorCase kCases[] = {
    {"a vst3 folder without a module",
     [](const Files& f) {
         // The folder exists and ends in .vst3 but stays empty, so the refusal is about the module
         // and not about a missing path.
         fs::create_directory(f.folder / "empty.vst3");
         return bundle(f, f.folder / "empty.vst3");
     },
     "empty.vst3 has no module for this processor (no ", 1},
    {"a module without GetPluginFactory",
     [](const Files& f) { return bundle(f, testVst3Bundle("no_factory")); },
     "no_factory.so has no GetPluginFactory", 1},
    {"a module whose factory is null",
     [](const Files& f) { return bundle(f, testVst3Bundle("null_factory")); },
     "its GetPluginFactory returned no factory (null)", 1},
    {"a module whose ModuleEntry fails",
     [](const Files& f) { return bundle(f, testVst3Bundle("refusing")); },
     "refusing.vst3: its ModuleEntry failed", 1},
    {"a bundle name in no VST 3 folder",
     [](const Files& f) { return bundle(f, "nowhere-at-all.vst3"); },
     "plug-in nowhere-at-all.vst3 does not exist", 1},
    {"an unknown parameter name",
     [](const Files& f) {
         return tavrenixWith(f, {"--param", "Wobble=3"});
     },
     "unknown parameter 'Wobble'; the plug-in has: 0 Delay, 1 Effect, 2 Feedback", 2},
    {"an unknown parameter ID",
     [](const Files& f) {
         // A number before the equals sign is taken as an ID, not a title. The bundle's ten
         // parameters have the IDs 0 to 9, so 99 matches none.
         return tavrenixWith(f, {"--param", "99=3"});
     },
     "parameter ID 99 is not one of the plug-in's (0 Delay,", 2},
    {"a value above the range",
     [](const Files& f) {
         // The value is in the parameter's own units, per cent here, and 150 must be refused
         // rather than lowered to 100.
         return tavrenixWith(f, {"--param", "Feedback=150"});
     },
     "value 150 for parameter 'Feedback' is outside its range, 0 to 100 %", 2},
    {"a label the parameter lacks",
     [](const Files& f) {
         return tavrenixWith(f, {"--param", "Sweep=Square"});
     },
     "nor one of its labels: OFF, Triangle, Sin", 2},
    {"a read-only parameter",
     [](const Files& f) -> Args {
         // The return type is spelled out because the two returns differ: nullopt when the bundle
         // is not installed, otherwise a command.
         if (!haveZamDelayVst3()) return std::nullopt;
         return std::vector<std::string>{f.shortInput(), f.out(),   "--plugin",
                                         kZamDelayVst3,  "--param", "Delaytime=300"};
     },
     "parameter 'Delaytime' is read-only", 2},
    {"a program",
     [](const Files& f) {
         // The bundle has a parameter titled Program, yet --program must still be refused.
         return tavrenixWith(f, {"--program", "1"});
     },
     "is a VST 3 plug-in without programs", 2},
    {"an audio path",
     [](const Files& f) {
         return tavrenixWith(f, {"--path", "replacing"});
     },
     "is a VST 3 plug-in, which has one audio call", 2},
    {"a preset",
     [](const Files& f) {
         return tavrenixWith(f, {"--preset", "Classic"});
     },
     "unknown preset 'Classic' for ", 2},
    {"a class the module lacks",
     [](const Files& f) {
         // "Tavrenix" is a class and begins this name, so matching only the beginning must not be
         // enough.
         return tavrenixWith(f, {"--class", "Tavrenix Mono"});
     },
     "has no audio class \"Tavrenix Mono\"; its audio classes: \"Tavrenix\", \"Tavrenix Stereo\"",
     2},
    {"a CID one digit short",
     [](const Files& f) {
         // A CID is 16 bytes, written as 32 hexadecimal digits. This one has 31, so it must match
         // no class, and the message quotes it like an unknown name.
         return tavrenixWith(f, {"--class", "54617672656E6978537472656F56353"});
     },
     "has no audio class \"54617672656E6978537472656F56353\"", 2},
    {"an empty class",
     [](const Files& f) {
         // The argument is a single space, so blanks alone must count as nothing.
         return tavrenixWith(f, {"--class", " "});
     },
     "--class takes a VST 3 class's name or CID, not nothing", 2},
    {"a class with the VST edition",
     [](const Files& f) {
         // "Tavrenix" is a real class of the bundle, so what is refused here is the format and not
         // the name.
         return std::vector<std::string>{f.shortInput(), f.out(), "--class", "Tavrenix"};
     },
     "a class is chosen only in a VST 3 bundle; ", 2},
    {"a class with an LV2 plug-in",
     [](const Files& f) {
         return std::vector<std::string>{f.shortInput(), f.out(),
                                         "--plugin",     "urn:tavrenix:tavrenix-stereo",
                                         "--class",      "Tavrenix"};
     },
     "a class is chosen only in a VST 3 bundle; urn:tavrenix:tavrenix-stereo is an LV2 plug-in", 2},
};

class Vst3RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(Vst3RenderErrors, OneLineTheRightStatusAndNoOutput) { expectRefused(GetParam()); }

// Each row becomes a test of its own. GoogleTest needs the names from errorCaseName to be unique
// within the suite.
INSTANTIATE_TEST_SUITE_P(Vst3, Vst3RenderErrors, ::testing::ValuesIn(kCases), errorCaseName);

}  // namespace
}  // namespace render_test
