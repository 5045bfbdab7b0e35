// A render that passes full scale: an integer format clips it there and the tool says so in one
// line on standard error (even under --quiet), per output with its peak, naming a float format
// that keeps it; a float format keeps every sample and says nothing. The exit status stays 0.
#include <gtest/gtest.h>

#include <cstdio>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// A sine near full scale through the accumulating path panned fully left, with Feedback and
// Effect at full: the echoes pile up on the left output far beyond full scale, while the right
// one keeps little more than the dry sine.
std::vector<std::string> loudRender(const ScratchFolder& folder, const std::string& out) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<float> sine(11025);
    for (std::size_t i = 0; i < sine.size(); ++i) {
        sine[i] = 0.9f * static_cast<float>(
                             std::sin(2.0 * kPi * 440.0 * static_cast<double>(i) / 44100.0));
    }
    writeSound(folder / "sine.wav", {sine}, 44100);
    return {folder / "sine.wav", folder / out, "--path",  "accumulating", "--param", "PAN=0",
            "--param",           "Feedback=1", "--param", "Effect=1",     "--quiet"};
}

std::string dBFS(float peak) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

struct ClipCase {
    const char* what;
    const char* output;
    std::vector<std::string> options;
    int bits;                 // of the integer encoding; 0 for a float one, which keeps all
    const char* description;  // the format as the warning names it
    const char* keeps;        // the float format the warning suggests
};

void PrintTo(const ClipCase& c, std::ostream* out) { *out << c.what; }

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, IsReportedPerOutputWhereTheFormatClips) {
    const ClipCase& c = GetParam();
    ScratchFolder folder;
    // What the plug-in gave, kept whole in 32-bit float.
    const RunResult reference = runTool(loudRender(folder, "float.wav"), folder);
    ASSERT_EQ(reference.exitCode, 0) << reference.err;
    ASSERT_EQ(reference.err, "");
    const Sound full = readSound(folder / "float.wav");

    std::vector<std::string> args = loudRender(folder, c.output);
    args.insert(args.end(), c.options.begin(), c.options.end());
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    if (c.bits == 0) {
        EXPECT_EQ(run.err, "");
        return;
    }

    std::string counts;
    int64_t over[2] = {0, 0};
    for (int ch = 0; ch < 2; ++ch) {
        float peak = 0.0f;
        for (float v : full.channel(ch)) {
            peak = std::max(peak, std::fabs(v));
            over[ch] += std::fabs(v) > 1.0f ? 1 : 0;
        }
        counts += ch == 0 ? "" : ", ";
        counts += over[ch] == 0 ? "none of output " + std::to_string(ch + 1)
                                : std::to_string(over[ch]) + " samples of output " +
                                      std::to_string(ch + 1) + " (peak " + dBFS(peak) + ")";
    }
    ASSERT_GT(over[0], 1000) << "the left output should pass full scale often";
    EXPECT_EQ(over[1], 0) << "the right output should stay within full scale";
    EXPECT_EQ(run.err, "tavrenix-render: warning: clipped at full scale in " + folder / c.output +
                           " (" + c.description + "): " + counts +
                           "; a float format keeps them: " + c.keeps + "\n");

    // Clipped at full scale, not wrapped round: every sample is the float one held within -1..1,
    // to the encoding's step.
    const Sound written = readSound(folder / c.output);
    ASSERT_EQ(written.samples.size(), full.samples.size());
    const float step = std::ldexp(1.0f, 1 - c.bits);
    for (std::size_t i = 0; i < full.samples.size(); ++i) {
        const float held = std::clamp(full.samples[i], -1.0f, 1.0f);
        ASSERT_NEAR(written.samples[i], held, step)
            << "sample " << i / 2 << " of output " << i % 2 + 1 << " was " << full.samples[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Clipping,
    ::testing::Values(ClipCase{"16-bit WAV",
                               "out.wav",
                               {"--format", "wav16"},
                               16,
                               "WAV, 16-bit",
                               "--format wav (WAV, 32-bit float)"},
                      ClipCase{"24-bit WAV",
                               "out.wav",
                               {"--format", "wav24"},
                               24,
                               "WAV, 24-bit",
                               "--format wav (WAV, 32-bit float)"},
                      ClipCase{"16-bit AIFF",
                               "out.aiff",
                               {"--format", "aiff16"},
                               16,
                               "AIFF, 16-bit",
                               "--format aiff (AIFF, 32-bit float)"},
                      ClipCase{"FLAC by its extension, which has no float form",
                               "out.flac",
                               {},
                               24,
                               "FLAC, 24-bit",
                               "an OUT ending in .wav (WAV, 32-bit float)"},
                      ClipCase{"float WAV", "out.wav", {}, 0, "", ""},
                      ClipCase{"float AIFF", "out.aiff", {}, 0, "", ""},
                      ClipCase{"float CAF", "out.caf", {}, 0, "", ""}),
    [](const ::testing::TestParamInfo<ClipCase>& param) { return caseName(param.param.what); });

TEST(Clipping, WithoutQuietTheWarningFollowsTheSummaryOnStandardError) {
    ScratchFolder folder;
    std::vector<std::string> args = loudRender(folder, "out.wav");
    args.pop_back();  // --quiet
    args.insert(args.end(), {"--format", "wav16"});
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("rendered ", 0), 0u) << run.out;
    EXPECT_EQ(run.err.rfind("tavrenix-render: warning: clipped at full scale in ", 0), 0u)
        << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST(Clipping, ARenderWithinFullScaleSaysNothing) {
    ScratchFolder folder;
    std::vector<float> quiet = testSignal(20000, 1);
    for (float& v : quiet) v *= 0.25f;
    writeSound(folder / "in.wav", {quiet}, 44100);
    const RunResult run =
        runTool({folder / "in.wav", folder / "out.wav", "--format", "wav16", "--quiet"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace render_test
