// --tempo through the renderer to Tavrenix's VST 3 edition: a synced render is, bit for bit, what
// the LV2 edition renders with the same --tempo and controls, whatever the mark, the tempo (one
// a float does not hold too), the block size and the rate; with Sync Off the tempo changes
// nothing.
#include <gtest/gtest.h>

#include "tools/render/tests/lv2_harness.h"
#include "tools/render/tests/vst3_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

struct TempoCase {
    const char* what;
    const char* sync;  // the mark's label, which both editions take
    const char* tempo;
    const char* sweep;
    int32_t block;
};

void PrintTo(const TempoCase& c, std::ostream* out) { *out << c.what; }

class Vst3Tempo : public ::testing::TestWithParam<std::tuple<TempoCase, int>> {};

// The edition's output with the case's Sync, tempo and sweep, the rest as the LV2 tempo tests
// set it (echoes alone, the widest range).
Sound rendered(ScratchFolder& folder, const std::string& plugin, const TempoCase& c, bool vst3,
               const std::string& name) {
    const auto param = [&](const char* vst3Name, const char* lv2Name, const std::string& value) {
        return std::string(vst3 ? vst3Name : lv2Name) + "=" + value;
    };
    std::vector<std::string> args = {folder / "in.wav",
                                     folder / name,
                                     "--quiet",
                                     "--plugin",
                                     plugin,
                                     "--block-size",
                                     std::to_string(c.block),
                                     "--tail",
                                     "0.2",
                                     "--param",
                                     param("Sync", "sync", c.sync),
                                     "--param",
                                     param("Sweep", "sweep", c.sweep),
                                     "--param",
                                     param("Range", "range", "1"),
                                     "--param",
                                     param("Feedback", "feedback", "40")};
    if (*c.tempo != '\0') args.insert(args.end(), {"--tempo", c.tempo});
    const RunResult run = runTool(args, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    return readSound(folder / name);
}

TEST_P(Vst3Tempo, RendersTheLv2EditionsBits) {
    if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
    const auto& [c, rate] = GetParam();
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(3 * rate, 9)}, rate);
    const Sound vst3 = rendered(folder, kTavrenixVst3, c, true, "vst3.wav");
    const Sound lv2 = rendered(folder, kTavrenixBundle, c, false, "lv2.wav");
    ASSERT_EQ(vst3.info.channels, 2);
    EXPECT_EQ(vst3.info.frames, lv2.info.frames);
    EXPECT_TRUE(sameSamples(lv2.samples, vst3.samples));
}

INSTANTIATE_TEST_SUITE_P(
    Tavrenix, Vst3Tempo,
    ::testing::Combine(
        ::testing::Values(TempoCase{"2 beats at 150", "2 beats", "150", "Triangle", 512},
                          TempoCase{"8 beats at 97.3, a Sin", "8 beats", "97.3", "Sin", 64},
                          TempoCase{"4 beats at 133 in odd blocks", "4 beats", "133", "Triangle",
                                    37},
                          TempoCase{"1 beat without a tempo", "1 beat", "", "Sin", 256},
                          TempoCase{"Off at 60", "Off", "60", "Sin", 512}),
        ::testing::Values(44100, 48000)),
    [](const ::testing::TestParamInfo<std::tuple<TempoCase, int>>& param) {
        return caseName(std::get<0>(param.param).what) + "_at_" +
               std::to_string(std::get<1>(param.param));
    });

// With Sync Off a tempo changes nothing in the VST 3 edition either: the render is the one
// without --tempo.
TEST(Vst3Tempo, WithSyncOffTheTempoChangesNothing) {
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(44100, 3)}, 44100);
    const TempoCase with{"", "Off", "87", "Triangle", 512};
    const TempoCase without{"", "Off", "", "Triangle", 512};
    EXPECT_TRUE(sameSamples(rendered(folder, kTavrenixVst3, with, true, "with.wav").samples,
                            rendered(folder, kTavrenixVst3, without, true, "without.wav").samples));
}

}  // namespace
}  // namespace render_test
