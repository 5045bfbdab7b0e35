// --list for LV2 plug-ins: the metadata as the bundle gives it, its presets, and the controls'
// values after --preset and --param, as text and as JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

using nlohmann::json;

// Ends in #, so a class or feature name can be appended directly. It is a plain C string and has
// to be wrapped in std::string before the +.
constexpr const char* kLv2 = "http://lv2plug.in/ns/lv2core#";

// Collects one string field of each object in a JSON array, in the array's order, so the
// comparisons below check order as well as content. The field must exist in each item and be a
// string: get throws on another type, and reading an absent key of a const json is undefined.
std::vector<std::string> fieldOf(const json& list, const char* field) {
    std::vector<std::string> out;
    for (const json& item : list) out.push_back(item[field].get<std::string>());
    return out;
}

TEST(Lv2ListJson, GivesTheBundlesMetadataAndTheValuesSet) {
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    // The settings stand in the reverse of the controls' order, one as a label and one as a
    // number, so the listing has to place each by its symbol.
    const RunResult run = runTool(
        {"--list", "--json", "--plugin", kMixer, "--param", "mode=Delayed", "--param", "gain=0.5"},
        folder);
    // Stops here on failure, since json::parse would throw on output that is not a listing and
    // hide the tool's own message.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json listing = json::parse(run.out);
    EXPECT_EQ(listing["format"], "lv2");
    EXPECT_EQ(listing["uri"], kMixer);
    EXPECT_EQ(listing["name"], "Render test mixer");
    EXPECT_EQ(listing["classUri"], std::string(kLv2) + "MixerPlugin");
    // Appending an empty name leaves a trailing separator, which counts when paths are compared,
    // so the listing must give the bundle with its final slash.
    EXPECT_EQ(fs::path(listing["bundle"].get<std::string>()), fs::path(kTestBundle) / "");
    EXPECT_EQ(
        listing["requiredFeatures"],
        json({"http://lv2plug.in/ns/ext/buf-size#boundedBlockLength",
              "http://lv2plug.in/ns/ext/options#options", "http://lv2plug.in/ns/ext/urid#map"}));
    EXPECT_EQ(listing["optionalFeatures"], json({std::string(kLv2) + "hardRTCapable"}));
    EXPECT_EQ(fieldOf(listing["audioInputs"], "symbol"),
              (std::vector<std::string>{"in_left", "in_right"}));
    EXPECT_EQ(fieldOf(listing["audioOutputs"], "name"),
              (std::vector<std::string>{"Out left", "Out right"}));
    // The ports that are neither audio nor control, inputs and outputs together.
    EXPECT_EQ(fieldOf(listing["otherPorts"], "symbol"),
              (std::vector<std::string>{"events", "notify"}));

    const json& controls = listing["controls"];
    // Guards the indexing of controls[0] and controls[1] that follows.
    ASSERT_EQ(controls.size(), 2u);
    const json& gain = controls[0];
    // Two numberings meet here: index counts the control inputs alone and is what --param accepts,
    // while port is the place among the plug-in's ports. The first control is port 4.
    EXPECT_EQ(gain["index"], 0);
    EXPECT_EQ(gain["port"], 4);
    EXPECT_EQ(gain["symbol"], "gain");
    EXPECT_EQ(gain["name"], "Gain");
    // The value comes from --param gain=0.5, while the default below must still be the plug-in's
    // own 1.
    EXPECT_EQ(gain["value"], 0.5);
    EXPECT_EQ(gain["default"], 1.0);
    EXPECT_EQ(gain["minimum"], 0.0);
    EXPECT_EQ(gain["maximum"], 4.0);
    EXPECT_EQ(gain["unitUri"], "http://lv2plug.in/ns/extensions/units#coef");
    // A control without scale points gives an empty array, not null and not a missing key.
    EXPECT_EQ(gain["scalePoints"], json::array());
    const json& mode = controls[1];
    // The label Delayed has been turned into its number: it is the third scale point, whose value
    // is checked below as 2.
    EXPECT_EQ(mode["value"], 2.0);
    EXPECT_EQ(mode["properties"], json({"enumeration", "integer"}));
    EXPECT_EQ(fieldOf(mode["scalePoints"], "label"),
              (std::vector<std::string>{"Straight", "Swapped", "Delayed"}));
    EXPECT_EQ(mode["scalePoints"][2]["value"], 2.0);

    const json& outputs = listing["controlOutputs"];
    EXPECT_EQ(fieldOf(outputs, "symbol"), (std::vector<std::string>{"peak", "latency"}));
    // The flag is given for both outputs, so a reader of the JSON need not tell the latency port
    // by its symbol.
    EXPECT_EQ(outputs[0]["latency"], false);
    EXPECT_EQ(outputs[1]["latency"], true);

    // The mixer's own presets by label, with their URIs; not the teleporter's in the same bundle.
    EXPECT_EQ(listing["presets"],
              json::parse(R"([{"label": "Late", "uri": "urn:tavrenix:test:preset:late"},
                              {"label": "Loud and swapped",
                               "uri": "urn:tavrenix:test:preset:loud-swap"},
                              {"label": "Quiet", "uri": "urn:tavrenix:test:preset:quiet"}])"));
}

// The values shown are the preset's, then each --param's, wherever it stands.
TEST(Lv2ListJson, ShowsTheValuesAPresetAndParamsSet) {
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    const RunResult run = runTool(
        {"--list", "--json", "--plugin", kMixer, "--param", "gain=2", "--preset", kQuiet}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json listing = json::parse(run.out);
    // The preset Quiet holds 0.25 for gain. --param gain=2 stands before --preset and still wins.
    EXPECT_EQ(listing["controls"][0]["value"], 2.0);
    // No --param touches mode, so the 1 is the preset's; the default, Straight, would show as 0.
    EXPECT_EQ(listing["controls"][1]["value"], 1.0);
}

TEST(Lv2ListText, ShowsTheControlsWithRangesUnitsAndScalePoints) {
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    const RunResult run = runTool({"--list", "--plugin", kMixer, "--param", "gain=3"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each piece is searched for on its own, so lines may be added between them, but the spacing
    // inside a piece counts. In the gain row the numbers are index 0, port 4, then value 3,
    // default 1, minimum 0 and maximum 4. The presets stand in one piece, which fixes their order
    // and that nothing comes between them.
    for (const char* expected : {
             "plug-in            urn:tavrenix:test:mixer (LV2)\n",
             "name               Render test mixer\n",
             "audio inputs       2\n",
             "control outputs    2\n",
             "sample rate        44100 Hz (the listing's; ranges that follow the sample rate are "
             "shown at it)\n",
             "http://lv2plug.in/ns/ext/urid#map",
             "     0  in   in_left           |In left|\n",
             "     9  out  notify            |Notify|  atom\n",
             "  0     4  gain    |Gain|  3           1           0           4           |coef|\n",
             "           scale points: 0 Straight | 1 Swapped | 2 Delayed\n",
             "|Latency|",
             "(the latency, in samples)",
             "presets            3\n",
             "\npresets (--preset LABEL)\n"
             "  |Late|  urn:tavrenix:test:preset:late\n"
             "  |Loud and swapped|  urn:tavrenix:test:preset:loud-swap\n"
             "  |Quiet|  urn:tavrenix:test:preset:quiet\n",
         }) {
        // Does not stop at the first miss, so one run names each piece that is absent.
        EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
    }
}

TEST(Lv2ListText, ShowsTavrenixsControlsUnderTheirSymbols) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    // Declared before the path, which points into it: destruction runs backwards, so LV2_PATH is
    // restored before the folder goes.
    ScratchFolder folder;
    const Lv2Path path(tavrenixOnlyPath(folder));
    const RunResult run = runTool({"--list", "--json", "--plugin", kTavrenixUri}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json listing = json::parse(run.out);
    // From the plug-in's own types, the core's list of classes being out of the path; its
    // doap:Project type says nothing of its kind.
    EXPECT_EQ(listing["classUri"], std::string(kLv2) + "FlangerPlugin");
    // The last part of classUri, after the #.
    EXPECT_EQ(listing["class"], "FlangerPlugin");
    // The order matters to the checks below, which take sweep as control 5 and sync as control 7.
    EXPECT_EQ(fieldOf(listing["controls"], "symbol"),
              (std::vector<std::string>{"delay", "effect", "feedback", "sweep_time", "range",
                                        "sweep", "pan", "sync"}));
    EXPECT_EQ(fieldOf(listing["controls"][5]["scalePoints"], "label"),
              (std::vector<std::string>{"OFF", "Triangle", "Sin"}));
    EXPECT_EQ(fieldOf(listing["controls"][7]["scalePoints"], "label"),
              (std::vector<std::string>{"Off", "1/4 beat", "1/2 beat", "1 beat", "2 beats",
                                        "4 beats", "8 beats", "16 beats", "32 beats"}));
    EXPECT_EQ(fieldOf(listing["otherPorts"], "symbol"), (std::vector<std::string>{"events"}));
    EXPECT_EQ(listing["audioInputs"].size(), 1u);
    EXPECT_EQ(listing["audioOutputs"].size(), 2u);
}

// lilv by itself crashes on a relative folder in LV2_PATH; the tool takes it from the working
// folder, and passes over an empty one.
TEST(Lv2ListJson, FindsAUriInARelativeFolderOfLv2Path) {
    ScratchFolder folder;
    // The two leading colons make two empty entries ahead of the real one. The path is relative to
    // the working folder of this test process, so the tool must be started in the same one for the
    // search to succeed.
    const Lv2Path path("::" + fs::relative(kTestLv2Path).string());
    const RunResult run = runTool({"--list", "--json", "--plugin", kMixer}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The same bundle path as the first listing test expects, so the relative form does not show
    // in the output.
    EXPECT_EQ(fs::path(json::parse(run.out)["bundle"].get<std::string>()),
              fs::path(kTestBundle) / "");
}

}  // namespace
}  // namespace render_test
