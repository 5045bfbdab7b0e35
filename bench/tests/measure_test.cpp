// tavrenix-bench's pieces: reading plug-in arguments, the statistics, the table, and one real run.
#include "bench/measure.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/allocations.h"

using namespace tavrenix;

namespace {

TEST(PluginChoice, Reading) {
    struct Case {
        const char* text;
        bool ok;
        const char* path;
        std::vector<std::pair<int32_t, float>> parameters;
    };
    const Case cases[] = {
        {"/x/y.so", true, "/x/y.so", {}},
        {"y.so@2=0.99", true, "y.so", {{2, 0.99f}}},
        {"y.so@2=0.99,5=0", true, "y.so", {{2, 0.99f}, {5, 0.0f}}},
        {"a@b/y.so@0=1e-3", true, "a@b/y.so", {{0, 0.001f}}},
        {"", false, "", {}},
        {"@2=1", false, "", {}},
        {"y.so@", false, "", {}},
        {"y.so@2", false, "", {}},
        {"y.so@2=", false, "", {}},
        {"y.so@=1", false, "", {}},
        {"y.so@-1=1", false, "", {}},
        {"y.so@x=1", false, "", {}},
        {"y.so@2=0.5x", false, "", {}},
        {"y.so@2=nan", false, "", {}},
        {"y.so@2=inf", false, "", {}},
        {"y.so@2=1,,3=1", false, "", {}},
        {"y.so@2=1.5", false, "", {}},
        {"y.so@2=-0.01", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_EQ(bench::parsePluginChoice(c.text, choice, error), c.ok) << error;
        if (c.ok) {
            EXPECT_EQ(choice.path, c.path);
            EXPECT_EQ(choice.parameters, c.parameters);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find('\n'), std::string::npos);
        }
    }
}

TEST(Summary, MedianMinMax) {
    struct Case {
        std::vector<double> figures;
        double median, min, max;
    };
    const Case cases[] = {
        {{}, 0.0, 0.0, 0.0},
        {{4.0}, 4.0, 4.0, 4.0},
        {{3.0, 1.0, 2.0}, 2.0, 1.0, 3.0},
        {{5.0, 1.0, 2.0, 9.0}, 3.5, 1.0, 9.0},
    };
    for (const Case& c : cases) {
        const bench::Summary s = bench::summarise(c.figures);
        EXPECT_EQ(s.median, c.median);
        EXPECT_EQ(s.min, c.min);
        EXPECT_EQ(s.max, c.max);
    }
}

TEST(Settings, WholeBlocksAndAtLeastOne) {
    bench::Settings s;
    s.sampleRate = 1000.0f;
    s.seconds = 1.0;
    EXPECT_EQ(bench::framesPerRepetition(s, 32), 1024);
    EXPECT_EQ(bench::framesPerRepetition(s, 1000), 1000);
    EXPECT_EQ(bench::framesPerRepetition(s, 4096), 4096);
}

bench::Cell cell(bench::AudioPath path, int32_t block, std::vector<double> figures) {
    bench::Cell c;
    c.path = path;
    c.blockSize = block;
    c.nsPerSample = bench::summarise(figures);
    c.figures = std::move(figures);
    return c;
}

// Ratios pair the figures of one round, a machine slow in one round being slow for both
// plug-ins; flatness compares the medians.
TEST(Ratios, PairedWithinEachRoundFlatnessOverMedians) {
    const bench::Summary r = bench::pairedRatio({10.0, 12.0, 9.0}, {2.0, 4.0, 2.0});
    EXPECT_EQ(r.median, 4.5);  // the ratio of the medians would be 5
    EXPECT_EQ(r.min, 3.0);
    EXPECT_EQ(r.max, 5.0);

    bench::PluginReport p;
    p.cells = {cell(bench::AudioPath::Replacing, 32, {2.0, 4.0, 3.0}),
               cell(bench::AudioPath::Replacing, 512, {2.2, 4.0, 3.0}),
               cell(bench::AudioPath::Replacing, 4096, {2.0, 5.0, 3.3})};
    // Medians 3.0, 3.0 and 3.3.
    EXPECT_DOUBLE_EQ(bench::flatness(p, bench::AudioPath::Replacing, {32, 512, 4096}), 1.1);
    EXPECT_EQ(bench::flatness(p, bench::AudioPath::Accumulating, {32}), 0.0);
}

// A plug-in without the replacing path shows "-" there; the ratios are to the first plug-in.
TEST(Table, RatiosToTheFirstAndMissingPaths) {
    bench::Settings settings;
    settings.blockSizes = {64};
    settings.tail = false;
    bench::PluginReport a;
    a.name = "First";
    a.canReplace = true;
    a.cells = {cell(bench::AudioPath::Replacing, 64, {1.5, 2.0, 2.5}),
               cell(bench::AudioPath::Accumulating, 64, {2.0, 4.0, 2.0})};
    bench::PluginReport b;
    b.name = "Second";
    b.cells = {cell(bench::AudioPath::Accumulating, 64, {10.0, 12.0, 9.0})};
    const std::string table = bench::formatTable({a, b}, settings);
    const auto line = [&](const std::string& start) {
        const std::size_t at = table.find(start);
        return at == std::string::npos ? std::string()
                                       : table.substr(at, table.find('\n', at) - at);
    };
    const std::string replacing = line("replacing    noise");
    EXPECT_NE(replacing.find("2.00 [1.50-2.50]"), std::string::npos) << table;
    EXPECT_EQ(replacing.substr(replacing.size() - 1), "-") << table;
    const std::string accumulating = line("accumulating noise");
    EXPECT_NE(accumulating.find("10.0 [9.00-12.0] x4.50"), std::string::npos) << table;
}

// One short run of Tavrenix itself, twice side by side: every path, signal and block has a
// figure, and neither the noise nor the tail 2 s after the impulse at Feedback 0.99, where the
// echoes have fallen below the normal range, puts out a subnormal number.
TEST(Measure, TavrenixBesideItself) {
    bench::Settings settings;
    settings.blockSizes = {32, 4096};
    settings.seconds = 0.01;
    settings.repetitions = 3;
    bench::PluginChoice choice{TAVRENIX_PLUGIN_PATH, {{2, 0.99f}}};
    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    ASSERT_TRUE(bench::measure({choice, choice}, settings, reports, failure)) << failure.message;
    ASSERT_EQ(reports.size(), 2u);
    for (const bench::PluginReport& r : reports) {
        EXPECT_EQ(r.inputs, 1);
        EXPECT_EQ(r.outputs, 2);
        EXPECT_TRUE(r.canReplace);
        EXPECT_EQ(r.cells.size(), 2u * 2u * 2u);
        for (const bench::Cell& cell : r.cells) {
            EXPECT_GT(cell.nsPerSample.min, 0.0);
            EXPECT_LE(cell.nsPerSample.min, cell.nsPerSample.median);
            EXPECT_LE(cell.nsPerSample.median, cell.nsPerSample.max);
            EXPECT_EQ(cell.subnormalShare, 0.0)
                << bench::pathName(cell.path) << " " << bench::signalName(cell.signal) << " block "
                << cell.blockSize;
        }
    }
}

#if defined(FLUSHING_EFFECT_PATH)
// A plug-in that switches on flush-to-zero when loaded and in its calls is named for it, and the
// plug-in measured beside it still runs with subnormals: its twin, which scales the noise into the
// subnormal range too, puts out subnormal numbers where the flushing one puts out zeros.
TEST(Measure, FlushToZeroStaysWithThePluginThatSetsIt) {
    bench::Settings settings;
    settings.blockSizes = {4096};
    settings.seconds = 0.01;
    settings.repetitions = 2;
    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    ASSERT_TRUE(bench::measure({{FLUSHING_EFFECT_PATH, {}}, {SUBNORMAL_EFFECT_PATH, {}}}, settings,
                               reports, failure))
        << failure.message;
    EXPECT_TRUE(reports[0].changedEnvironmentOnLoad);
    EXPECT_TRUE(reports[0].changedEnvironmentInCalls);
    EXPECT_FALSE(reports[1].changedEnvironmentOnLoad);
    EXPECT_FALSE(reports[1].changedEnvironmentInCalls);
    for (const bench::AudioPath path :
         {bench::AudioPath::Replacing, bench::AudioPath::Accumulating}) {
        const bench::Cell* flushed = reports[0].find(path, bench::Signal::Noise, 4096);
        const bench::Cell* kept = reports[1].find(path, bench::Signal::Noise, 4096);
        ASSERT_TRUE(flushed != nullptr && kept != nullptr);
        EXPECT_EQ(flushed->subnormalShare, 0.0);
        EXPECT_GT(kept->subnormalShare, 0.99);
    }
    EXPECT_TRUE(bench::floatEnvironmentIsDefault());
    EXPECT_NE(bench::formatTable(reports, settings).find("changed the floating-point environment"),
              std::string::npos);
}
#endif

// The allocation report counts the allocator's calls during the timed stretches only: a plug-in
// that takes a buffer in every block is named for it (once a block at least), and Tavrenix, timed
// in the same rounds, has none, though the tool allocates between its stretches.
TEST(Measure, AllocationsWhileTimedAreNamed) {
    ASSERT_TRUE(bench::allocationsCounted()) << "the test program lacks the allocator hook";
    bench::Settings settings;
    settings.blockSizes = {64, 512};
    settings.seconds = 0.01;
    settings.repetitions = 2;
    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    ASSERT_TRUE(bench::measure({{TAVRENIX_PLUGIN_PATH, {{2, 0.99f}}}, {ALLOCATING_EFFECT_PATH, {}}},
                               settings, reports, failure))
        << failure.message;
    EXPECT_EQ(reports[0].allocations, 0u);
    EXPECT_GT(reports[0].timedFrames, 0);
    EXPECT_EQ(reports[1].timedFrames, reports[0].timedFrames);
    int64_t blocks = 0;
    for (const bench::Cell& cell : reports[1].cells) {
        blocks += settings.repetitions * bench::framesPerRepetition(settings, cell.blockSize) /
                  cell.blockSize;
    }
    EXPECT_GE(reports[1].allocations, static_cast<uint64_t>(blocks));
    const std::string table = bench::formatTable(reports, settings);
    EXPECT_NE(table.find("no allocation while timed"), std::string::npos) << table;
    EXPECT_NE(table.find("ALLOCATED "), std::string::npos) << table;
}

TEST(Measure, FailuresSayWhat) {
    bench::Settings settings;
    settings.seconds = 0.001;
    std::vector<bench::PluginReport> reports;
    // A plug-in that does not load is its own failure; a parameter it lacks, the command line's.
    bench::Failure missing;
    EXPECT_FALSE(bench::measure({{"/nonexistent/plugin.so", {}}}, settings, reports, missing));
    EXPECT_NE(missing.message.find("/nonexistent/plugin.so"), std::string::npos);
    EXPECT_FALSE(missing.commandLine);
    bench::Failure beyond;
    EXPECT_FALSE(bench::measure({{TAVRENIX_PLUGIN_PATH, {{7, 0.5f}}}}, settings, reports, beyond));
    EXPECT_NE(beyond.message.find("no parameter 7"), std::string::npos) << beyond.message;
    EXPECT_TRUE(beyond.commandLine);
}

}  // namespace
