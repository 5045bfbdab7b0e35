// Renders through LV2 plug-ins: the test mixer's samples worked out by hand for each way a file
// can feed it and each way of naming its controls, its control outputs in the summary, and
// Tavrenix's LV2 edition equal to the VST build's accumulating path, bit for bit.
#include <gtest/gtest.h>

#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// In the order of the mixer's scale points, 0 Straight, 1 Swapped, 2 Delayed. The numbers are not
// sent to the tool; mixed() only compares the names.
enum Mode { kStraight, kSwapped, kDelayed };

// Each case says its settings twice: options is what the tool is given, and the members after it
// are what feed() and mixed() work the expected samples out from. Nothing derives one from the
// other, so a change to either has to be made in both.
struct MixerCase {
    const char* what;
    std::vector<std::string> options;  // besides IN, OUT and --plugin
    int fileChannels;
    float gain;  // what the options set the mixer to
    Mode mode;
    std::optional<int> channel;  // --channel, from 1
    // The frames --tail adds, worked out by hand at the case's rate: 0.01 s at 44100 Hz is 441.
    std::size_t tailFrames = 0;
    int rate = 44100;
};

// The mixer's two inputs made from the file as the renderer's documentation says: one channel
// picked, a file with more channels mixed down (the mean of every other one), a mono one doubled.
std::vector<std::vector<float>> feed(const std::vector<std::vector<float>>& file,
                                     std::optional<int> channel) {
    // The mixer has two audio inputs. The file must have at least one channel, since its first one
    // sets the length.
    constexpr std::size_t kInputs = 2;
    std::vector<std::vector<float>> in(kInputs, std::vector<float>(file[0].size()));
    for (std::size_t k = 0; k < kInputs; ++k) {
        std::vector<std::size_t> sources;
        if (channel) {
            // The same channel goes to both inputs; --channel counts from 1 and the vector from 0.
            sources = {static_cast<std::size_t>(*channel - 1)};
        } else if (file.size() >= kInputs) {
            // With three channels, input 0 takes channels 0 and 2 and input 1 takes channel 1
            // alone. With two, each input has just its own.
            for (std::size_t j = k; j < file.size(); j += kInputs) sources.push_back(j);
        } else {
            // Reached only for a mono file, where k % 1 is 0 for both inputs.
            sources = {k % file.size()};
        }
        const float weight = 1.0f / static_cast<float>(sources.size());
        for (std::size_t i = 0; i < in[k].size(); ++i) {
            float sum = 0.0f;
            for (std::size_t j : sources) sum += file[j][i];
            // Channels 0 and 2 of a three-channel file are added and then halved; a single source
            // is passed on as it is.
            in[k][i] = sources.size() == 1 ? sum : sum * weight;
        }
    }
    return in;
}

// Works out what the mixer should write, in plain loops independent of the plug-in. The inputs are
// taken by value because the tail is appended to them here.
std::vector<std::vector<float>> mixed(std::vector<std::vector<float>> in, const MixerCase& c) {
    // The tail is silence fed in after the file's end, so the output grows by as many frames.
    for (auto& channel : in) channel.resize(channel.size() + c.tailFrames, 0.0f);
    std::vector<std::vector<float>> out(2, std::vector<float>(in[0].size(), 0.0f));
    for (std::size_t ch = 0; ch < 2; ++ch) {
        // Swapped crosses the channels: output 0 reads input 1 and output 1 reads input 0.
        const auto& source = in[c.mode == kSwapped ? 1 - ch : ch];
        for (std::size_t i = 0; i < source.size(); ++i) {
            if (c.mode == kDelayed) {
                // One frame late, so frame 0 stays silent. Without a tail the last input frame has
                // nowhere to go and is dropped; with 441 frames of tail after 5000, input frame
                // 4999 comes out at frame 5000.
                if (i + 1 < source.size()) out[ch][i + 1] = source[i] * c.gain;
            } else {
                out[ch][i] = source[i] * c.gain;
            }
        }
    }
    return out;
}

void PrintTo(const MixerCase& c, std::ostream* out) { *out << c.what; }

class MixerRender : public ::testing::TestWithParam<MixerCase> {};

TEST_P(MixerRender, GivesTheSamplesWorkedOutByHand) {
    const MixerCase& c = GetParam();
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    std::vector<std::vector<float>> file;
    for (int ch = 0; ch < c.fileChannels; ++ch) {
        file.push_back(testSignal(5000, static_cast<uint32_t>(ch + 11)));
    }
    writeSound(folder / "in.wav", file, c.rate);
    // Computed from the samples in memory, not read back from in.wav, so the tool's reading of the
    // file is under test as well.
    const auto expected = mixed(feed(file, c.channel), c);

    std::vector<std::string> args{folder / "in.wav", folder / "out.wav", "--quiet", "--plugin",
                                  kMixer};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Sound out = readSound(folder / "out.wav");
    EXPECT_EQ(out.info.samplerate, c.rate);
    // The mixer has two outputs even when the file has one channel or three. This must hold before
    // the loop reads channels 0 and 1.
    ASSERT_EQ(out.info.channels, 2);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(sameSamples(expected[static_cast<std::size_t>(ch)], out.channel(ch)))
            << "output " << ch;
    }
}

// Among the cases, " GAIN =3" has spaces round the name as well as capitals, and the later
// gain=0.5 overrides it. A block size of 333 does not divide the 5000 frames: 15 blocks make 4995
// and the last holds 5. A block size of 1 makes each frame a block, the smallest there can be.
INSTANTIATE_TEST_SUITE_P(
    Lv2, MixerRender,
    ::testing::Values(
        MixerCase{"stereo at the defaults", {}, 2, 1.0f, kStraight, {}},
        MixerCase{
            "gain by symbol in the ports units", {"--param", "gain=2.5"}, 2, 2.5f, kStraight, {}},
        MixerCase{"names in any case and a scale point label, a later value winning",
                  {"--param", " GAIN =3", "--param", "Mode=swapped", "--param", "gain=0.5"},
                  2,
                  0.5f,
                  kSwapped,
                  {}},
        MixerCase{"controls by index among the control inputs, a tail",
                  {"--param", "1=2", "--param", "0=4", "--tail", "0.01"},
                  2,
                  4.0f,
                  kDelayed,
                  {},
                  441},
        MixerCase{
            "a mono file into both inputs", {"--param", "gain=0.25"}, 1, 0.25f, kStraight, {}},
        MixerCase{"three channels mixed down into two, odd blocks",
                  {"--block-size", "333", "--param", "mode=Delayed"},
                  3,
                  1.0f,
                  kDelayed,
                  {}},
        MixerCase{"one channel picked for both inputs, one frame per block, 48 kHz",
                  {"--channel", "2", "--block-size", "1"},
                  2,
                  1.0f,
                  kStraight,
                  2,
                  0,
                  48000}),
    [](const ::testing::TestParamInfo<MixerCase>& param) { return caseName(param.param.what); });

TEST(Lv2Summary, ReportsTheControlOutputsAndTheLatency) {
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    std::vector<float> input(1000, 0.0f);
    // A single sample in silence, negative so that the peak shows as a magnitude: -0.375 times the
    // gain of 2 is -0.75, reported as 0.75. Both are exact in binary, so the printed number needs
    // no rounding.
    input[500] = -0.375f;
    writeSound(folder / "in.wav", {input}, 44100);
    // Run without --quiet, because the summary on standard output is what is tested.
    const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--plugin", kMixer,
                                   "--param", "mode=Delayed", "--param", "gain=2"},
                                  folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    // The piece ends in the newline, so the control outputs close the summary line. The latency of
    // 1 is the frame by which Delayed holds the signal back.
    EXPECT_NE(run.out.find("; control outputs: peak=0.75, latency=1 samples\n"), std::string::npos)
        << run.out;
}

// The LV2 edition's controls take values in the units the VST display shows (ms, %, the SWEEP
// mode's number), by symbol or by the VST parameters' names, and a scale point's label, which only
// LV2 has; the VST build the normalised values they stand for.
struct EditionCase {
    const char* what;
    // The two lists must describe the same sound in each edition's own units; both empty means
    // both editions are left at their starting values.
    std::vector<std::string> lv2, vst;  // --param settings
    int32_t block;
};

void PrintTo(const EditionCase& c, std::ostream* out) { *out << c.what; }

class TavrenixEditions : public ::testing::TestWithParam<EditionCase> {};

// Puts --param before each setting, keeping their order. The arguments are taken by value, so a
// caller can pass a braced list and go on adding to the result.
std::vector<std::string> withParams(std::vector<std::string> args,
                                    const std::vector<std::string>& settings) {
    for (const std::string& s : settings) {
        args.push_back("--param");
        args.push_back(s);
    }
    return args;
}

TEST_P(TavrenixEditions, Lv2RenderEqualsTheVstAccumulatingRender) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const EditionCase& c = GetParam();
    ScratchFolder folder;
    // Holds a link to the one bundle, so the lookup by URI cannot land on another copy installed
    // on the machine. It comes after folder because it points into it.
    const Lv2Path path(tavrenixOnlyPath(folder));
    writeSound(folder / "in.wav", {testSignal(30000, 7), testSignal(30000, 8)}, 44100);
    // Shared by both renders, since a difference in tail or block size would make them differ for
    // reasons other than the edition. The tail of 0.3 s is 13230 frames at 44100 Hz, so what still
    // sounds after the input is compared too.
    const std::vector<std::string> common{"--quiet", "--tail", "0.3", "--block-size",
                                          std::to_string(c.block)};

    // No --plugin is given here, and the path is named outright so that the reference does not
    // rest on the tool's default.
    auto vstArgs =
        withParams({folder / "in.wav", folder / "vst.wav", "--path", "accumulating"}, c.vst);
    vstArgs.insert(vstArgs.end(), common.begin(), common.end());
    const RunResult vst = runTool(vstArgs, folder);
    ASSERT_EQ(vst.exitCode, 0) << vst.err;
    const Sound expected = readSound(folder / "vst.wav");

    // By URI, found along LV2_PATH, and by the bundle's folder.
    for (const std::string& plugin : {std::string(kTavrenixUri), std::string(kTavrenixBundle)}) {
        // Both passes run the same checks, so a failure has to say which way of naming the plug-in
        // it belongs to.
        SCOPED_TRACE(plugin);
        // The second pass writes over the first one's lv2.wav, which needs --overwrite.
        auto lv2Args = withParams(
            {folder / "in.wav", folder / "lv2.wav", "--overwrite", "--plugin", plugin}, c.lv2);
        lv2Args.insert(lv2Args.end(), common.begin(), common.end());
        const RunResult lv2 = runTool(lv2Args, folder);
        ASSERT_EQ(lv2.exitCode, 0) << lv2.err;
        EXPECT_EQ(lv2.err, "");
        const Sound rendered = readSound(folder / "lv2.wav");
        ASSERT_EQ(rendered.info.channels, 2);
        // Checked apart from the samples, so that a tail of the wrong length shows as a number of
        // frames.
        EXPECT_EQ(rendered.info.frames, expected.info.frames);
        EXPECT_TRUE(sameSamples(expected.samples, rendered.samples));
    }
}

// Each pair was matched by hand. Percentages are hundredths on the VST side, feedback=90 against
// 0.9 and Effect=80 against 0.8, while 1.5151515 for range and Delay stands for a full 1. The last
// case uses the VST parameters' names for both editions, with sweep given as its number, 2,
// instead of a label. The block sizes differ so that equality is tried at several.
INSTANTIATE_TEST_SUITE_P(
    Lv2, TavrenixEditions,
    ::testing::Values(EditionCase{"program 0 as it starts", {}, {}, 512},
                      EditionCase{
                          "a quick triangle sweep by label, high feedback",
                          {"sweep=Triangle", "feedback=90", "range=1.5151515", "sweep_time=300"},
                          {"SWEEP=0.5", "Feedback=0.9", "Range=1", "SweepTime=0.015"},
                          64},
                      EditionCase{"sweep off by label, a long delay, panned by a mark",
                                  {"sweep=OFF", "Delay=1.5151515", "pan=left"},
                                  {"SWEEP=0", "Delay=1", "PAN=0"},
                                  1000},
                      EditionCase{"the same names for both editions",
                                  {"PAN=-40", "Effect=80", "SWEEP=2"},
                                  {"PAN=0.3", "Effect=0.8", "SWEEP=0.9"},
                                  256}),
    [](const ::testing::TestParamInfo<EditionCase>& param) { return caseName(param.param.what); });

}  // namespace
}  // namespace render_test
