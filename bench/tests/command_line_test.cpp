// tavrenix-bench run as a user runs it, on command lines it cannot follow: exit 2 for a mistake in
// the command line (an option, a number, a parameter or control the plug-in lacks, a value outside
// its range), 1 for a plug-in that cannot be loaded, always one line on standard error naming
// what was wrong and nothing on standard output. And --version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/effect.h"
#include "tests/support/tool_process.h"

using namespace tavrenix;

namespace {

using BenchRun = testtools::RunResult;

// The tool, its output and error caught in files beside the tests' own.
BenchRun runBench(const std::vector<std::string>& args) {
    const std::string logs = ::testing::TempDir() + "tavrenix-bench-" + std::to_string(::getpid());
    return testtools::ToolProcess(TAVRENIX_BENCH_PATH, args, logs + ".out", logs + ".err").wait();
}

struct Case {
    std::string what;
    std::vector<std::string> args;
    std::string message;  // a part of the one line expected on standard error
    int exitCode;
};

const std::string kVst = TAVRENIX_PLUGIN_PATH;

std::vector<Case> cases() {
    std::vector<Case> all = {
        // The command line itself.
        {"no arguments", {}, "give one or more plug-ins to measure", 2},
        {"an unknown option before the plug-in",
         {"--gain", "3", kVst},
         "tavrenix-bench: unknown option --gain (see --help)\n",
         2},
        {"an unknown option after the plug-in", {kVst, "--fast"}, "unknown option --fast", 2},
        {"a block size of 0",
         {"-b", "0", kVst},
         "--blocks: must be a whole number from 1 to 65536, not 0",
         2},
        {"a block size that is not a number", {"-b", "32,big", kVst}, "not big", 2},
        {"seconds that are not a number",
         {"-s", "long", kVst},
         "--seconds: must be a number from 0.0001 to 3600 seconds, not long",
         2},
        {"no repetitions", {"-r", "0", kVst}, "--repetitions", 2},
        {"a rate too low", {"--rate", "10", kVst}, "from 1000 to 768000 Hz, not 10", 2},
        {"a negative tail lead", {"--tail-lead=-1", kVst}, "--tail-lead", 2},
        {"--instructions outside callgrind", {"--instructions", kVst}, "valgrind", 2},

        // Values for the plug-in.
        {"a value that is not a number", {kVst + "@2=loud"}, "'2=loud' is not INDEX=VALUE", 2},
        {"a VST value beyond 1", {kVst + "@2=1.5"}, "2=1.5 is outside 0 to 1", 2},
        {"a parameter the effect does not have",
         {"-s", "0.001", "-r", "1", kVst + "@99=0.5"},
         "there is no parameter 99",
         2},
        {"a parameter the effect does not have, checking the delay",
         {"--check-delay", kVst + "@99=0.5"},
         "there is no parameter 99",
         2},

        // Plug-ins that cannot be loaded.
        {"a plug-in that is not there", {"/nonexistent/plugin.so"}, "/nonexistent/plugin.so", 1},
        {"a file that is not a library", {"/etc/hostname"}, "cannot load plug-in", 1},
        {"describing a plug-in that is not there",
         {"--info", "/nonexistent/plugin.so"},
         "/nonexistent/plugin.so",
         1},
        {"checking a plug-in that is not there",
         {"--check-delay", "/nonexistent/plugin.so"},
         "/nonexistent/plugin.so",
         1},
    };
#if defined(TAVRENIX_LV2_BUNDLE)
    if (fxhost::hasLv2()) {
        const std::string lv2 = TAVRENIX_LV2_BUNDLE;
        all.push_back({"a control the LV2 plug-in does not have",
                       {"-s", "0.001", "-r", "1", lv2 + "@speed=0.5"},
                       "has no control 'speed'",
                       2});
        all.push_back({"an LV2 value outside the control's range",
                       {"-s", "0.001", "-r", "1", lv2 + "@feedback=200"},
                       "feedback=200 is outside the control's range 0 to 100",
                       2});
        all.push_back({"an LV2 value outside its range, checking the delay",
                       {"--check-delay", lv2 + "@feedback=200"},
                       "is outside the control's range",
                       2});
        all.push_back({"an LV2 plug-in that is not installed",
                       {"urn:tavrenix:not-installed"},
                       "urn:tavrenix:not-installed",
                       1});
    }
#endif
#if defined(TAVRENIX_VST3_BUNDLE)
    const std::string vst3 = TAVRENIX_VST3_BUNDLE;
    all.push_back({"a parameter the VST 3 effect does not have",
                   {"-s", "0.001", "-r", "1", vst3 + "@Wobble=3"},
                   "has no control 'Wobble' (its controls: Delay, Effect, Feedback",
                   2});
    all.push_back({"a VST 3 value outside the parameter's range",
                   {"--check-delay", vst3 + "@Feedback=200"},
                   "Feedback=200 is outside the control's range 0 to 100",
                   2});
#endif
    return all;
}

TEST(BenchCommandLine, OneLineAndTheExitStatusForWhatWasWrong) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const BenchRun run = runBench(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, "");
        ASSERT_FALSE(run.err.empty());
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "not one line:\n" << run.err;
        EXPECT_EQ(run.err.rfind("tavrenix-bench: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

TEST(BenchCommandLine, VersionIsTheProjectsOnStandardOutput) {
    const BenchRun run = runBench({"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, std::string("tavrenix-bench ") + TAVRENIX_VERSION + "\n");
    EXPECT_EQ(run.err, "");
}

#if defined(TAVRENIX_LV2_BUNDLE)
// A delay that does not move fails the check with its answer on standard output, where a plug-in
// that could not be checked says why on standard error.
TEST(BenchCommandLine, ADelayThatDoesNotMoveExitsOneWithItsAnswer) {
    if (!fxhost::hasLv2()) GTEST_SKIP() << "built without lilv";
    const BenchRun run = runBench({"--check-delay", TAVRENIX_LV2_BUNDLE "@sweep=0"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out.rfind("does not move: ", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}
#endif

}  // namespace
