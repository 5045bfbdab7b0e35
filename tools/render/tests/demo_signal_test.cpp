// The demo's dry signal: the same file on every machine for a seed, at the level the demo counts
// on, and the tool's care for existing files.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

TEST(DemoSignal, IsSevenSecondsOfMonoAtMinusNineDecibelsTheSameForASeed) {
    ScratchFolder folder;
    for (const char* name : {"a.wav", "b.wav"}) {
        const RunResult run = runTool({folder / name}, folder, kDemoSignalTool);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
        // Written in different seconds, as a slow machine does: the bytes must not carry the time.
        if (std::string(name) == "a.wav")
            std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    }
    EXPECT_EQ(slurp(folder / "a.wav"), slurp(folder / "b.wav"));

    const Sound a = readSound(folder / "a.wav");
    EXPECT_EQ(a.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(a.info.channels, 1);
    EXPECT_EQ(a.info.samplerate, 44100);
    EXPECT_EQ(a.info.frames, 7 * 44100);
    float peak = 0.0f;
    for (float v : a.samples) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(20.0 * std::log10(static_cast<double>(peak)), -9.0, 0.01);

    ASSERT_EQ(runTool({folder / "c.wav", "--seed", "2"}, folder, kDemoSignalTool).exitCode, 0);
    EXPECT_NE(slurp(folder / "a.wav"), slurp(folder / "c.wav"));
    ASSERT_EQ(runTool({folder / "d.flac", "--rate", "48000"}, folder, kDemoSignalTool).exitCode, 0);
    EXPECT_EQ(readSound(folder / "d.flac").info.frames, 7 * 48000);
}

TEST(DemoSignal, KeepsAnExistingFileUnlessToldToReplaceIt) {
    ScratchFolder folder;
    std::ofstream(folder / "dry.wav") << "keep me";
    const RunResult refused = runTool({folder / "dry.wav"}, folder, kDemoSignalTool);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
    EXPECT_NE(refused.err.find("exists already"), std::string::npos) << refused.err;
    EXPECT_EQ(slurp(folder / "dry.wav"), "keep me");

    ASSERT_EQ(runTool({folder / "dry.wav", "--overwrite"}, folder, kDemoSignalTool).exitCode, 0);
    EXPECT_EQ(readSound(folder / "dry.wav").info.frames, 7 * 44100);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"dry.wav"});
}

}  // namespace
}  // namespace render_test
