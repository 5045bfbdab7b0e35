// --list shows the panel a host would draw, with every text exactly as the plug-in gives it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

using nlohmann::json;

// The parameter vectors run in parallel: entry i of names, displays, labels and values describes
// parameter i. The programs have a count of their own.
struct Panel {
    std::vector<std::string> names, displays, labels, programs;
    std::vector<float> values;
};

// What the host library reads from a fresh instance set up as the tool sets it up for --list.
Panel panelByHand(const std::string& plugin, std::optional<int32_t> program,
                  std::vector<std::pair<int32_t, float>> parameters) {
    auto fx = openKeepingModes(plugin);
    fx->setSampleRate(44100.0f);
    fx->setBlockSize(512);
    // The program goes first because choosing one normally loads its own parameter values; the
    // other way round it could overwrite those given here.
    if (program) fx->setProgram(*program);
    for (const auto& [index, value] : parameters) fx->setParameter(index, value);
    Panel panel;
    for (int32_t i = 0; i < fx->numParams(); ++i) {
        panel.names.push_back(fx->parameterName(i));
        panel.displays.push_back(fx->parameterDisplay(i));
        panel.labels.push_back(fx->parameterLabel(i));
        panel.values.push_back(fx->getParameter(i));
    }
    panel.programs = fx->programNames();
    return panel;
}

// Compares the JSON listing with a panel read straight from a second instance, so the texts are
// not written out here. Only the plug-in's fixed facts, such as its id and counts, are literals.
TEST(ListJson, GivesTheRecordAndEveryTextAsThePluginDoes) {
    ScratchFolder folder;
    // One parameter is given by name and one by index. The panel by hand sets 5 and 6, so the test
    // passes only if SWEEP is resolved to index 5.
    const RunResult run = runTool({"--list", "--json", "--plugin", kPlugin, "--program", "3",
                                   "--param", "SWEEP=0.4", "--param", "6=0.25"},
                                  folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json listing = json::parse(run.out);
    const Panel expected = panelByHand(kPlugin, 3, {{5, 0.4f}, {6, 0.25f}});

    EXPECT_EQ(listing["uniqueId"], "TVRX");
    EXPECT_EQ(listing["inputs"], 1);
    EXPECT_EQ(listing["outputs"], 2);
    EXPECT_EQ(listing["numPrograms"], 16);
    EXPECT_EQ(listing["numParameters"], 7);
    EXPECT_EQ(listing["currentProgram"], 3);
    // Tests the one bit, so other flags may be set without failing this.
    EXPECT_TRUE((listing["flags"].get<int>() & effFlagsCanReplacing) != 0);
    EXPECT_NE(std::find(listing["flagNames"].begin(), listing["flagNames"].end(), "CanReplacing"),
              listing["flagNames"].end());

    // An ASSERT, since the loop below indexes seven entries; the programs are guarded likewise
    // with 16.
    ASSERT_EQ(listing["parameters"].size(), 7u);
    for (std::size_t i = 0; i < 7; ++i) {
        const json& p = listing["parameters"][i];
        EXPECT_EQ(p["index"], i);
        EXPECT_EQ(p["name"], expected.names[i]);
        EXPECT_EQ(p["display"], expected.displays[i]) << p["name"];
        EXPECT_EQ(p["label"], expected.labels[i]) << p["name"];
        // Compared as float, the type the plug-in gives: 0.4 and 0.4000000059604645 both read back
        // as 0.4f, whereas comparing as double would tell them apart.
        EXPECT_EQ(p["value"].get<float>(), expected.values[i]) << p["name"];
    }
    ASSERT_EQ(listing["programs"].size(), 16u);
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ(listing["programs"][i]["name"], expected.programs[i]);
}

TEST(ListText, ShowsEachParameterRowWithItsTextsBetweenBars) {
    ScratchFolder folder;
    const RunResult run =
        runTool({"--list", "--plugin", kPlugin, "--param", "Feedback=0.8"}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Panel expected = panelByHand(kPlugin, {}, {{2, 0.8f}});
    EXPECT_NE(run.out.find("unique id      TVRX"), std::string::npos) << run.out;
    // The newline is part of the match, so a count of 10 or 12 cannot pass for 1.
    EXPECT_NE(run.out.find("inputs         1\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("outputs        2\n"), std::string::npos) << run.out;

    std::istringstream lines(run.out);
    std::string line;
    std::vector<std::string> rows;
    while (std::getline(lines, line)) {
        // A row is a three-character index, three spaces and a bar, as in "  2   |", so the bar is
        // at column 6. The size check comes first because compare throws when its start lies
        // beyond the end of the line.
        if (line.size() > 3 && line.compare(3, 4, "   |") == 0) rows.push_back(line);
    }
    // Seven parameter rows, then sixteen program rows.
    ASSERT_EQ(rows.size(), 7u + 16u) << run.out;
    for (std::size_t i = 0; i < 7; ++i) {
        const std::string& row = rows[i];
        // stoi skips leading blanks, so "  4" reads as 4. This ties the row's printed index to its
        // place in the listing.
        EXPECT_EQ(std::stoi(row.substr(0, 3)), static_cast<int>(i)) << row;
        // With a bar on both sides the whole text must match; padding or a cut-off name would
        // fail.
        EXPECT_NE(row.find("|" + expected.names[i] + "|"), std::string::npos) << row;
        EXPECT_NE(row.find("|" + expected.displays[i] + "|"), std::string::npos) << row;
        EXPECT_NE(row.find("|" + expected.labels[i] + "|"), std::string::npos) << row;
        char value[32];
        // Six decimals, as the listing prints them: 0.8f is slightly above 0.8 as a double but
        // still gives 0.800000.
        std::snprintf(value, sizeof value, "%.6f", static_cast<double>(expected.values[i]));
        EXPECT_NE(row.find(value), std::string::npos) << row;
    }
    // Program rows follow the seven parameter rows, so program p is at rows[7 + p], from 7 up to
    // 22.
    for (std::size_t p = 0; p < 16; ++p) {
        EXPECT_NE(rows[7 + p].find("|" + expected.programs[p] + "|"), std::string::npos)
            << rows[7 + p];
    }
}

TEST(ListText, DescribesAThirdPartyPluginToo) {
    if (!fs::exists(kZamDelay))
        GTEST_SKIP() << kZamDelay << " is not installed (Debian: zam-plugins)";
    ScratchFolder folder;
    const RunResult run = runTool({"--list", "--json", "--plugin", kZamDelay}, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json listing = json::parse(run.out);
    // No program or parameters are passed on either side, so both show the plug-in's state as
    // first opened. The parameter count comes from the plug-in, not from a literal.
    const Panel expected = panelByHand(kZamDelay, {}, {});
    EXPECT_EQ(listing["inputs"], 1);
    EXPECT_EQ(listing["outputs"], 1);
    ASSERT_EQ(listing["parameters"].size(), expected.names.size());
    for (std::size_t i = 0; i < expected.names.size(); ++i) {
        EXPECT_EQ(listing["parameters"][i]["name"], expected.names[i]);
        EXPECT_EQ(listing["parameters"][i]["display"], expected.displays[i]);
    }
}

TEST(ListText, IsRefusedWithFiles) {
    ScratchFolder folder;
    // in.wav is never created, and the expected error speaks of the arguments rather than a file
    // that cannot be read. The exit code is 2 here, while a plug-in that is not found gives 1.
    const RunResult run = runTool({"--list", folder / "in.wav"}, folder);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err, "tavrenix-render: --list takes no IN or OUT\n");
}

}  // namespace
}  // namespace render_test
