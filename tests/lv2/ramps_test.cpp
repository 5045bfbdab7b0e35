// Control changes in the LV2 edition, as a host makes them between blocks: no click (the output's
// largest step after a change no larger than the steady renders' at the old and the new value),
// a ramp that lasts the same milliseconds at every rate, and the same bits whatever the blocks.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "lv2/lilv_host.h"
#include "lv2/rig.h"

using namespace tavrenix;

namespace lv2test {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRampMs = 10.0;

// A control set to a value at a frame.
struct Change {
    std::size_t frame;
    int32_t control;
    float value;
};

// Blocks of at most `block` of `frames` frames, each ending where a change falls, as a host splits
// its cycle at an automation event: run(first, frames) for each, after the changes due at its
// first frame.
template <typename Run>
void inBlocks(std::size_t frames, Controls& controls, const std::vector<Change>& changes,
              std::size_t block, Run run) {
    for (std::size_t done = 0; done < frames;) {
        std::size_t n = std::min(block, frames - done);
        for (const Change& c : changes) {
            if (c.frame == done) controls[c.control] = c.value;
            if (c.frame > done && c.frame < done + n) n = c.frame - done;
        }
        run(done, n);
        done += n;
    }
}

// The edition at a rate, from the controls given, with the changes made where they fall.
Render play(const std::vector<float>& input, Controls controls, const std::vector<Change>& changes,
            std::size_t block, double rate = kSampleRate) {
    const Ports ports;
    Instance plugin(rate);
    Render out;
    if (!plugin || !ports.found()) return out;
    std::vector<float> in = input, left(input.size()), right(input.size());
    for (int32_t i = 0; i < kControls; ++i) plugin.connect(ports.controls[i], &controls[i]);
    plugin.activate();
    inBlocks(input.size(), controls, changes, block, [&](std::size_t first, std::size_t n) {
        plugin.connect(ports.input, in.data() + first);
        plugin.connect(ports.left, left.data() + first);
        plugin.connect(ports.right, right.data() + first);
        plugin.run(static_cast<uint32_t>(n));
    });
    plugin.deactivate();
    out.left = std::move(left);
    out.right = std::move(right);
    return out;
}

// The VST build given the same changes, each at once: where the design puts the sweep after them.
Render jumped(const std::vector<float>& input, Controls controls,
              const std::vector<Change>& changes, std::size_t block) {
    Reference vst;
    Render out;
    if (!vst) return out;
    inBlocks(input.size(), controls, changes, block, [&](std::size_t first, std::size_t n) {
        vst.block(controls, input.data() + first, n, out);
    });
    return out;
}

// A 1 kHz sine at -6 dBFS.
std::vector<float> sine(std::size_t frames, double rate = kSampleRate) {
    std::vector<float> samples(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        samples[k] =
            static_cast<float>(0.5 * std::sin(2.0 * kPi * 1000.0 * static_cast<double>(k) / rate));
    }
    return samples;
}

// The largest step from one sample to the next on either output, over [from, to).
double largestStep(const Render& r, std::size_t from, std::size_t to) {
    double largest = 0.0;
    for (const std::vector<float>* out : {&r.left, &r.right}) {
        for (std::size_t k = from; k < to; ++k) {
            largest = std::max(largest, std::fabs(static_cast<double>((*out)[k]) - (*out)[k - 1]));
        }
    }
    return largest;
}

struct Move {
    const char* name;
    std::vector<std::pair<int32_t, float>> setting;  // on top of the defaults, from the start
    int32_t control;
    std::vector<float> values;  // the first from the start, each next 3 ms after the one before
    // Where the first change falls: half a second in, with the line full and the sweep under way.
    std::size_t at = 22050;
};

const Move kMoves[] = {
    {"EffectUp", {}, kEffect, {0.0f, 100.0f}},
    {"EffectDown", {}, kEffect, {100.0f, 0.0f}},
    {"FeedbackUp", {}, kFeedback, {0.0f, 100.0f}},
    {"FeedbackDown", {}, kFeedback, {100.0f, 0.0f}},
    {"PanLeftToRight", {}, kPan, {-100.0f, 100.0f}},
    {"PanRightToLeft", {}, kPan, {100.0f, -100.0f}},
    {"DelayLonger", {{kSweep, 0.0f}}, kDelay, {0.0f, 1.5151515f}},
    {"DelayShorter", {{kSweep, 0.0f}}, kDelay, {1.5151515f, 0.0f}},
    {"RangeWider", {{kSweepTime, 300.0f}}, kRange, {0.0f, 1.5151515f}},
    {"RangeNarrower", {{kSweepTime, 300.0f}}, kRange, {1.5151515f, 0.0f}},
    {"SweepOffToTriangle", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {0.0f, 1.0f}},
    {"SweepOffToSin", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {0.0f, 2.0f}},
    {"SweepTriangleToOff", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {1.0f, 0.0f}},
    {"SweepTriangleToSin", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {1.0f, 2.0f}},
    {"SweepSinToOff", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {2.0f, 0.0f}},
    {"SweepSinToTriangle", {{kRange, 1.5151515f}, {kSweepTime, 300.0f}}, kSweep, {2.0f, 1.0f}},
    {"EffectUpAndBack", {}, kEffect, {0.0f, 100.0f, 0.0f}},
    {"PanAcrossAndToTheCentre", {}, kPan, {-100.0f, 100.0f, 0.0f}},
    {"DelayLongerThenShorterDuringTheFade", {{kSweep, 0.0f}}, kDelay, {0.0f, 1.5151515f, 0.2f}},
    {"SweepSinToOffToSin",
     {{kRange, 1.5151515f}, {kSweepTime, 300.0f}},
     kSweep,
     {2.0f, 0.0f, 2.0f}},
};

std::string moveName(const ::testing::TestParamInfo<std::size_t>& info) {
    return kMoves[info.param].name;
}

class ControlChange : public ::testing::TestWithParam<std::size_t> {};

// The largest step in the 50 ms after the first change, within 1.1 times the largest that the
// steady renders at each value take over the same frames. A change between Triangle and Sin puts
// the Sin where the design puts it (wherever the Triangle was, the Sin goes on from its own place
// in the table), a delay that neither steady render plays at: what the VST build plays there,
// once its jump is 20 ms past, counts as steady too.
TEST_P(ControlChange, StepsNoFurtherThanSteadyPlaying) {
    const Move& move = kMoves[GetParam()];
    const Ports ports;
    ASSERT_TRUE(ports.found());
    Controls start = defaults(ports);
    for (const auto& [control, value] : move.setting) start[control] = value;
    const std::size_t at = move.at;
    const auto after = static_cast<std::size_t>(0.050 * kSampleRate);
    const auto apart = static_cast<std::size_t>(0.003 * kSampleRate);
    const auto settled = static_cast<std::size_t>(2.0 * kRampMs / 1000.0 * kSampleRate);
    const std::vector<float> input = sine(at + after + 1);

    std::vector<Change> changes;
    double steadiest = 0.0;
    for (std::size_t i = 0; i < move.values.size(); ++i) {
        if (i > 0) changes.push_back({at + (i - 1) * apart, move.control, move.values[i]});
        Controls steady = start;
        steady[move.control] = move.values[i];
        steadiest = std::max(steadiest, largestStep(play(input, steady, {}, 256), at, at + after));
    }
    start[move.control] = move.values[0];
    const std::size_t lastChange = changes.back().frame;
    steadiest = std::max(steadiest, largestStep(jumped(input, start, changes, 256),
                                                lastChange + settled, at + after));
    const double moved = largestStep(play(input, start, changes, 256), at, at + after);
    EXPECT_LE(moved, 1.1 * steadiest) << "steady playing steps by " << steadiest << " at most";
}

INSTANTIATE_TEST_SUITE_P(Lv2Ramps, ControlChange,
                         ::testing::Range<std::size_t>(0, std::size(kMoves)), moveName);

// Without feedback the line holds only the input, so a render with a change agrees, from the end
// of its ramp on, with a render at the new value throughout: the ramp lasts from the change to
// that frame. 10 ms at every rate, for a gain and for the delay's cross-fade alike.
TEST(Lv2Ramps, LastTenMillisecondsAtEveryRate) {
    struct Case {
        int32_t control;
        float from, to;
    };
    const Case cases[] = {{kEffect, 0.0f, 100.0f}, {kPan, -100.0f, 100.0f}, {kDelay, 0.0f, 1.0f}};
    const Ports ports;
    ASSERT_TRUE(ports.found());
    for (const double rate : {44100.0, 48000.0, 96000.0}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kControlSymbols[c.control]) + " at " + std::to_string(rate));
            Controls start = defaults(ports);
            start[kFeedback] = 0.0f;
            start[kSweep] = 0.0f;
            const auto at = static_cast<std::size_t>(0.1 * rate);
            const std::vector<float> input = sine(at + static_cast<std::size_t>(0.05 * rate), rate);
            Controls after = start;
            after[c.control] = c.to;
            start[c.control] = c.from;
            const Render moved = play(input, start, {{at, c.control, c.to}}, 512, rate);
            const Render steady = play(input, after, {}, 512, rate);
            std::size_t agreed = input.size();
            while (agreed > at && moved.left[agreed - 1] == steady.left[agreed - 1] &&
                   moved.right[agreed - 1] == steady.right[agreed - 1]) {
                --agreed;
            }
            // The ramp's last sample is the first at the new value.
            const double ms = static_cast<double>(agreed + 1 - at) / rate * 1000.0;
            EXPECT_NEAR(ms, kRampMs, 0.5 / rate * 1000.0);
        }
    }
}

// The same changes at the same frames, ramps meeting ramps and a change waiting for a cross-fade,
// give the same bits in blocks of one sample, of 64 and of 4096 frames.
TEST(Lv2Ramps, SameBitsWhateverTheBlocks) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    const Controls start = defaults(ports);
    const std::vector<Change> changes = {
        {5000, kEffect, 100.0f}, {5000, kPan, -100.0f},    {5000, kDelay, 1.5f},
        {5100, kEffect, 30.0f},  {5100, kDelay, 0.5f},     {5100, kSweep, 1.0f},
        {5300, kRange, 1.5f},    {7000, kFeedback, 90.0f}, {7001, kSweep, 0.0f},
    };
    const std::vector<float> input = noise(12000, 8);
    const Render one = play(input, start, changes, 1);
    for (const std::size_t block : {64u, 4096u}) {
        SCOPED_TRACE(block);
        const Render other = play(input, start, changes, block);
        EXPECT_TRUE(sameBits(other.left, one.left));
        EXPECT_TRUE(sameBits(other.right, one.right));
    }
}

}  // namespace
}  // namespace lv2test
