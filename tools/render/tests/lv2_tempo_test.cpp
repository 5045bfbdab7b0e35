// --tempo through the renderer: the tempo and a rolling transport reach Tavrenix's LV2 edition at
// the first block, so that a synced sweep's course is the marked beats at that tempo (120 beats
// per minute without it), in blocks of any size, the same bits every time; with Sync Off the
// tempo changes nothing.
#include <gtest/gtest.h>

#include "tests/lv2/sweep_courses.h"
#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

constexpr int kRate = 8000;  // the timing is the same at every rate; a low one renders quickly
constexpr std::size_t kImpulseEvery = 80;
constexpr double kTolerance = 0.001;

class Tempo : public ::testing::Test {
protected:
    Tempo() : path(tavrenixOnlyPath(folder)) {
        writeSound(folder / "in.wav", {sweep_courses::train(4 * kRate, kImpulseEvery)}, kRate);
    }

    // The left output of a render with Sync and the tempo, if any, given.
    std::vector<float> render(const std::string& sync, const std::string& tempo,
                              const std::string& block = "512") {
        std::vector<std::string> args = {
            folder / "in.wav", folder / "out.wav", "--overwrite", "--quiet",   "--plugin",
            kTavrenixUri,      "--block-size",     block,         "--param",   "sync=" + sync,
            "--param",         "sweep=Triangle",   "--param",     "delay=0.5", "--param",
            "range=1",         "--param",          "feedback=0",  "--param",   "effect=100"};
        if (!tempo.empty()) args.insert(args.end(), {"--tempo", tempo});
        const RunResult run = runTool(args, folder);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        return readSound(folder / "out.wav").channel(0);
    }

    static std::vector<double> courses(const std::vector<float>& left) {
        return sweep_courses::courses(sweep_courses::lags(left, kImpulseEvery, kRate),
                                      1000.0 * kImpulseEvery / kRate);
    }

    ScratchFolder folder;
    Lv2Path path;
};

TEST_F(Tempo, ASyncedCourseIsTheMarkedBeatsAtTheTempoGiven) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const struct {
        const char* tempo;
        double courseMs;  // 2 beats
    } cases[] = {{"150", 800.0}, {"97.5", 2 * 60000.0 / 97.5}, {"", 1000.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("--tempo ") + c.tempo);
        const std::vector<double> measured = courses(render("2 beats", c.tempo));
        ASSERT_GE(measured.size(), 2u);
        for (double course : measured) EXPECT_NEAR(course, c.courseMs, c.courseMs * kTolerance);
    }
}

TEST_F(Tempo, TheSameBitsInBlocksOfAnySizeAndNothingChangedWithSyncOff) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const std::vector<float> whole = render("4 beats", "133");
    EXPECT_TRUE(sameSamples(whole, render("4 beats", "133", "37")));
    EXPECT_TRUE(sameSamples(whole, render("4 beats", "133")));
    EXPECT_TRUE(sameSamples(render("Off", ""), render("Off", "133")));
}

}  // namespace
}  // namespace render_test
