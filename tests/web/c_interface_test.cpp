// The browser edition's C interface, natively: played in blocks of 128 frames as the AudioWorklet
// plays it, with controls moved between blocks along their ramps, it plays the LV2 edition's bits
// (loaded through lilv, its controls moved between the same blocks); and whatever it is handed
// (rates it cannot play, indices outside the table, NaN, lengths out of range, no instance), it
// reads and writes nothing outside its buffers, which the asan preset would report.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "dsp/delay_line.h"
#include "lv2/player.h"
#include "params/parameters.h"
#include "web/tavrenix_web.h"

namespace {

using lv2test::Player;
using lv2test::Samples;

// Ramps copies this many floats into the instance's own input buffer each round, so it must not
// exceed TAVRENIX_WEB_BLOCK.
constexpr std::size_t kQuantum = 128;

// Moves sharing a block are applied in list order. One whose block lies at or beyond the run's
// block count is never applied: at 44100 Hz that count is 344, so 343 is the last usable block.
struct Move {
    std::size_t block;  // before which block
    int32_t index;
    float value;  // in the control's unit
};

struct Case {
    const char* name;
    double rate;
    std::vector<Move> moves;  // those before block 0 are the starting values
};

// GoogleTest prints a parameter through this operator, so a failing case shows its name rather
// than its raw bytes.
std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

// The seed is fixed, so each call gives the same samples. The shift leaves 24 bits, which a float
// holds exactly, and the result lies from -0.5 to just under 0.5. The first sample comes from
// 4006077 / 16777216 - 0.5, about -0.261.
Samples noise(std::size_t frames) {
    Samples s(frames);
    uint32_t seed = 7;
    for (float& v : s) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return s;
}

class Ramps : public testing::TestWithParam<Case> {};

TEST_P(Ramps, PlaysTheLv2EditionsBits) {
    const Case& c = GetParam();
    // The division drops the remainder: 44100 / 128 gives 344 blocks, or 44032 frames.
    const std::size_t blocks = static_cast<std::size_t>(c.rate) / kQuantum;  // about a second
    const Samples in = noise(blocks * kQuantum);

    Player lv2(lv2test::kUri, {"in"}, {"out_left", "out_right"}, c.rate);
    ASSERT_TRUE(lv2.ready());
    TavrenixWeb* web = tavrenix_create(c.rate);
    ASSERT_NE(web, nullptr);
    std::vector<Samples> expected;
    Samples left, right;
    for (std::size_t b = 0; b < blocks; ++b) {
        for (const Move& m : c.moves) {
            if (m.block != b) continue;
            // The index is used unchecked here, so a Move must name a control in the table.
            lv2.set(tavrenix::kParameters[m.index].symbol, m.value);
            EXPECT_EQ(tavrenix_set_control(web, m.index, m.value, 1), 1);
        }
        // Started once, after the moves of block 0 are set and before the first block is played.
        if (b == 0) lv2.start(lv2test::Layout::Apart);
        lv2.block({in}, b * kQuantum, kQuantum, {}, expected);
        // The input has to be in place before the run, and both outputs are copied out before the
        // next run and before the instance is freed.
        std::memcpy(tavrenix_input(web), in.data() + b * kQuantum, kQuantum * sizeof(float));
        tavrenix_run(web, static_cast<int32_t>(kQuantum));
        left.insert(left.end(), tavrenix_left(web), tavrenix_left(web) + kQuantum);
        right.insert(right.end(), tavrenix_right(web), tavrenix_right(web) + kQuantum);
    }
    tavrenix_free(web);
    ASSERT_EQ(expected.size(), 2u);
    for (std::size_t i = 0; i < left.size(); ++i) {
        // Bits are compared rather than values, so 0.0 and -0.0 count as different. The index
        // leads back to the block: a mismatch at sample 5130 lies in block 40, which starts at
        // 5120.
        ASSERT_EQ(tavrenix::bitsOf(left[i]), tavrenix::bitsOf(expected[0][i])) << "left " << i;
        ASSERT_EQ(tavrenix::bitsOf(right[i]), tavrenix::bitsOf(expected[1][i])) << "right " << i;
    }
}

using tavrenix::kDelay;
using tavrenix::kEffect;
using tavrenix::kFeedback;
using tavrenix::kPan;
using tavrenix::kRange;
using tavrenix::kSweep;
using tavrenix::kSweepTime;

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    WebInterface, Ramps,
    testing::Values(
        Case{"StartingValuesAtOnce",
             44100.0,
             {{0, kDelay, 1.2f}, {0, kFeedback, 80.0f}, {0, kSweep, 1.0f}}},
        Case{"DelayCrossFadesMidSweep", 44100.0, {{40, kDelay, 1.0f}, {200, kDelay, 0.05f}}},
        Case{"GainsGlide",
             48000.0,
             {{0, kFeedback, 10.0f},
              {30, kFeedback, 95.0f},
              {31, kEffect, 5.0f},
              {90, kPan, -100.0f},
              {91, kPan, 60.0f}}},
        Case{"SweepShapeAndTime",
             96000.0,
             {{10, kSweep, 0.0f},
              {100, kSweep, 1.0f},
              {101, kSweepTime, 300.0f},
              {300, kRange, 1.5f},
              {500, kSweep, 2.0f}}},
        Case{"EveryControlAtOnce",
             48000.0,
             {{50, kDelay, 0.7f},
              {50, kEffect, 90.0f},
              {50, kFeedback, 60.0f},
              {50, kSweepTime, 900.0f},
              {50, kRange, 0.9f},
              {50, kSweep, 1.0f},
              {50, kPan, 25.0f}}}),
    [](const testing::TestParamInfo<Case>& param) { return param.param.name; });

TEST(WebInterface, TakesNothingItCannotPlay) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const double rate :
         {0.0, -44100.0, nan, std::numeric_limits<double>::infinity(), 1000.0, 1e9}) {
        EXPECT_EQ(tavrenix_create(rate), nullptr) << rate;
    }
    TavrenixWeb* web = tavrenix_create(44100.0);
    ASSERT_NE(web, nullptr);
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    struct Control {
        int32_t index;
        float value;
        // The return value expected from tavrenix_set_control.
        int32_t taken;
    };
    // Indices run from 0 to 6, so 7 is the first one past the end. NaN is refused, but infinities
    // are taken, and the outputs and the delay readout must still be finite afterwards.
    for (const Control& c :
         {Control{-1, 0.0f, 0}, Control{7, 0.0f, 0}, Control{INT32_MAX, 1.0f, 0},
          Control{0, fnan, 0}, Control{2, INFINITY, 1}, Control{6, -INFINITY, 1}}) {
        EXPECT_EQ(tavrenix_set_control(web, c.index, c.value, 1), c.taken) << c.index;
    }
    float* input = tavrenix_input(web);
    // Sample 0 is among the NaNs, so even the run of a single frame meets one.
    for (int32_t i = 0; i < TAVRENIX_WEB_BLOCK; ++i) input[i] = i % 3 == 0 ? fnan : 0.25f;
    for (const int32_t frames :
         {0, -5, INT32_MIN, 1, TAVRENIX_WEB_BLOCK, TAVRENIX_WEB_BLOCK + 1, INT32_MAX}) {
        tavrenix_run(web, frames);
    }
    for (int32_t i = 0; i < TAVRENIX_WEB_BLOCK; ++i) {
        ASSERT_TRUE(std::isfinite(tavrenix_left(web)[i]) && std::isfinite(tavrenix_right(web)[i]));
    }
    EXPECT_TRUE(std::isfinite(tavrenix_delay_ms(web)));
    tavrenix_reset(web);
    tavrenix_free(web);
    // No instance at all: nothing done, nothing to read.
    EXPECT_EQ(tavrenix_set_control(nullptr, 0, 1.0f, 0), 0);
    EXPECT_EQ(tavrenix_input(nullptr), nullptr);
    tavrenix_run(nullptr, 128);
    tavrenix_reset(nullptr);
    EXPECT_EQ(tavrenix_delay_ms(nullptr), 0.0f);
    tavrenix_free(nullptr);
}

}  // namespace
