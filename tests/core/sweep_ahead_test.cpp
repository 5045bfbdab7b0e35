// The Sin sweep of a stretch worked out ahead of its samples gives the bits of one update at a
// time: at every rate, on both paths, whatever the blocks' lengths, through the turns.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

enum class Route { Accumulating, Replacing };

struct Case {
    double rate;
    float sweepTime;
    Route route;
};

// What an instance plays from a noise burst and its echoes, in blocks of the given lengths taken
// in turn. Blocks of one sample hold at most one update each, so nothing is worked out ahead of a
// sample there: they are the reference the longer blocks must match.
std::vector<float> play(const Case& c, const std::vector<int32_t>& lengths, int32_t frames,
                        int32_t* turns) {
    SweepDelayCore fx(c.rate);
    fx.setParameter(kFeedback, 0.9f);
    fx.setParameter(kSweepTime, c.sweepTime);
    fx.setParameter(kSweep, 0.9f);  // the Sin sweep
    std::vector<float> in(static_cast<std::size_t>(frames), 0.0f);
    uint32_t seed = 1;
    for (std::size_t k = 0; k < in.size() && k < 4096; ++k) {
        seed = seed * 1664525u + 1013904223u;
        in[k] = static_cast<float>(static_cast<int32_t>(seed >> 8) - (1 << 23)) / (1 << 23);
    }
    std::vector<float> left(in.size(), 0.0f), right(in.size(), 0.0f);
    float step = fx.view().motion.sineStep;
    *turns = 0;
    for (int32_t k = 0, b = 0; k < frames; ++b) {
        int32_t n = lengths[static_cast<std::size_t>(b) % lengths.size()];
        if (n > frames - k) n = frames - k;
        const auto at = static_cast<std::size_t>(k);
        if (c.route == Route::Accumulating) {
            fx.addPannedMix(&in[at], &left[at], &right[at], n);
        } else {
            fx.writeWholeSampleMix(&in[at], &left[at], &right[at], n);
        }
        const float now = fx.view().motion.sineStep;
        if ((now > 0.0f) != (step > 0.0f)) ++*turns;
        step = now;
        k += n;
    }
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

class SweepAhead : public ::testing::TestWithParam<Case> {};

TEST_P(SweepAhead, AnyBlocksPlayWhatBlocksOfOneSamplePlay) {
    const Case c = GetParam();
    // Two seconds at the fastest sweep hold several turns at each end of the table.
    const auto frames = static_cast<int32_t>(c.rate * 2.0);
    int32_t turns = 0;
    const std::vector<float> reference = play(c, {1}, frames, &turns);
    if (c.sweepTime == 0.0f) {
        EXPECT_GE(turns, 4) << "the run should hold turns";
    }
    const std::vector<int32_t> mixed[] = {{64}, {4096}, {63, 1, 130, 7, 512, 2, 33, 65}};
    for (const std::vector<int32_t>& lengths : mixed) {
        const std::vector<float> played = play(c, lengths, frames, &turns);
        ASSERT_EQ(played.size(), reference.size());
        std::size_t first = 0;
        while (first < played.size() &&
               std::memcmp(&played[first], &reference[first], sizeof(float)) == 0) {
            ++first;
        }
        EXPECT_EQ(first, played.size()) << "blocks of " << lengths.front() << "...: sample "
                                        << first % static_cast<std::size_t>(frames) << " differs";
    }
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::to_string(static_cast<int32_t>(c.rate)) + "Hz" +
           (c.route == Route::Accumulating ? "Accumulating" : "Replacing") +
           (c.sweepTime == 0.0f ? "Fastest" : "Slower");
}

// The rates: below half the design's (two updates may share a sample), at it, and above it with
// and without a carry; the fastest sweep, and a slower one.
INSTANTIATE_TEST_SUITE_P(EachRateAndPath, SweepAhead,
                         ::testing::Values(Case{16000.0, 0.0f, Route::Accumulating},
                                           Case{22050.0, 0.0f, Route::Replacing},
                                           Case{32000.0, 0.0f, Route::Accumulating},
                                           Case{44100.0, 0.0f, Route::Accumulating},
                                           Case{44100.0, 0.0f, Route::Replacing},
                                           Case{48000.0, 0.0f, Route::Accumulating},
                                           Case{48000.0, 0.0f, Route::Replacing},
                                           Case{96000.0, 0.0f, Route::Accumulating},
                                           Case{192000.0, 0.0f, Route::Replacing},
                                           Case{48000.0, 0.2f, Route::Accumulating}),
                         caseName);

}  // namespace
