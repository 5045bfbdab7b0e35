// Every way an LV2 render or listing can be asked for wrongly: one line on standard error naming
// what was wrong, exit 1 for a plug-in that cannot be found or loaded and 2 for a command line it
// cannot follow (a control, value, label or preset it does not have, a program or path, which LV2
// has not), nothing on standard output and nothing new in the folder.
#include <gtest/gtest.h>

#include <functional>

#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// setUp runs after in.wav is written and before the test notes the folder's contents, so what it
// makes there does not count as new. The rows are filled by position: one that stops at message
// expects a failed render with exit 1, and one that expects exit 2 has to state list as well.
struct Lv2ErrorCase {
    // Becomes the test's name through caseName, and gtest refuses two tests of one name in a
    // suite, so it must differ from row to row.
    const char* what;
    // Makes what the case needs in the folder and returns the arguments after IN and OUT.
    std::function<std::vector<std::string>(const ScratchFolder&)> setUp;
    const char* message;  // a part of the one line expected
    bool list = false;    // --list instead of a render
    int exitCode = 1;
};

// Gives the lambdas below their return type: one that states none cannot return a bare braced
// list. It also turns the plain C strings among the arguments into std::string.
std::vector<std::string> args(std::initializer_list<std::string> list) { return list; }

// A folder with a manifest that names no plug-in.
std::string emptyBundle(const ScratchFolder& folder) {
    const std::string bundle = folder / "nothing.lv2";
    fs::create_directory(bundle);
    // The stream is a temporary, closed at the end of this statement, so the manifest is complete
    // on disk before the tool starts. A lone prefix line is valid Turtle that states nothing.
    std::ofstream(fs::path(bundle) / "manifest.ttl")
        << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n";
    return bundle;
}

// Only the arguments are made late, by the lambdas inside the running test. The messages are
// matched as parts of the line, so a row can leave out what depends on the scratch folder, such as
// the path before "plain".
const Lv2ErrorCase kCases[] = {
    {"a required feature the host lacks",
     [](const ScratchFolder&) {
         return args({"--plugin", kTeleporter});
     },
     "plug-in urn:tavrenix:test:teleporter requires feature urn:tavrenix:test:teleportation"},
    {"a required feature the host lacks, listed",
     [](const ScratchFolder&) {
         return args({"--plugin", kTeleporter});
     },
     "requires feature urn:tavrenix:test:teleportation", true},
    {"a CV port that must be connected",
     [](const ScratchFolder&) {
         return args({"--plugin", kCvCopy});
     },
     "has port wobble of type http://lv2plug.in/ns/lv2core#CVPort"},
    {"an unknown URI, with the closest installed",
     [](const ScratchFolder&) {
         // One letter short of the mixer. The suggestions are expected nearest first, so mixer
         // leads here, while the row for a bundle with several plug-ins expects them by name, with
         // cv first.
         return args({"--plugin", "urn:tavrenix:test:mixr"});
     },
     "no LV2 plug-in urn:tavrenix:test:mixr is installed (LV2_PATH or the standard folders); "
     "closest: urn:tavrenix:test:mixer, urn:tavrenix:test:cv, urn:tavrenix:test:teleporter"},
    {"a bundle with several plug-ins",
     [](const ScratchFolder&) {
         return args({"--plugin", kTestBundle});
     },
     "holds 3 plug-ins; give one of their URIs: urn:tavrenix:test:cv, urn:tavrenix:test:mixer, "
     "urn:tavrenix:test:teleporter"},
    {"a folder that is no bundle",
     [](const ScratchFolder& f) {
         fs::create_directory(f / "plain");
         return args({"--plugin", f / "plain"});
     },
     "plain is not an LV2 bundle (it has no manifest.ttl)"},
    {"a bundle without plug-ins",
     [](const ScratchFolder& f) {
         // The manifest exists, so this gets past the check the row above fails and is refused for
         // its count of plug-ins.
         return args({"--plugin", emptyBundle(f)});
     },
     "nothing.lv2 holds no plug-in"},
    {"a value above the range",
     [](const ScratchFolder&) {
         // Expected to be refused, not clamped to 4.
         return args({"--plugin", kMixer, "--param", "gain=4.5"});
     },
     "value 4.5 for parameter 'gain' is outside its range, 0 to 4 coef", false, 2},
    {"a value below the range",
     [](const ScratchFolder&) {
         // The capital M matters too: the range message can only come once Mode has been matched
         // to the symbol mode.
         return args({"--plugin", kMixer, "--param", "Mode=-1"});
     },
     "outside its range, 0 to 2", false, 2},
    {"an unknown control",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--param", "wobble=1"});
     },
     "unknown parameter 'wobble'; the plug-in has: 0 gain (Gain), 1 mode (Mode)", false, 2},
    {"a control index beyond the control inputs",
     [](const ScratchFolder&) {
         // Control inputs count from 0, with gain 0 and mode 1, so 2 is the first index past the
         // end. It is not a port number: the listing gives gain port 4.
         return args({"--plugin", kMixer, "--param", "2=1"});
     },
     "parameter index 2 is out of range: the plug-in has 2 controls", false, 2},
    {"a label the port does not have",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--param", "mode=Sideways"});
     },
     "'Sideways' for parameter 'mode' is not a number nor one of its labels: Straight, Swapped, "
     "Delayed",
     false, 2},
    {"a program for an LV2 plug-in",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--program", "0"});
     },
     "--program is for VST plug-ins; urn:tavrenix:test:mixer is an LV2 plug-in", false, 2},
    {"a tempo for a plug-in that follows none",
     [](const ScratchFolder&) {
         // Refused because of the ports the plug-in has, not because of its format, unlike
         // --program and --path.
         return args({"--plugin", kMixer, "--tempo", "120"});
     },
     "--tempo is for VST 3 effects and LV2 plug-ins that follow the host's tempo; "
     "urn:tavrenix:test:mixer has no "
     "atom input that takes time:Position",
     false, 2},
    {"a path for an LV2 plug-in",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--path", "accumulating"});
     },
     "--path is for VST plug-ins; urn:tavrenix:test:mixer is an LV2 plug-in", false, 2},
    {"an unknown preset, with the labels there are",
     [](const ScratchFolder&) {
         // Loud is the start of the label "Loud and swapped", so this row shows that part of a
         // label is not enough. The valid --param beside it must not turn the error into a render.
         return args({"--plugin", kMixer, "--preset", "Loud", "--param", "gain=2"});
     },
     "unknown preset 'Loud' for urn:tavrenix:test:mixer; its presets: Late, Loud and swapped, "
     "Quiet",
     false, 2},
    {"a preset label in another case",
     [](const ScratchFolder&) {
         // Labels of presets are matched by case, though names of controls are not.
         return args({"--plugin", kMixer, "--preset", "late"});
     },
     "unknown preset 'late'", false, 2},
    {"a preset of another plug-in in the bundle",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--preset", "Beam"});
     },
     "unknown preset 'Beam'", false, 2},
    {"an unknown preset, listed",
     [](const ScratchFolder&) {
         return args({"--plugin", kMixer, "--preset", "Nope"});
     },
     "unknown preset 'Nope'", true, 2},
};

// gtest finds this by the argument's namespace, so it has to stay in the same one as the struct.
// Without it a failure would show the row as raw bytes.
void PrintTo(const Lv2ErrorCase& c, std::ostream* out) { *out << c.what; }

class Lv2Errors : public ::testing::TestWithParam<Lv2ErrorCase> {};

TEST_P(Lv2Errors, OneLineNonZeroExitAndNoOutput) {
    const Lv2ErrorCase& c = GetParam();
    // Must outlive runTool, since the tool inherits LV2_PATH only while this object exists.
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    // A proper input file, so that the failure comes from the arguments under test and not from a
    // missing IN.
    writeSound(folder / "in.wav", {testSignal(1000, 1), testSignal(1000, 2)}, 44100);
    std::vector<std::string> all =
        c.list ? std::vector<std::string>{"--list"}
               : std::vector<std::string>{folder / "in.wav", folder / "out.wav"};
    const std::vector<std::string> rest = c.setUp(folder);
    all.insert(all.end(), rest.begin(), rest.end());
    // Taken after setUp and before the run; taken earlier, a row's own bundle or folder would look
    // like output of the tool.
    const std::vector<std::string> before = folder.names();

    const RunResult run = runTool(all, folder);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.out, "");
    // Has to stop the test: for an empty string find gives npos and size() - 1 wraps round to the
    // same value, so the one-line check below would pass.
    ASSERT_FALSE(run.err.empty());
    // The first newline is also the last character, which means one line, properly ended.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line:\n" << run.err;
    // rfind from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(run.err.rfind("tavrenix-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Catches an out.wav left behind by a render that failed, and equally an input that went
    // missing.
    EXPECT_EQ(folder.names(), before);
}

INSTANTIATE_TEST_SUITE_P(Lv2, Lv2Errors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Lv2ErrorCase>& param) {
                             return caseName(param.param.what);
                         });

}  // namespace
}  // namespace render_test
