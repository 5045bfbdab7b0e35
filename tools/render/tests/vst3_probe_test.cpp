// The host's calls as a VST 3 plug-in whose controller is a class of its own sees them
// (vst3_probe_module.cpp): the effect chosen by its category, both halves initialised with the
// tool's name, the controller handed the component's state, the buses, the setup and switching
// on, a value set once reaching the processor once at the first sample, and everything undone
// in reverse before the module's exit.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/render/tests/lv2_harness.h"
#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(Vst3Probe, TheHostsCallsInOrderAndUndoneInReverse) {
    ScratchFolder folder;
    const ScopedVariable log("TAVRENIX_PROBE_LOG", folder / "calls.txt");
    const std::vector<float> input = testSignal(1000, 5);
    writeSound(folder / "in.wav", {input}, 48000);
    const RunResult run =
        runTool({folder / "in.wav", folder / "out.wav", "--quiet", "--plugin",
                 testVst3Bundle("probe"), "--param", "gain=3", "--block-size", "256"},
                folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> expected{
        "ModuleEntry",
        "component initialize tavrenix-render",
        "controller initialize",
        "getState",
        "setComponentState 8",
        "activateBus in 1",
        "activateBus out 1",
        "setupProcessing 48000 256 0 0",  // the rate, the block, 32-bit samples, real time
        "setActive 1",
        "setProcessing 1",
        "change 0.750000 at 0",  // 3 x in its units, once, before the first sample
        "setProcessing 0",
        "setActive 0",
        "controller terminate",
        "controller released",
        "component terminate",
        "component released",
        "factory released",
        "ModuleExit",
    };
    EXPECT_EQ(lines(slurp(folder / "calls.txt")), expected);
    std::vector<float> tripled;
    for (float s : input) tripled.push_back(s * 3.0f);
    EXPECT_TRUE(sameSamples(tripled, readSound(folder / "out.wav").samples));
}

// With --tempo every block comes with a context: playing (kPlaying 2), the tempo valid (kTempoValid
// 1024) at the float a time:Position would carry, the rate, and the block's first sample on the
// timeline; without it none, as the test above shows.
TEST(Vst3Probe, ATempoComesWithEveryBlockInAProcessContext) {
    ScratchFolder folder;
    const ScopedVariable log("TAVRENIX_PROBE_LOG", folder / "calls.txt");
    writeSound(folder / "in.wav", {testSignal(600, 5)}, 44100);
    const RunResult run =
        runTool({folder / "in.wav", folder / "out.wav", "--quiet", "--plugin",
                 testVst3Bundle("probe"), "--block-size", "256", "--tempo", "97.3"},
                folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> contexts;
    for (const std::string& line : lines(slurp(folder / "calls.txt"))) {
        if (line.rfind("context", 0) == 0) contexts.push_back(line);
    }
    const std::vector<std::string> expected{
        "context 1026 97.3000031 bpm 44100 Hz at 0",
        "context 1026 97.3000031 bpm 44100 Hz at 256",
        "context 1026 97.3000031 bpm 44100 Hz at 512",
    };
    EXPECT_EQ(contexts, expected);
}

// Without a setting the processor plays its own gain (2 x), and the controller, handed the
// component's state, reports that rather than its default.
TEST(Vst3Probe, TheControllerFollowsTheComponentsState) {
    ScratchFolder folder;
    const ScopedVariable log("TAVRENIX_PROBE_LOG", folder / "calls.txt");
    const std::vector<float> input = testSignal(600, 6);
    writeSound(folder / "in.wav", {input}, 44100);
    const RunResult render = runTool(
        {folder / "in.wav", folder / "out.wav", "--quiet", "--plugin", testVst3Bundle("probe")},
        folder);
    ASSERT_EQ(render.exitCode, 0) << render.err;
    std::vector<float> doubled;
    for (float s : input) doubled.push_back(s * 2.0f);
    EXPECT_TRUE(sameSamples(doubled, readSound(folder / "out.wav").samples));

    const RunResult list = runTool({"--list", "--plugin", testVst3Bundle("probe")}, folder);
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("vendor         Probe maker\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("         5  |Gain|  2           1           0           4"),
              std::string::npos)
        << list.out;
}

}  // namespace
}  // namespace render_test
