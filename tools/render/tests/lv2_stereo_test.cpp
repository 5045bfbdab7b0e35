// Tavrenix Stereo through the renderer: a stereo file, each channel to its side, plays what the
// stereo instance plays with the same controls (by URI, with Spread by its label, and through a
// preset); the bundle's folder, which holds both plug-ins, names the mono one, and the listing of
// either names both.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/stereo_sweep_delay.h"
#include "params/parameters.h"
#include "params/spread.h"
#include "params/stereo_presets.h"
#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

constexpr const char* kStereoUri = "urn:tavrenix:tavrenix-stereo";

// The stereo instance given values in the controls' units and a Spread mark, played over the
// channels in one go (it plays the same bits in blocks of any size).
std::vector<std::vector<float>> direct(const std::vector<std::vector<float>>& in,
                                       const PresetValues& units, int32_t spread) {
    StereoSweepDelay fx;
    for (int32_t i = 0; i < kNumParams; ++i) {
        fx.setParameter(i, normalisedFromUnits(i, units[static_cast<std::size_t>(i)]));
    }
    fx.setSpread(spread);
    std::vector<std::vector<float>> out(2, std::vector<float>(in[0].size()));
    fx.writeStereoMix(in[0].data(), in[1].data(), out[0].data(), out[1].data(),
                      static_cast<int32_t>(in[0].size()));
    return out;
}

TEST(Lv2Stereo, RendersAStereoFileAsTheStereoInstancePlaysIt) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    ScratchFolder folder;
    const Lv2Path path(tavrenixOnlyPath(folder));
    const std::vector<std::vector<float>> in = {testSignal(30000, 3), testSignal(30000, 4)};
    writeSound(folder / "in.wav", in, 44100);

    PresetValues quick = unitDefaults();
    quick[kSweep] = 1.0f;
    quick[kFeedback] = 70.0f;
    quick[kSweepTime] = 300.0f;
    const StereoPreset& chasing = kStereoPresets[kNumStereoPresets - 2];
    const struct {
        const char* what;
        std::vector<std::string> options;
        PresetValues units;
        int32_t spread;
    } cases[] = {
        {"controls, Spread by its label",
         {"--param", "sweep=Triangle", "--param", "feedback=70", "--param", "sweep_time=300",
          "--param", "spread=90°"},
         quick,
         kSpreadQuarter},
        {"a preset", {"--preset", chasing.label}, chasing.values, chasing.spread},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {folder / "in.wav", folder / "out.wav", "--overwrite",
                                         "--quiet",         "--plugin",         kStereoUri};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const Sound rendered = readSound(folder / "out.wav");
        ASSERT_EQ(rendered.info.channels, 2);
        const auto want = direct(in, c.units, c.spread);
        EXPECT_TRUE(sameSamples(want[0], rendered.channel(0))) << "left";
        EXPECT_TRUE(sameSamples(want[1], rendered.channel(1))) << "right";
    }
}

TEST(Lv2Stereo, TheBundleNamesTheMonoPluginAndListsBoth) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    ScratchFolder folder;
    const Lv2Path path(tavrenixOnlyPath(folder));
    const nlohmann::json both = {kTavrenixUri, kStereoUri};
    for (const std::string& plugin : {std::string(kTavrenixBundle), std::string(kStereoUri)}) {
        SCOPED_TRACE(plugin);
        const RunResult run = runTool({"--list", "--json", "--plugin", plugin}, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json listing = nlohmann::json::parse(run.out);
        EXPECT_EQ(listing["uri"], plugin == kStereoUri ? kStereoUri : kTavrenixUri);
        EXPECT_EQ(listing["bundlePlugins"], both);
    }
    const RunResult text = runTool({"--list", "--plugin", kStereoUri}, folder);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(
        text.out.find("bundle's plug-ins  urn:tavrenix:tavrenix urn:tavrenix:tavrenix-stereo"),
        std::string::npos)
        << text.out;
}

}  // namespace
}  // namespace render_test
