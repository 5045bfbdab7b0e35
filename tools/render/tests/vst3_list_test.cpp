// --list for VST 3 bundles: the class, the buses and every parameter in its units with its
// labels, and the values --param set, as JSON and as text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

using nlohmann::json;

// Runs the tool with --list --json ahead of the given arguments and parses its standard output. A
// failed run is recorded but does not stop the test; it gives an empty object, so callers check
// for that before looking anything up.
json listed(const std::vector<std::string>& args) {
    ScratchFolder folder;
    std::vector<std::string> all{"--list", "--json"};
    all.insert(all.end(), args.begin(), args.end());
    const RunResult run = runTool(all, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return run.exitCode == 0 ? json::parse(run.out) : json::object();
}

// Finds the first parameter with exactly this title. The result refers into the listing, so the
// listing must be kept in a variable for as long as the result is used.
const json& parameter(const json& listing, const std::string& title) {
    for (const json& p : listing["parameters"]) {
        if (p["title"] == title) return p;
    }
    // Static, because a reference to a local object would dangle once the function returns.
    static const json none = json::object();
    ADD_FAILURE() << "no parameter " << title;
    return none;
}

// Keeps the listing's order, so front() is the label of the lowest value and back() that of the
// highest.
std::vector<std::string> labels(const json& p) {
    std::vector<std::string> out;
    for (const json& l : p["labels"]) out.push_back(l["label"].get<std::string>());
    return out;
}

// The two settings are written loosely on purpose: spaces around the equals sign, and "sweep" in
// lower case for the title Sweep. Both must still take effect, as the values 99 and 2 below show.
TEST(Vst3ListJson, TavrenixGivesItsParametersInTheirUnitsAndTheValuesSet) {
    const json listing =
        listed({"--plugin", kTavrenixVst3, "--param", "Feedback = 99", "--param", "sweep=Sin"});
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing["format"], "vst3");
    EXPECT_EQ(listing["name"], "Tavrenix");
    EXPECT_EQ(listing["category"], "Audio Module Class");
    EXPECT_EQ(listing["audioInputs"], 1);
    EXPECT_EQ(listing["audioOutputs"], 2);
    ASSERT_EQ(listing["buses"].size(), 2u);
    EXPECT_EQ(listing["buses"][1]["direction"], "output");
    EXPECT_EQ(listing["buses"][1]["channels"], 2);
    // The seven, then the host's bypass toggle, the program list of the factory presets and
    // Sync's marks.
    ASSERT_EQ(listing["parameters"].size(), 10u);
    // IDs equal positions here, so the order of the list is checked along with the IDs.
    for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(listing["parameters"][i]["id"], i);
    // Steps count the intervals between values, not the values: 1 step is a toggle's two states, 6
    // steps are seven programs, and Sync's 8 steps run from 0 for "Off" to 8 for "32 beats".
    EXPECT_EQ(parameter(listing, "Bypass")["steps"], 1);
    EXPECT_EQ(parameter(listing, "Program")["steps"], 6);
    const json& sync = parameter(listing, "Sync");
    EXPECT_EQ(sync["steps"], 8);
    EXPECT_EQ(labels(sync).front(), "Off");
    EXPECT_EQ(labels(sync).back(), "32 beats");
    EXPECT_EQ(sync["maximum"], 8.0);

    const json& feedback = parameter(listing, "Feedback");
    EXPECT_EQ(feedback["units"], "%");
    EXPECT_EQ(feedback["minimum"], 0.0);
    EXPECT_EQ(feedback["maximum"], 100.0);
    EXPECT_EQ(feedback["value"], 99.0);
    // No steps means a continuous parameter, unlike Sweep with its three labels.
    EXPECT_EQ(feedback["steps"], 0);
    const json& sweep = parameter(listing, "Sweep");
    EXPECT_EQ(sweep["steps"], 2);
    EXPECT_EQ(labels(sweep), (std::vector<std::string>{"OFF", "Triangle", "Sin"}));
    // "Sin" is the third label, so setting it by name gives the plain value 2.
    EXPECT_EQ(sweep["value"], 2.0);
    EXPECT_EQ(parameter(listing, "Pan")["minimum"], -100.0);
}

TEST(Vst3ListJson, ZamDelayGivesItsVendorCategoriesAndDefaults) {
    if (!haveZamDelayVst3()) GTEST_SKIP() << kZamDelayVst3 << " is not installed";
    // The value set differs from the default of 0, so the listing must keep the two apart.
    const json listing = listed({"--plugin", kZamDelayVst3, "--param", "Feedback=0.25"});
    ASSERT_FALSE(listing.empty());
    EXPECT_EQ(listing["name"], "ZamDelay");
    EXPECT_EQ(listing["vendor"], "Damien Zammit");
    const auto& categories = listing["subCategories"];
    // Searched for rather than compared whole, so other categories may stand beside it; the flags
    // below are treated likewise.
    EXPECT_NE(std::find(categories.begin(), categories.end(), "Delay"), categories.end());
    EXPECT_EQ(listing["audioInputs"], 1);
    EXPECT_EQ(listing["audioOutputs"], 1);
    const json& time = parameter(listing, "Time");
    EXPECT_EQ(time["units"], "ms");
    EXPECT_EQ(time["default"], 160.0);
    EXPECT_EQ(parameter(listing, "Feedback")["value"], 0.25);
    EXPECT_EQ(parameter(listing, "Feedback")["default"], 0.0);
    EXPECT_EQ(labels(parameter(listing, "Divisor")).size(), 5u);
    const json& flags = parameter(listing, "Delaytime")["flags"];
    EXPECT_NE(std::find(flags.begin(), flags.end(), "read-only"), flags.end());
}

TEST(Vst3ListText, NamesTheClassTheBusesAndEachParameterByItsId) {
    ScratchFolder folder;
    const RunResult run = runTool({"--list", "--plugin", kTavrenixVst3}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Each piece is looked for on its own, so their order is not checked. The Feedback row reads
    // ID, title, value, default, minimum, maximum and units; value and default are both 25 because
    // nothing was set.
    for (const char* line :
         {" (VST 3)\n", "name           Tavrenix\n", "category       Audio Module Class\n",
          "  in   0  main active     1 ch  |Input|", "  out  0  main active     2 ch  |Output|",
          "\n         2  |Feedback|    25          25          0           100         |%|",
          "labels: 0 OFF | 1 Triangle | 2 Sin\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin:\n" << run.out;
    }
}

}  // namespace
}  // namespace render_test
