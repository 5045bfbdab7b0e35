// Tavrenix Stereo, the VST 3 module's second class, through the renderer: chosen by --class, it
// plays a stereo file, each channel to its side, and must render the LV2 stereo plug-in's bits
// for the same settings in either edition's words, Spread by its labels, the presets by name and
// Sync with a tempo among them; its listing names the module's classes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/render/tests/lv2_harness.h"
#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

constexpr const char* kStereoUri = "urn:tavrenix:tavrenix-stereo";
constexpr const char* kStereoCid = "54617672656E6978537472656F563533";
constexpr const char* kMonoCid = "54617672656E69785377656570445633";

// One setting in both editions' words: the VST 3 options and the LV2 ones.
struct StereoCase {
    const char* what;
    std::vector<std::string> vst3, lv2;
};

void PrintTo(const StereoCase& c, std::ostream* out) { *out << c.what; }

class Vst3StereoClass : public ::testing::TestWithParam<std::tuple<StereoCase, int>> {};

TEST_P(Vst3StereoClass, RendersTheLv2StereoPluginsBits) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const auto& [c, rate] = GetParam();
    ScratchFolder folder;
    const Lv2Path path(tavrenixOnlyPath(folder));
    // Two different channels, so that a side fed the other's channel, or their mean, shows.
    writeSound(folder / "in.wav", {testSignal(30000, 11), testSignal(30000, 12)}, rate);
    const std::vector<std::string> common{"--quiet", "--tail", "0.3", "--block-size", "300"};
    std::vector<std::string> vst3Args{folder / "in.wav", folder / "vst3.wav", "--plugin",
                                      kTavrenixVst3,     "--class",           "Tavrenix Stereo"};
    std::vector<std::string> lv2Args{folder / "in.wav", folder / "lv2.wav", "--plugin", kStereoUri};
    vst3Args.insert(vst3Args.end(), c.vst3.begin(), c.vst3.end());
    lv2Args.insert(lv2Args.end(), c.lv2.begin(), c.lv2.end());
    for (auto* args : {&vst3Args, &lv2Args}) {
        args->insert(args->end(), common.begin(), common.end());
        const RunResult run = runTool(*args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    const Sound vst3 = readSound(folder / "vst3.wav");
    const Sound lv2 = readSound(folder / "lv2.wav");
    ASSERT_EQ(vst3.info.channels, 2);
    EXPECT_EQ(vst3.info.samplerate, rate);
    EXPECT_EQ(vst3.info.frames, lv2.info.frames);
    EXPECT_TRUE(sameSamples(lv2.channel(0), vst3.channel(0))) << "left";
    EXPECT_TRUE(sameSamples(lv2.channel(1), vst3.channel(1))) << "right";
}

INSTANTIATE_TEST_SUITE_P(
    Tavrenix, Vst3StereoClass,
    ::testing::Combine(
        ::testing::Values(
            StereoCase{"as it starts, at 180 degrees", {}, {}},
            StereoCase{"0 degrees, a quick triangle sweep",
                       {"--param", "Spread=0°", "--param", "Sweep=Triangle", "--param",
                        "Sweep Time=300", "--param", "Feedback=70"},
                       {"--param", "spread=0°", "--param", "sweep=Triangle", "--param",
                        "sweep_time=300", "--param", "feedback=70"}},
            StereoCase{
                "90 degrees, a long delay by ID",
                {"--param", "6=90°", "--param", "0=1.5151515", "--param", "1=80"},
                {"--param", "spread=90°", "--param", "delay=1.5151515", "--param", "effect=80"}},
            StereoCase{"180 degrees by its label, a sine sweep",
                       {"--param", "Spread=180°", "--param", "Sweep=Sin", "--param", "Range=0.7"},
                       {"--param", "spread=180°", "--param", "sweep=Sin", "--param", "range=0.7"}},
            StereoCase{"a stereo preset by its name",
                       {"--param", "Program=Chasing Jets"},
                       {"--preset", "Chasing Jets"}},
            StereoCase{"synced to a tempo at 90 degrees",
                       {"--param", "Sync=1 beat", "--param", "Spread=90°", "--tempo", "128"},
                       {"--param", "sync=1 beat", "--param", "spread=90°", "--tempo", "128"}}),
        ::testing::Values(44100, 48000)),
    [](const ::testing::TestParamInfo<std::tuple<StereoCase, int>>& param) {
        return caseName(std::get<0>(param.param).what) + "_at_" +
               std::to_string(std::get<1>(param.param));
    });

// The class by its name in another case or by its CID in lower case is the same class; without
// --class the module's first, the mono one, as before.
TEST(Vst3StereoClass, IsChosenByNameOrCidAndListsTheModulesClasses) {
    ScratchFolder folder;
    const nlohmann::json classes = {{{"name", "Tavrenix"}, {"cid", kMonoCid}},
                                    {{"name", "Tavrenix Stereo"}, {"cid", kStereoCid}}};
    const struct {
        std::vector<std::string> choice;
        const char* name;
        const char* cid;
        int inputs;
    } cases[] = {
        {{}, "Tavrenix", kMonoCid, 1},
        {{"--class", " TAVRENIX stereo "}, "Tavrenix Stereo", kStereoCid, 2},
        {{"--class", "54617672656e6978537472656f563533"}, "Tavrenix Stereo", kStereoCid, 2},
        {{"--class", kMonoCid}, "Tavrenix", kMonoCid, 1},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--list", "--json", "--plugin", kTavrenixVst3};
        args.insert(args.end(), c.choice.begin(), c.choice.end());
        SCOPED_TRACE(c.choice.empty() ? "no --class" : c.choice[1]);
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const nlohmann::json listing = nlohmann::json::parse(run.out);
        EXPECT_EQ(listing["name"], c.name);
        EXPECT_EQ(listing["classId"], c.cid);
        EXPECT_EQ(listing["classes"], classes);
        EXPECT_EQ(listing["audioInputs"], c.inputs);
    }
    const RunResult text =
        runTool({"--list", "--plugin", kTavrenixVst3, "--class", "Tavrenix Stereo"}, folder);
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find(std::string("  ") + kMonoCid + "  |Tavrenix|\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find(std::string("  ") + kStereoCid + "  |Tavrenix Stereo|  (this one)\n"),
              std::string::npos)
        << text.out;
}

}  // namespace
}  // namespace render_test
