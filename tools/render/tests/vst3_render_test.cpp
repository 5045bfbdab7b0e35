// Renders through VST 3 bundles: Debian's ZamDelay at its own defaults, a bundle found by its
// name in the VST 3 folders, and Tavrenix's VST 3 edition against its LV2 edition, which run the
// same core through the same mix and so must agree to the bit.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/render/tests/lv2_harness.h"
#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

std::vector<std::string> withParams(std::vector<std::string> args,
                                    const std::vector<std::string>& settings) {
    for (const std::string& s : settings) {
        args.push_back("--param");
        args.push_back(s);
    }
    return args;
}

double energy(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return sum;
}

TEST(Vst3Render, ZamDelayAtItsDefaultsEchoesIntoTheTail) {
    if (!haveZamDelayVst3()) GTEST_SKIP() << kZamDelayVst3 << " is not installed";
    ScratchFolder folder;
    constexpr std::size_t kFrames = 30000;
    writeSound(folder / "in.wav", {testSignal(kFrames, 3)}, 44100);
    const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--quiet", "--plugin",
                                   kZamDelayVst3, "--tail", "0.5"},
                                  folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Sound out = readSound(folder / "out.wav");
    EXPECT_EQ(out.info.channels, 1);  // ZamDelay's one output
    EXPECT_EQ(out.info.samplerate, 44100);
    ASSERT_EQ(out.info.frames, static_cast<sf_count_t>(kFrames + 22050));
    for (float s : out.samples) ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(energy(out.samples, 0, kFrames), 1.0);
    // Its default delay is 160 ms, half wet, no feedback: the last 160 ms of the input ring on
    // into the tail, and nothing after them.
    const std::size_t delay = 7056;
    EXPECT_GT(energy(out.samples, kFrames, kFrames + delay), 0.1);
    EXPECT_LT(energy(out.samples, kFrames + delay + 512, out.samples.size()), 1e-6);
}

TEST(Vst3Render, ZamDelayFeedbackByTitleRingsLonger) {
    if (!haveZamDelayVst3()) GTEST_SKIP() << kZamDelayVst3 << " is not installed";
    ScratchFolder folder;
    constexpr std::size_t kFrames = 30000;
    writeSound(folder / "in.wav", {testSignal(kFrames, 3)}, 44100);
    const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--quiet", "--plugin",
                                   kZamDelayVst3, "--tail", "0.5", "--param", " feedback = 0.7"},
                                  folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound out = readSound(folder / "out.wav");
    for (float s : out.samples) ASSERT_TRUE(std::isfinite(s));
    EXPECT_GT(energy(out.samples, kFrames + 7056 + 512, out.samples.size()), 1e-3);
}

// A bundle given by its name alone is the one in the first VST 3 folder that has it: ~/.vst3
// before the system's.
TEST(Vst3Render, ABundleByNameIsFoundInTheVst3Folders) {
    ScratchFolder folder;
    fs::create_directory(folder / ".vst3");
    fs::create_directory_symlink(kTavrenixVst3, folder / ".vst3/tavrenix.vst3");
    const ScopedVariable home("HOME", folder.path().string());
    writeSound(folder / "in.wav", {testSignal(5000, 4)}, 44100);
    const auto byPath =
        withParams({folder / "in.wav", folder / "path.wav", "--quiet", "--plugin", kTavrenixVst3},
                   {"Feedback=60"});
    const auto byName =
        withParams({folder / "in.wav", folder / "name.wav", "--quiet", "--plugin", "tavrenix.vst3"},
                   {"Feedback=60"});
    for (const auto& args : {byPath, byName}) {
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    EXPECT_TRUE(sameSamples(readSound(folder / "path.wav").samples,
                            readSound(folder / "name.wav").samples));
    if (haveZamDelayVst3()) {
        const RunResult zam =
            runTool({folder / "in.wav", folder / "zam.wav", "--quiet", "--plugin", "ZamDelay.vst3"},
                    folder);
        EXPECT_EQ(zam.exitCode, 0) << zam.err;
    }
}

// At 44.1 kHz, the rate the VST edition counts its delays and sweep in, the two editions agree
// to the bit when the settings do: values in units that are exactly the VST edition's normalised
// ones (binary fractions, and the ends of the ranges).
TEST(Vst3Render, At44100PlaysAsTheVstAccumulatingPathWithTheSameSettings) {
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(30000, 5)}, 44100);
    const std::vector<std::string> common{"--quiet", "--tail", "0.3"};
    auto vst3 = withParams({folder / "in.wav", folder / "vst3.wav", "--plugin", kTavrenixVst3},
                           {"Delay=0", "Effect=81.25", "Feedback=62.5", "Sweep Time=1250",
                            "Range=1.5151515", "Sweep=Triangle", "Pan=-50"});
    auto vst = withParams({folder / "in.wav", folder / "vst.wav", "--path", "accumulating"},
                          {"Delay=0", "Effect=0.8125", "Feedback=0.625", "SweepTime=0.0625",
                           "Range=1", "SWEEP=0.5", "PAN=0.25"});
    for (auto* args : {&vst3, &vst}) {
        args->insert(args->end(), common.begin(), common.end());
        const RunResult run = runTool(*args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
    }
    const Sound fromVst3 = readSound(folder / "vst3.wav");
    const Sound fromVst = readSound(folder / "vst.wav");
    EXPECT_EQ(fromVst3.info.frames, fromVst.info.frames);
    EXPECT_TRUE(sameSamples(fromVst.samples, fromVst3.samples));
}

// Each setting in both editions' words: the VST 3 parameters' titles, the LV2 controls' symbols,
// the same values in the same units.
struct EditionCase {
    const char* what;
    std::vector<std::string> vst3, lv2;
    int32_t block;
};

void PrintTo(const EditionCase& c, std::ostream* out) { *out << c.what; }

class Vst3AndLv2Editions : public ::testing::TestWithParam<std::tuple<EditionCase, int>> {};

TEST_P(Vst3AndLv2Editions, RenderTheSameBits) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const auto& [c, rate] = GetParam();
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(30000, 7), testSignal(30000, 8)}, rate);
    const std::vector<std::string> common{"--quiet", "--tail", "0.3", "--block-size",
                                          std::to_string(c.block)};
    auto vst3Args =
        withParams({folder / "in.wav", folder / "vst3.wav", "--plugin", kTavrenixVst3}, c.vst3);
    auto lv2Args =
        withParams({folder / "in.wav", folder / "lv2.wav", "--plugin", kTavrenixBundle}, c.lv2);
    vst3Args.insert(vst3Args.end(), common.begin(), common.end());
    lv2Args.insert(lv2Args.end(), common.begin(), common.end());
    for (const auto& args : {vst3Args, lv2Args}) {
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    const Sound vst3 = readSound(folder / "vst3.wav");
    const Sound lv2 = readSound(folder / "lv2.wav");
    ASSERT_EQ(vst3.info.channels, 2);
    EXPECT_EQ(vst3.info.samplerate, rate);
    EXPECT_EQ(vst3.info.frames, lv2.info.frames);
    EXPECT_TRUE(sameSamples(lv2.samples, vst3.samples));
}

INSTANTIATE_TEST_SUITE_P(
    Tavrenix, Vst3AndLv2Editions,
    ::testing::Combine(
        ::testing::Values(
            EditionCase{"as it starts", {}, {}, 512},
            EditionCase{"a quick triangle sweep by label, high feedback",
                        {"Sweep=Triangle", "Feedback=99", "Range=1.5151515", "Sweep Time=300"},
                        {"sweep=Triangle", "feedback=99", "range=1.5151515", "sweep_time=300"},
                        64},
            EditionCase{"sweep off, a long delay, panned left, by ID",
                        {"5=0", "0=1.5151515", "6=-100", "1=80"},
                        {"sweep=OFF", "delay=1.5151515", "pan=-100", "effect=80"},
                        1000},
            EditionCase{"a sine sweep panned right of centre",
                        {"Sweep=Sin", "Pan=40", "Effect=65", "Range=0.7"},
                        {"sweep=Sin", "pan=40", "effect=65", "range=0.7"},
                        256}),
        ::testing::Values(44100, 48000, 96000, 192000)),
    [](const ::testing::TestParamInfo<std::tuple<EditionCase, int>>& param) {
        return caseName(std::get<0>(param.param).what) + "_at_" +
               std::to_string(std::get<1>(param.param));
    });

}  // namespace
}  // namespace render_test
