// LV2 plug-ins in tavrenix-bench: Tavrenix's LV2 edition measured through its run call beside the
// VST build, the check that a flanger's delay moves, and the LV2 columns of the table.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/delay_check.h"
#include "bench/measure.h"

using namespace tavrenix;

namespace {

bench::Cell cell(bench::AudioPath path, bench::Signal signal, int32_t block,
                 std::vector<double> figures) {
    bench::Cell c;
    c.path = path;
    c.signal = signal;
    c.blockSize = block;
    c.nsPerSample = bench::summarise(figures);
    c.figures = std::move(figures);
    return c;
}

std::string line(const std::string& table, const std::string& start) {
    const std::size_t at = table.find(start);
    return at == std::string::npos ? std::string() : table.substr(at, table.find('\n', at) - at);
}

// An LV2 plug-in's run stands in the accumulating rows, with its ratio to [1] taken round by
// round; its replacing rows, tail-to-noise and flatness show "-" where it has no figure.
TEST(Table, Lv2RunInTheAccumulatingRows) {
    bench::Settings settings;
    settings.blockSizes = {64, 512};
    bench::PluginReport vst;
    vst.name = "Tavrenix";
    vst.canReplace = true;
    bench::PluginReport lv2;
    lv2.name = "Flanger";
    lv2.choice.format = fxhost::Format::Lv2;
    lv2.choice.path = "urn:test:flanger";
    lv2.choice.controls = {{"feedback", 0.25f}};
    for (int32_t block : settings.blockSizes) {
        for (bench::Signal signal : {bench::Signal::Noise, bench::Signal::Tail}) {
            vst.cells.push_back(cell(bench::AudioPath::Replacing, signal, block, {1.0, 1.0, 1.0}));
            vst.cells.push_back(
                cell(bench::AudioPath::Accumulating, signal, block, {2.0, 4.0, 2.0}));
            const double f = block == 64 ? 1.0 : 2.0;
            lv2.cells.push_back(cell(bench::AudioPath::Run, signal, block,
                                     signal == bench::Signal::Noise
                                         ? std::vector<double>{10.0 * f, 12.0 * f, 9.0 * f}
                                         : std::vector<double>{20.0 * f, 24.0 * f, 18.0 * f}));
        }
    }
    const std::string table = bench::formatTable({vst, lv2}, settings);
    EXPECT_NE(table.find("[2] Flanger (LV2)"), std::string::npos) << table;
    EXPECT_NE(table.find("LV2, run, controls feedback=0.25"), std::string::npos) << table;
    EXPECT_NE(table.find("run, in the accumulating rows"), std::string::npos) << table;
    EXPECT_NE(line(table, "accumulating noise      64").find("10.0 [9.00-12.0] x4.50"),
              std::string::npos)
        << table;
    EXPECT_NE(line(table, "accumulating tail      512").find("40.0 [36.0-48.0] x18.00"),
              std::string::npos)
        << table;
    const std::string replacing = line(table, "replacing    noise      64");
    EXPECT_EQ(replacing.substr(replacing.size() - 1), "-") << table;
    const std::string tailToNoise =
        line(table.substr(table.find("tail-to-noise")), "accumulating        512");
    EXPECT_NE(tailToNoise.find("2.00 [2.00-2.00] (0% sub)"), std::string::npos) << table;
    const std::string flat = table.substr(table.find("flatness"));
    EXPECT_EQ(line(flat, "accumulating").substr(line(flat, "accumulating").size() - 6), "  2.00")
        << table;
    EXPECT_EQ(line(flat, "replacing").back(), '-') << table;
    EXPECT_EQ(bench::rowCell(lv2, bench::AudioPath::Replacing, bench::Signal::Noise, 64), nullptr);
}

TEST(DelayCheck, FirstEchoAfterTheDryImpulse) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::size_t, float>> samples;
        int64_t lag;
    };
    const Case cases[] = {
        {"silence", {}, -1},
        {"dry alone", {{0, 1.0f}}, -1},
        {"dry and echo", {{0, 1.0f}, {30, 0.5f}, {60, 0.125f}}, 30},
        {"interpolated echo", {{0, 1.0f}, {30, 0.3f}, {31, 0.2f}}, 30},
        {"dry smeared into the next sample", {{0, 1.0f}, {1, 0.6f}, {40, 0.4f}}, 40},
        {"latency before the dry", {{5, 1.0f}, {45, 0.5f}}, 45},
        {"inverted echo", {{0, 1.0f}, {20, -0.5f}}, 20},
        {"echo below a hundredth", {{0, 1.0f}, {20, 0.005f}}, -1},
        // Fully wet: the first echo reads as the dry impulse and the next echo as the first.
        {"no dry", {{22, 0.5f}, {44, 0.125f}}, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> response(256, 0.0f);
        for (const auto& [at, value] : c.samples) response[at] = value;
        EXPECT_EQ(bench::firstEchoLag(response), c.lag);
    }
}

#if defined(TAVRENIX_LV2_BUNDLE)
// One short run of the LV2 edition beside the VST build: a figure through run for every block
// size and signal, none on other paths, no subnormal output 2 s into the tail at Feedback 0.99,
// and no allocation while timed (its run allocates nothing).
TEST(Measure, Lv2EditionBesideTheVstBuild) {
    if (!fxhost::hasLv2()) GTEST_SKIP() << "built without lilv";
    bench::Settings settings;
    settings.blockSizes = {32, 512, 4096};
    settings.seconds = 0.01;
    settings.repetitions = 2;
    bench::PluginChoice vst{TAVRENIX_PLUGIN_PATH, {{2, 0.99f}}};
    bench::PluginChoice lv2;
    std::string error;
    ASSERT_TRUE(bench::parsePluginChoice(TAVRENIX_LV2_BUNDLE "@feedback=99", lv2, error));
    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    ASSERT_TRUE(bench::measure({vst, lv2}, settings, reports, failure)) << failure.message;
    const bench::PluginReport& r = reports[1];
    EXPECT_EQ(r.name, "Tavrenix");
    EXPECT_EQ(r.inputs, 1);
    EXPECT_EQ(r.outputs, 2);
    EXPECT_EQ(r.cells.size(), 3u * 2u);
    EXPECT_EQ(r.allocations, 0u);
    EXPECT_FALSE(r.changedEnvironmentInCalls);
    for (int32_t block : settings.blockSizes) {
        for (bench::Signal signal : {bench::Signal::Noise, bench::Signal::Tail}) {
            SCOPED_TRACE(std::string(bench::signalName(signal)) + " " + std::to_string(block));
            const bench::Cell* c = r.find(bench::AudioPath::Run, signal, block);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->figures.size(), 2u);
            EXPECT_GT(c->nsPerSample.min, 0.0);
            EXPECT_EQ(c->subnormalShare, 0.0);
            EXPECT_EQ(r.find(bench::AudioPath::Accumulating, signal, block), nullptr);
        }
    }
    const std::string table = bench::formatTable(reports, settings);
    EXPECT_NE(line(table, "accumulating noise    4096").find(" x"), std::string::npos) << table;
}

// The check passes a swept delay and fails a fixed one, in either edition: Tavrenix's program 0
// (the Sin sweep) moves, SWEEP OFF holds the delay still.
TEST(DelayCheck, SinSweepMovesSweepOffDoesNot) {
    if (!fxhost::hasLv2()) GTEST_SKIP() << "built without lilv";
    const std::pair<std::string, bool> cases[] = {
        {TAVRENIX_LV2_BUNDLE, true},
        {TAVRENIX_LV2_BUNDLE "@sweep=0", false},
        {TAVRENIX_LV2_BUNDLE "@sweep=0,delay=0.5", false},
        {TAVRENIX_PLUGIN_PATH, true},
        {TAVRENIX_PLUGIN_PATH "@5=0", false},
    };
    for (const auto& [text, moves] : cases) {
        SCOPED_TRACE(text);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_TRUE(bench::parsePluginChoice(text, choice, error)) << error;
        bench::DelayMotion motion;
        const bench::DelayCheck check;
        bench::Failure failure;
        ASSERT_TRUE(bench::checkDelayMoves(choice, bench::Settings{}, check, motion, failure))
            << failure.message;
        EXPECT_EQ(motion.moves, moves) << motion.summary(44100.0);
        // Program 0's shortest delay is some 6.7 samples; an echo is found after every impulse.
        EXPECT_GE(motion.shortest, 3) << motion.summary(44100.0);
        // An impulse every 4096 samples, less those of the first 0.5 s.
        EXPECT_EQ(motion.lags.size(),
                  static_cast<std::size_t>(check.seconds * 44100.0 / 4096.0) - 6u);
        for (int64_t lag : motion.lags) EXPECT_GE(lag, 0);
        EXPECT_EQ(motion.summary(44100.0).rfind(moves ? "moves: " : "does not move: ", 0), 0u);
    }
}
#endif

}  // namespace
