// The stereo instance against the mono one: each side the mono effect on its own input at Spread
// 0°, the left side so at any Spread, over any layout of the host's buffers, at every rate.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "core/stereo_rig.h"
#include "core/stereo_sweep_delay.h"
#include "params/parameters.h"
#include "params/spread.h"

using namespace tavrenix;
using namespace tavrenix::stereo_rig;

namespace {

// A change between two blocks, made on every instance alike.
struct Change {
    int32_t block;
    int32_t index;
    float value;
    bool ramped;
};

// Settings and changes that reach every part of the sweep: both shapes, a Delay restart, a Range
// and a SWEEP change that cross-fade (one while the other's fade runs), SweepTime and gains.
constexpr Change kChanges[] = {
    {0, kFeedback, 0.7f, false},  {3, kEffect, 0.9f, true},        {5, kDelay, 0.4f, true},
    {6, kRange, 0.8f, true},      {9, kSweep, 0.5f, true},         {12, kSweepTime, 0.03f, true},
    {15, kDelay, 0.2f, false},    {18, kSweep, 0.9f, false},       {21, kRange, 0.3f, true},
    {24, kFeedback, 0.95f, true}, {27, kSweepTime, 0.015f, false},
};

template <typename Fx>
void make(Fx& fx, int32_t block) {
    for (const Change& c : kChanges) {
        if (c.block != block) continue;
        if (c.ramped) {
            fx.rampParameter(c.index, c.value);
        } else {
            fx.setParameter(c.index, c.value);
        }
    }
}

struct Anchor {
    const char* what;
    int32_t spread;
    bool sameInput;
    int32_t block;
    double rate;
};

class StereoAnchor : public ::testing::TestWithParam<Anchor> {};

// Each side against a mono instance fed its input, with the same changes: at 0° both sides are
// the mono effect to the bit, at any other Spread the left one still is.
TEST_P(StereoAnchor, EachSideIsTheMonoEffectOnItsInput) {
    const Anchor a = GetParam();
    constexpr int32_t kBlocks = 32;
    const int32_t frames = a.block * kBlocks;
    const Samples inLeft = noise(frames, 1);
    const Samples inRight = a.sameInput ? inLeft : noise(frames, 2);
    StereoSweepDelay fx(a.rate);
    SweepDelayCore monoLeft(a.rate);
    SweepDelayCore monoRight(a.rate);
    fx.setSpread(a.spread);
    for (int32_t b = 0; b < kBlocks; ++b) {
        make(fx, b);
        make(monoLeft, b);
        make(monoRight, b);
        const auto start = static_cast<std::size_t>(b * a.block);
        const Outputs out = playStereo(fx, inLeft, inRight, start, a.block);
        EXPECT_EQ(firstDifference(out.left, playMono(monoLeft, inLeft, start, a.block)), -1)
            << a.what << ": left, block " << b;
        const Samples right = playMono(monoRight, inRight, start, a.block);
        if (a.spread == kSpreadTogether) {
            EXPECT_EQ(firstDifference(out.right, right), -1) << a.what << ": right, block " << b;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spreads, StereoAnchor,
    ::testing::Values(Anchor{"0, one input", kSpreadTogether, true, 4410, 44100.0},
                      Anchor{"0, one input, short blocks", kSpreadTogether, true, 37, 44100.0},
                      Anchor{"0, two inputs", kSpreadTogether, false, 5000, 44100.0},
                      Anchor{"0, one input, 8 kHz", kSpreadTogether, true, 1000, 8000.0},
                      Anchor{"0, two inputs, 384 kHz", kSpreadTogether, false, 9000, 384000.0},
                      Anchor{"90, left", kSpreadQuarter, false, 4410, 44100.0},
                      Anchor{"90, left, 96 kHz", kSpreadQuarter, false, 3000, 96000.0},
                      Anchor{"180, left, long blocks", kSpreadOpposite, false, 9000, 44100.0}));

// The host's buffers laid out as hosts hand them, against the same render over buffers apart.
enum class Layout { InPlace, Crossed, OneInput, InputShifted, OutputsShared };

struct LayoutCase {
    const char* what;
    Layout layout;
    int32_t block;
};

class StereoLayouts : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(StereoLayouts, PlayWhatBuffersApartPlay) {
    const LayoutCase c = GetParam();
    constexpr int32_t kBlocks = 6;
    const int32_t frames = c.block * kBlocks;
    const Samples inLeft = noise(frames + 8, 3);
    const Samples inRight = c.layout == Layout::OneInput ? inLeft : noise(frames + 8, 4);
    StereoSweepDelay apart;
    StereoSweepDelay laid;
    for (StereoSweepDelay* fx : {&apart, &laid}) {
        fx->setSpread(kSpreadQuarter);
        fx->setParameter(kFeedback, 0.8f);
    }
    for (int32_t b = 0; b < kBlocks; ++b) {
        const auto start = static_cast<std::size_t>(b * c.block);
        const Outputs want = playStereo(apart, inLeft, inRight, start, c.block);
        // Room for a shift of three samples either way.
        Samples one(inLeft.begin() + static_cast<std::ptrdiff_t>(start),
                    inLeft.begin() + static_cast<std::ptrdiff_t>(start) + c.block + 8);
        Samples two(inRight.begin() + static_cast<std::ptrdiff_t>(start),
                    inRight.begin() + static_cast<std::ptrdiff_t>(start) + c.block + 8);
        Samples other(one.size());
        switch (c.layout) {
            case Layout::InPlace:
                laid.writeStereoMix(one.data(), two.data(), one.data(), two.data(), c.block);
                EXPECT_EQ(firstDifference(Samples(one.begin(), one.begin() + c.block), want.left),
                          -1);
                EXPECT_EQ(firstDifference(Samples(two.begin(), two.begin() + c.block), want.right),
                          -1);
                break;
            case Layout::Crossed:
                laid.writeStereoMix(one.data(), two.data(), two.data(), one.data(), c.block);
                EXPECT_EQ(firstDifference(Samples(two.begin(), two.begin() + c.block), want.left),
                          -1);
                EXPECT_EQ(firstDifference(Samples(one.begin(), one.begin() + c.block), want.right),
                          -1);
                break;
            case Layout::OneInput:
                laid.writeStereoMix(one.data(), one.data(), other.data(), two.data(), c.block);
                EXPECT_EQ(
                    firstDifference(Samples(other.begin(), other.begin() + c.block), want.left),
                    -1);
                EXPECT_EQ(firstDifference(Samples(two.begin(), two.begin() + c.block), want.right),
                          -1);
                break;
            case Layout::InputShifted: {
                // The right input three samples into the left output: copied before either plays.
                std::copy(two.begin(), two.begin() + c.block, other.begin() + 3);
                laid.writeStereoMix(one.data(), other.data() + 3, other.data(), two.data(),
                                    c.block);
                EXPECT_EQ(
                    firstDifference(Samples(other.begin(), other.begin() + c.block), want.left),
                    -1);
                EXPECT_EQ(firstDifference(Samples(two.begin(), two.begin() + c.block), want.right),
                          -1);
                break;
            }
            case Layout::OutputsShared:
                laid.writeStereoMix(one.data(), two.data(), other.data(), other.data(), c.block);
                for (int32_t k = 0; k < c.block; ++k) {
                    const double sum = static_cast<double>(want.left[k]) + want.right[k];
                    ASSERT_NEAR(other[k], sum, 1e-6 * (1.0 + std::fabs(sum))) << "sample " << k;
                }
                break;
        }
    }
}

// Blocks within one piece of the scratch and beyond it.
INSTANTIATE_TEST_SUITE_P(
    Hosts, StereoLayouts,
    ::testing::Values(LayoutCase{"in place, as Ardour", Layout::InPlace, 512},
                      LayoutCase{"in place, long", Layout::InPlace, 3000},
                      LayoutCase{"crossed", Layout::Crossed, 2500},
                      LayoutCase{"one input for both", Layout::OneInput, 700},
                      LayoutCase{"input shifted into an output", Layout::InputShifted, 1000},
                      LayoutCase{"outputs shared", Layout::OutputsShared, 2100}));

// NaN and infinities in either input play as +0 on both sides; no frames, or fewer, do nothing.
TEST(Stereo, NonFiniteInputPlaysAsZeroAndEmptyBlocksDoNothing) {
    constexpr int32_t kFrames = 6000;
    Samples inLeft = noise(kFrames, 5);
    Samples inRight = noise(kFrames, 6);
    Samples zeroLeft = inLeft;
    Samples zeroRight = inRight;
    const float wild[] = {std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(),
                          -std::numeric_limits<float>::infinity()};
    for (int32_t k = 100; k < kFrames; k += 997) {
        inLeft[k] = wild[k % 3];
        inRight[k + 1] = wild[(k + 1) % 3];
        zeroLeft[k] = 0.0f;
        zeroRight[k + 1] = 0.0f;
    }
    StereoSweepDelay fx;
    StereoSweepDelay clean;
    for (StereoSweepDelay* s : {&fx, &clean}) s->setParameter(kFeedback, 0.9f);
    Samples held(4, 0.25f);
    fx.writeStereoMix(inLeft.data(), inRight.data(), held.data(), held.data() + 2, 0);
    fx.writeStereoMix(inLeft.data(), inRight.data(), held.data(), held.data() + 2, -5);
    EXPECT_EQ(held, Samples(4, 0.25f));
    const Outputs out = playStereo(fx, inLeft, inRight, 0, kFrames);
    const Outputs want = playStereo(clean, zeroLeft, zeroRight, 0, kFrames);
    EXPECT_EQ(firstDifference(out.left, want.left), -1);
    EXPECT_EQ(firstDifference(out.right, want.right), -1);
}

// PAN is held at its centre; a mark outside the table changes nothing.
TEST(Stereo, PanStaysCentredAndUnknownMarksChangeNothing) {
    StereoSweepDelay fx;
    ASSERT_TRUE(fx.isComplete());
    EXPECT_EQ(fx.getSpread(), kDefaultSpread);
    fx.setParameter(kPan, 0.0f);
    fx.rampParameter(kPan, 1.0f);
    EXPECT_EQ(fx.getParameter(kPan), 0.5f);
    EXPECT_EQ(fx.right().view().fPan.get(), 0.5f);
    fx.setSpread(kNumSpreadMarks);
    fx.rampSpread(-1);
    EXPECT_EQ(fx.getSpread(), kDefaultSpread);
    fx.setParameter(kEffect, 0.25f);
    EXPECT_EQ(fx.getParameter(kEffect), 0.25f);
    EXPECT_EQ(fx.right().getParameter(kEffect), 0.25f);
}

// A restart of the sweep (a host's transport that starts rolling), one during a running sweep and
// one during a Range cross-fade: the left side restarts as the mono instance does, and at 0° with
// one input on both sides so does the right.
TEST(Stereo, ARestartedSweepIsTheMonoOnesOnEachSide) {
    constexpr int32_t kBlock = 512;
    constexpr int32_t kBlocks = 24;
    const Samples in = noise(kBlock * kBlocks, 9);
    for (const int32_t spread : {kSpreadTogether, kSpreadOpposite}) {
        StereoSweepDelay fx;
        SweepDelayCore mono;
        fx.setSpread(spread);
        for (int32_t b = 0; b < kBlocks; ++b) {
            if (b == 5 || b == 11) {
                fx.restartSweep();
                mono.restartSweep();
            }
            if (b == 10) {
                fx.rampParameter(kRange, 0.7f);
                mono.rampParameter(kRange, 0.7f);
            }
            const auto start = static_cast<std::size_t>(b * kBlock);
            const Outputs out = playStereo(fx, in, in, start, kBlock);
            const Samples want = playMono(mono, in, start, kBlock);
            EXPECT_EQ(firstDifference(out.left, want), -1) << spread << ": left, block " << b;
            if (spread == kSpreadTogether) {
                EXPECT_EQ(firstDifference(out.right, want), -1) << "right, block " << b;
            }
        }
    }
}

}  // namespace
