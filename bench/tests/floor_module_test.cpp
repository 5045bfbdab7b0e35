// The floor modules that tavrenix-bench times beside the plug-in play, to the last bit, what the
// plug-in plays with the values the bench gives both: the table compares like with like.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "bench/tests/floor_test_support.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

using floortest::Outputs;
using floortest::Values;

// Four seconds: at the fast SweepTime below the Sin turns at the top of its table and the bottom.
constexpr int32_t kBlock = 512;
constexpr int32_t kFrames = 4 * 44100;

struct Case {
    const char* what;
    const char* module;
    Values pluginValues;
    Values moduleValues;
};

TEST(FloorModule, PlaysWhatThePluginPlaysWithTheSameValues) {
    const Case cases[] = {
        {"held floors, SWEEP OFF",
         TAVRENIX_FLOOR_PATH,
         {{kFeedback, 0.99f}, {kSweep, 0.0f}},
         {{kFeedback, 0.99f}}},
        {"sweep floors, program 0",
         TAVRENIX_FLOOR_SWEEP_PATH,
         {{kFeedback, 0.99f}},
         {{kFeedback, 0.99f}}},
        {"sweep floors, fast SweepTime",
         TAVRENIX_FLOOR_SWEEP_PATH,
         {{kFeedback, 0.99f}, {kSweepTime, 0.03f}},
         {{kFeedback, 0.99f}, {kSweepTime, 0.03f}}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
#if defined(TAVRENIX_FLOOR_SWEEP_AVX2_PATH)
    // Built for AVX2 throughout: only a processor that has it may load the module.
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) {
        for (const Case& c : cases) {
            if (c.module == std::string(TAVRENIX_FLOOR_SWEEP_PATH)) {
                all.push_back(
                    {c.what, TAVRENIX_FLOOR_SWEEP_AVX2_PATH, c.pluginValues, c.moduleValues});
            }
        }
    }
#endif
    const std::vector<float> input = floortest::noise(7, kFrames);
    const std::vector<float> silent(kFrames, 0.0f);
    for (const Case& c : all) {
        for (bench::AudioPath path :
             {bench::AudioPath::Replacing, bench::AudioPath::Accumulating}) {
            SCOPED_TRACE(std::string(c.what) + ", " + c.module + ", " + bench::pathName(path));
            const auto run = [&](const char* library, const Values& values) {
                return floortest::throughEffect(library, path, kBlock, false, values, input,
                                                Outputs{silent, silent});
            };
            const Outputs plugin = run(TAVRENIX_PLUGIN_PATH, c.pluginValues);
            const Outputs floor = run(c.module, c.moduleValues);
            EXPECT_EQ(floortest::firstDifference(plugin.left, floor.left), -1);
            EXPECT_EQ(floortest::firstDifference(plugin.right, floor.right), -1);
        }
    }
}

}  // namespace
