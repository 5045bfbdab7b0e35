// VST 3 effects in tavrenix-bench: bundles named with parameters by title or ID, the values
// checked against each parameter's range, Tavrenix's VST 3 edition and Debian's ZamDelay measured
// through their one process call beside the LV2 edition, and the check that a delay moves.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "bench/choice.h"
#include "bench/delay_check.h"
#include "bench/measure.h"
#include "host/vst3_module.h"

using namespace tavrenix;

namespace {

constexpr const char* kZamDelay = "/usr/lib/vst3/ZamDelay.vst3";

// Installed, and with a module for this processor (a cross build's tests run under an emulator).
bool haveZamDelay() {
    return bench::namesVst3(kZamDelay) && std::filesystem::exists(vst3host::modulePath(kZamDelay));
}

#if defined(TAVRENIX_VST3_BUNDLE)
TEST(PluginChoice, ReadingVst3Forms) {
    struct Case {
        std::string text;
        bool ok;
        std::vector<std::pair<std::string, float>> controls;
    };
    const Case cases[] = {
        {TAVRENIX_VST3_BUNDLE, true, {}},
        {TAVRENIX_VST3_BUNDLE "@Feedback=99,Sweep Time=300",
         true,
         {{"Feedback", 99.0f}, {"Sweep Time", 300.0f}}},
        {TAVRENIX_VST3_BUNDLE "@2=99", true, {{"2", 99.0f}}},  // by ID, in its units
        {TAVRENIX_VST3_BUNDLE "@Feedback=", false, {}},
        {TAVRENIX_VST3_BUNDLE "@=3", false, {}},
        {TAVRENIX_VST3_BUNDLE "@Feedback=inf", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_EQ(bench::parsePluginChoice(c.text, choice, error), c.ok) << error;
        if (c.ok) {
            EXPECT_TRUE(choice.vst3());
            EXPECT_EQ(choice.path, TAVRENIX_VST3_BUNDLE);
            EXPECT_EQ(choice.controls, c.controls);
        } else {
            EXPECT_NE(error.find("TITLE=VALUE"), std::string::npos) << error;
        }
    }
}

// A title matches without regard to case or the spaces around it, an ID as the number it is;
// a value outside the parameter's range, or a parameter the effect lacks, is refused by name.
TEST(PluginChoice, Vst3ParametersByTitleOrIdWithinTheirRange) {
    fxhost::Description description;
    for (const auto& [index, id, title] : {std::tuple{0, 7u, "Sweep Time"}, {1, 3u, "Feedback"}}) {
        fxhost::Control c;
        c.index = index;
        c.port = id;
        c.name = title;
        c.minimum = 0.0f;
        c.maximum = 100.0f;
        description.controls.push_back(c);
    }
    struct Case {
        std::vector<std::pair<std::string, float>> controls;
        std::vector<std::pair<int32_t, float>> resolved;
        const char* error;
    };
    const Case cases[] = {
        {{{" sweep time ", 30.0f}, {"3", 100.0f}}, {{0, 30.0f}, {1, 100.0f}}, nullptr},
        {{{"7", 0.0f}}, {{0, 0.0f}}, nullptr},
        {{{"0", 1.0f}}, {}, "has no control '0' (its controls: Sweep Time, Feedback)"},
        {{{"Feedback", 101.0f}}, {}, "Feedback=101 is outside the control's range 0 to 100"},
    };
    for (const Case& c : cases) {
        bench::PluginChoice choice;
        choice.format = fxhost::Format::Vst3;
        choice.path = "x.vst3";
        choice.controls = c.controls;
        std::vector<std::pair<int32_t, float>> resolved;
        std::string error;
        EXPECT_EQ(bench::resolveControls(choice, description, resolved, error), c.error == nullptr);
        if (c.error == nullptr) {
            EXPECT_EQ(resolved, c.resolved);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

// One short run of the VST 3 edition (and ZamDelay's, when installed) beside the LV2 edition:
// a figure through the one call for every block size and signal, no subnormal output 2 s into
// the tail at Feedback 99 %, and nothing allocated while timed: the host's parameter queues are
// made before the audio runs.
TEST(Measure, Vst3EditionsBesideTheLv2One) {
    bench::Settings settings;
    settings.blockSizes = {32, 4096};
    settings.seconds = 0.01;
    settings.repetitions = 2;
    std::vector<std::string> texts{TAVRENIX_VST3_BUNDLE "@Feedback=99"};
    if (haveZamDelay()) texts.push_back(std::string(kZamDelay) + "@feedback=0.99");
    std::vector<bench::PluginChoice> choices;
    for (const std::string& text : texts) {
        choices.emplace_back();
        std::string error;
        ASSERT_TRUE(bench::parsePluginChoice(text, choices.back(), error)) << error;
    }
    std::vector<bench::PluginReport> reports;
    bench::Failure failure;
    ASSERT_TRUE(bench::measure(choices, settings, reports, failure)) << failure.message;
    EXPECT_EQ(reports[0].name, "Tavrenix");
    EXPECT_EQ(reports[0].outputs, 2);
    if (reports.size() > 1) {
        EXPECT_EQ(reports[1].name, "ZamDelay");
    }
    for (const bench::PluginReport& r : reports) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.cells.size(), 2u * 2u);
        EXPECT_EQ(r.allocations, 0u);
        for (int32_t block : settings.blockSizes) {
            for (bench::Signal signal : {bench::Signal::Noise, bench::Signal::Tail}) {
                const bench::Cell* c = r.find(bench::AudioPath::Run, signal, block);
                ASSERT_NE(c, nullptr);
                EXPECT_GT(c->nsPerSample.min, 0.0);
                EXPECT_EQ(c->subnormalShare, 0.0);
            }
        }
    }
    const std::string table = bench::formatTable(reports, settings);
    EXPECT_NE(table.find("[1] Tavrenix (VST 3)"), std::string::npos) << table;
    EXPECT_NE(table.find("VST 3, run, parameters Feedback=99"), std::string::npos) << table;
}

// The VST 3 edition's program 0 sweeps its delay; Sweep OFF holds it still.
TEST(DelayCheck, Vst3SinSweepMovesSweepOffDoesNot) {
    for (const auto& [text, moves] : {std::pair{TAVRENIX_VST3_BUNDLE, true},
                                      std::pair{TAVRENIX_VST3_BUNDLE "@Sweep=0", false}}) {
        SCOPED_TRACE(text);
        bench::PluginChoice choice;
        std::string error;
        ASSERT_TRUE(bench::parsePluginChoice(text, choice, error)) << error;
        bench::DelayMotion motion;
        bench::Failure failure;
        ASSERT_TRUE(
            bench::checkDelayMoves(choice, bench::Settings{}, bench::DelayCheck{}, motion, failure))
            << failure.message;
        EXPECT_EQ(motion.moves, moves) << motion.summary(44100.0);
    }
}
#endif

}  // namespace
