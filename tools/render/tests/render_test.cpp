// Renders through the tool compared with the same plug-in driven by hand through the host
// library: the tool may add nothing and lose nothing between the file and the plug-in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <limits>
#include <thread>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// Most tests write an input file into a scratch folder, run the tool on it and read the result
// back. PluginRender holds each configuration twice, as command-line options and as a
// DirectRender, so a change to one half of a RenderCase needs the same change in the other. The
// ZamDelay test applies the same comparison to an installed plug-in. The remaining tests cover the
// output's file format, the printed summary, samples that are not finite, and what stays in the
// folder after an interruption.
struct RenderCase {
    const char* what;
    std::vector<std::string> options;  // besides IN and OUT
    DirectRender direct;               // the same settings, given by hand
    // The cases are initialised by position, so one that sets a later field must spell out those
    // before it: the three-channel case writes 3, 44100 and 30000 only to reach feed.
    int fileChannels = 1;              // of the input file
    int rate = 44100;
    std::size_t frames = 30000;
    // How the plug-in's one input is made from the file: -1 the mean of all channels, else one.
    int feed = -1;
};

// The tail is in frames here but in seconds on the command line, so the two must agree at the
// file's rate: "--tail 0.25" at 44100 Hz is 11025. The rate has its own default and must be passed
// again when the case's file is not at 44100 Hz. An empty program means that none is set.
DirectRender direct(int32_t block, std::optional<int32_t> program,
                    std::vector<std::pair<int32_t, float>> parameters, bool accumulating,
                    std::size_t tailFrames, int rate = 44100, std::string plugin = kPlugin) {
    DirectRender d;
    d.plugin = std::move(plugin);
    d.block = block;
    d.program = program;
    d.parameters = std::move(parameters);
    d.accumulating = accumulating;
    d.tailFrames = tailFrames;
    d.rate = rate;
    return d;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in RenderCase's namespace; a
// failure then prints the case's name instead of the bytes of the struct.
void PrintTo(const RenderCase& c, std::ostream* out) { *out << c.what; }

class PluginRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(PluginRender, GivesTheSamplesOfTheHostLibraryDrivenByHand) {
    const RenderCase& c = GetParam();
    ScratchFolder folder;
    std::vector<std::vector<float>> file;
    for (int ch = 0; ch < c.fileChannels; ++ch) {
        // The second argument differs from channel to channel, so that a wrong channel picked or
        // left out of the mix can show in the samples.
        file.push_back(testSignal(c.frames, static_cast<uint32_t>(ch + 1)));
    }
    writeSound(folder / "in.wav", file, c.rate);

    std::vector<float> input(c.frames);
    for (std::size_t i = 0; i < c.frames; ++i) {
        // feed counts from zero and --channel from one: "--channel 2" goes with feed 1.
        if (c.feed >= 0) {
            input[i] = file[static_cast<std::size_t>(c.feed)][i];
        } else if (c.fileChannels == 1) {
            input[i] = file[0][i];
        } else {
            // Sum in channel order, then multiply by the reciprocal. With three channels 1/3 is
            // already rounded, so dividing the sum instead could differ in the last bit and no
            // longer match the tool.
            float sum = 0.0f;
            for (const auto& ch : file) sum += ch[i];
            input[i] = sum * (1.0f / static_cast<float>(c.fileChannels));
        }
    }
    const auto expected = c.direct.run({input});

    std::vector<std::string> args{folder / "in.wav", folder / "out.wav", "--quiet"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // With --quiet a successful render prints nothing on either stream.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");

    const Sound out = readSound(folder / "out.wav");
    EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    EXPECT_EQ(out.info.samplerate, c.rate);
    ASSERT_EQ(out.info.channels, 2);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_TRUE(sameSamples(expected[static_cast<std::size_t>(ch)], out.channel(ch)))
            << "output " << ch;
    }
    // The whole listing is compared, so a temporary file left behind after a successful render
    // fails the test too.
    EXPECT_EQ(folder.names(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// Parameter indices: 0 Delay, 1 Effect, 2 Feedback, 3 SweepTime, 4 Range, 5 SWEEP, 6 PAN.
INSTANTIATE_TEST_SUITE_P(
    Settings, PluginRender,
    ::testing::Values(
        RenderCase{"the plug-in as it starts", {}, direct(512, {}, {}, false, 0)},
        RenderCase{"program 0, names in any case and with spaces, a later value winning",
                   {"--program", "0", "--param", "sweep=0.5", "--param", "  FEEDBACK =0.9",
                    "--param", "Delay=0.9", "--param", "delay=0.3"},
                   direct(512, 0, {{5, 0.5f}, {2, 0.9f}, {0, 0.9f}, {0, 0.3f}}, false, 0)},
        RenderCase{"parameters by index, a program other than 0",
                   {"--program", "7", "--param", "4=1", "--param", "3=0.05"},
                   direct(512, 7, {{4, 1.0f}, {3, 0.05f}}, false, 0)},
        RenderCase{"accumulating path, panned, small blocks, a tail",
                   {"--path", "accumulating", "--param", "PAN=0.1", "--block-size", "64", "--tail",
                    "0.25"},
                   direct(64, {}, {{6, 0.1f}}, true, 11025)},
        RenderCase{"a stereo file mixed down, blocks that do not divide its length",
                   {"--block-size", "1000", "--param", "SWEEP=0"},
                   direct(1000, {}, {{5, 0.0f}}, false, 0),
                   2},
        RenderCase{"one channel of three picked",
                   {"--channel", "2", "--tail", "0.1"},
                   direct(512, {}, {}, false, 4410),
                   3,
                   44100,
                   30000,
                   1},
        RenderCase{"a file at 48 kHz, one frame per block",
                   {"--block-size", "1", "--path", "accumulating"},
                   direct(1, {}, {}, true, 0, 48000),
                   1,
                   48000,
                   6000},
        RenderCase{"input length a multiple of the block, then a tail",
                   {"--block-size", "500", "--tail", "0.5"},
                   direct(500, {}, {}, false, 22050),
                   1,
                   44100,
                   30000},
        // The probe's replacing output is the rate and block size the host reports to it, its
        // accumulating output the input added to what the host handed it.
        RenderCase{"the plug-in told the file's rate and the block size, the tool's rounding kept",
                   {"--plugin", testPlugin("host_probe"), "--block-size", "100"},
                   direct(100, {}, {}, false, 0, 48000, testPlugin("host_probe")),
                   1,
                   48000,
                   1000},
        RenderCase{
            "the accumulating path given zeroed outputs every block",
            {"--plugin", testPlugin("host_probe"), "--path", "accumulating", "--block-size", "128"},
            direct(128, {}, {}, true, 0, 44100, testPlugin("host_probe")),
            1,
            44100,
            1000}),
    [](const ::testing::TestParamInfo<RenderCase>& param) { return caseName(param.param.what); });

// The plug-in comes from the system, not from this build, so the test is skipped where it is not
// installed.
TEST(ThirdPartyPlugin, ZamDelayRendersAsDrivenByHand) {
    if (!fs::exists(kZamDelay))
        GTEST_SKIP() << kZamDelay << " is not installed (Debian: zam-plugins)";
    ScratchFolder folder;
    // Stereo in, so that the mixdown to ZamDelay's one input is exercised too.
    const auto left = testSignal(40000, 5);
    const auto right = testSignal(40000, 6);
    writeSound(folder / "in.wav", {left, right}, 44100);
    std::vector<float> mono(left.size());
    for (std::size_t i = 0; i < mono.size(); ++i) mono[i] = (left[i] + right[i]) * 0.5f;

    DirectRender d;
    d.plugin = kZamDelay;
    // These settings mirror the options given to the tool below: blocks of 256, and a tail of 0.5
    // s, which is 22050 frames at 44100 Hz. Feedback is set by index here and by name there, so
    // the tool's name lookup is tested as well.
    d.block = 256;
    d.tailFrames = 22050;
    d.parameters = {{7, 0.5f}};  // Feedback
    const auto expected = d.run({mono});

    const RunResult run =
        runTool({folder / "in.wav", folder / "out.wav", "--plugin", kZamDelay, "--param",
                 "feedback=0.5", "--block-size", "256", "--tail", "0.5"},
                folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound out = readSound(folder / "out.wav");
    ASSERT_EQ(out.info.channels, 1);
    EXPECT_TRUE(sameSamples(expected[0], out.channel(0)));
    // The delay did something: what comes out is not what went in.
    std::vector<float> dry = mono;
    // Pad the dry signal with silence to the length of the render, tail included; otherwise the
    // difference in length alone could make the two unequal.
    dry.resize(expected[0].size(), 0.0f);
    EXPECT_FALSE(sameSamples(dry, out.channel(0)));
}

struct FormatCase {
    const char* output;
    std::vector<std::string> options;
    // libsndfile's container and sample encoding combined in one value, so that a single
    // comparison checks both.
    int format;
};

class OutputFormats : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OutputFormats, FollowTheExtensionUnlessNamed) {
    const FormatCase& c = GetParam();
    ScratchFolder folder;
    // The input is 16-bit FLAC while "out.flac" is expected to hold 24 bits, which shows that the
    // encoding follows the output's name and not the input.
    writeSound(folder / "in.flac", {testSignal(8000, 1)}, 44100, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    std::vector<std::string> args{folder / "in.flac", folder / c.output, "--quiet"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Sound out = readSound(folder / c.output);
    EXPECT_EQ(out.info.format, c.format);
    EXPECT_EQ(out.info.channels, 2);
    EXPECT_EQ(out.info.frames, 8000);
}

INSTANTIATE_TEST_SUITE_P(
    Extensions, OutputFormats,
    ::testing::Values(
        FormatCase{"out.WAV", {}, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        FormatCase{"out.flac", {}, SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
        FormatCase{"out.aiff", {}, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        FormatCase{"out.ogg", {}, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
        FormatCase{"out.caf", {}, SF_FORMAT_CAF | SF_FORMAT_FLOAT},
        FormatCase{"out.wav", {"--format", "wav16"}, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        FormatCase{"out.raw-take", {"--format", "flac16"}, SF_FORMAT_FLAC | SF_FORMAT_PCM_16}));

TEST(Summary, OneLineWithLengthPeaksAndSpeedUnlessQuiet) {
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(44100, 1)}, 44100);
    // No --quiet here, since the summary is what is tested. One second of input and one of tail
    // make the 2.00 s and 88200 frames expected below.
    const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--tail", "1"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // This must come before the newline check: on an empty string find gives npos and size() - 1
    // wraps round to the same value, so that check would pass.
    ASSERT_FALSE(run.out.empty());
    // The first newline is also the last character, so there is exactly one line and it is
    // terminated.
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
    EXPECT_NE(run.out.find("rendered 2.00 s (88200 frames at 44100 Hz)"), std::string::npos)
        << run.out;
    // One peak per output, in dBFS.
    const auto peaks = run.out.find("peak per output: ");
    ASSERT_NE(peaks, std::string::npos) << run.out;
    const std::string rest = run.out.substr(peaks);
    // One comma means two peaks, one for each output. The count runs to the end of the output, so
    // a comma added anywhere later in the summary would break it.
    EXPECT_EQ(std::count(rest.begin(), rest.end(), ','), 1) << run.out;
    EXPECT_NE(run.out.find("x real time"), std::string::npos) << run.out;
}

TEST(Summary, CountsSamplesThatAreNotFinite) {
    ScratchFolder folder;
    std::vector<float> input = testSignal(1000, 1);
    input[10] = std::numeric_limits<float>::quiet_NaN();
    input[20] = std::numeric_limits<float>::infinity();
    input[30] = -std::numeric_limits<float>::infinity();
    writeSound(folder / "in.wav", {input}, 44100);
    // The probe's accumulating path adds its input to both outputs.
    const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--plugin",
                                   testPlugin("host_probe"), "--path", "accumulating"},
                                  folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Three such samples in the input reach both outputs, which makes six: the count is over all
    // channels, not over frames.
    EXPECT_NE(run.out.find("; 6 samples are not finite (NaN or infinite)\n"), std::string::npos)
        << run.out;
    const Sound out = readSound(folder / "out.wav");
    // A NaN is not equal to itself under ==, so this relies on sameSamples comparing in a way that
    // lets sample 10 match.
    EXPECT_TRUE(sameSamples(input, out.channel(0)));
    EXPECT_TRUE(sameSamples(input, out.channel(1)));
}

TEST(Interruption, LeavesNeitherTheOutputNorItsTemporaryFile) {
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(4410, 1)}, 44100);
    // A day of tail: the render is still going when the signal comes.
    ToolProcess tool({folder / "in.wav", folder / "out.wav", "--tail", "86400", "--quiet"}, folder);
    // kill() treats zero and negative numbers as process groups or as every process it may signal,
    // so the test must stop here if the tool did not start.
    ASSERT_GT(tool.pid(), 0);
    // Wait for the temporary file to appear, so that the signal comes while it is being written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Two names mean the input and the temporary file. The deadline keeps a tool that never
    // creates one from hanging the test, and the assertion below then reports it.
    while (folder.names().size() < 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(folder.names().size(), 2u) << "no temporary file appeared";
    ::kill(tool.pid(), SIGINT);
    const RunResult run = tool.wait();
    // 130 is the shell's convention for a process ended by a signal: 128 plus 2, the number of
    // SIGINT.
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_EQ(folder.names(), std::vector<std::string>{"in.wav"});
}

}  // namespace
}  // namespace render_test
