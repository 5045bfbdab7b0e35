// --preset with an LV2 plug-in: a preset renders as its values given by --param would, whatever
// kind of literal its file holds them in, and every --param wins over it wherever it stands on
// the command line.
#include <gtest/gtest.h>

#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

struct PresetCase {
    const char* what;
    std::vector<std::string> withPreset;  // besides IN, OUT and --plugin
    // The same settings without the preset. Each differs from the mixer's defaults (gain 1,
    // Straight), so that a preset passed over shows.
    std::vector<std::string> withParameters;
};

void PrintTo(const PresetCase& c, std::ostream* out) { *out << c.what; }

class Presets : public ::testing::TestWithParam<PresetCase> {};

TEST_P(Presets, RenderAsTheSameValuesGivenByParam) {
    const PresetCase& c = GetParam();
    const Lv2Path path(kTestLv2Path);
    ScratchFolder folder;
    writeSound(folder / "in.wav", {testSignal(3000, 21), testSignal(3000, 22)}, 44100);

    std::vector<Sound> renders;
    for (const auto* options : {&c.withPreset, &c.withParameters}) {
        std::vector<std::string> args{folder / "in.wav", folder / "out.wav", "--quiet",
                                      "--overwrite",     "--plugin",         kMixer};
        args.insert(args.end(), options->begin(), options->end());
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");
        renders.push_back(readSound(folder / "out.wav"));
    }
    ASSERT_EQ(renders[0].info.channels, 2);
    EXPECT_TRUE(sameSamples(renders[1].samples, renders[0].samples));
}

INSTANTIATE_TEST_SUITE_P(
    Lv2, Presets,
    ::testing::Values(PresetCase{"a decimal and an integer",
                                 {"--preset", kLoudAndSwapped},
                                 {"--param", "gain=3", "--param", "mode=Swapped"}},
                      PresetCase{"a float, the other control left at its default",
                                 {"--preset", kLate},
                                 {"--param", "mode=Delayed"}},
                      PresetCase{"a boolean, values for an output and an unknown port passed over",
                                 {"--preset", kQuiet},
                                 {"--param", "gain=0.25", "--param", "mode=1"}},
                      PresetCase{"a param after it wins",
                                 {"--preset", kLoudAndSwapped, "--param", "gain=0.5"},
                                 {"--param", "gain=0.5", "--param", "mode=Swapped"}},
                      PresetCase{"a param before it on the command line wins too",
                                 {"--param", "mode=Delayed", "--preset", kLoudAndSwapped},
                                 {"--param", "gain=3", "--param", "mode=Delayed"}},
                      PresetCase{"given by its URI",
                                 {"--preset", "urn:tavrenix:test:preset:loud-swap"},
                                 {"--param", "gain=3", "--param", "mode=Swapped"}}),
    [](const ::testing::TestParamInfo<PresetCase>& param) { return caseName(param.param.what); });

}  // namespace
}  // namespace render_test
