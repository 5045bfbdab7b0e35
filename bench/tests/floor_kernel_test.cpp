// The floor kernels compute what the plug-in computes, to the last bit: the held floors with its
// sweep OFF, the sweep floors with its Sin sweep moving. The benchmarks compare the paths with work
// that is really the same.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "bench/floor_kernels.h"
#include "bench/floor_sweep_kernels.h"
#include "bench/tests/floor_test_support.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

using floortest::firstDifference;
using floortest::inBlocks;
using floortest::noise;
using floortest::Outputs;
using floortest::Values;

// More than twice the larger ring, so that the write slot and the reads wrap more than once.
constexpr int32_t kFrames = 100000;

struct Case {
    const char* what;
    bench::AudioPath path;
    float delay;
    float feedback;
    float effect;
    float pan;
    int32_t block;
    bool inPlace;  // the input is the left output, as a host working in place gives it
};

// The outputs start as other noise: the accumulating path must add to them, the replacing path
// overwrite them.
Outputs startingOutputs(const Case& c, const std::vector<float>& input) {
    Outputs run{noise(2, kFrames), noise(3, kFrames)};
    if (c.inPlace) run.left = input;
    return run;
}

Outputs throughPlugin(const Case& c, float sweep, const std::vector<float>& input) {
    const Values values{{kDelay, c.delay},
                        {kFeedback, c.feedback},
                        {kEffect, c.effect},
                        {kPan, c.pan},
                        {kSweep, sweep}};
    return floortest::throughEffect(TAVRENIX_PLUGIN_PATH, c.path, c.block, c.inPlace, values, input,
                                    startingOutputs(c, input));
}

// One sample at a time, or four at once where the reads allow it.
enum class Form { Scalar, Lanes };

Outputs throughFloor(const Case& c, const std::vector<float>& input, Form form = Form::Scalar) {
    const auto settings = floorkernel::Settings::fromValues(c.delay, c.feedback, c.effect, c.pan);
    floorkernel::Line line;
    Outputs run = startingOutputs(c, input);
    const bool lanes = form == Form::Lanes;
    inBlocks(c.block, c.inPlace, input, run,
             [&](const float* in, float* left, float* right, int32_t frames) {
                 if (c.path == bench::AudioPath::Replacing) {
                     (lanes ? floorkernel::replacingInLanes : floorkernel::replacing)(
                         line, settings, in, left, right, frames);
                 } else {
                     (lanes ? floorkernel::accumulatingInLanes : floorkernel::accumulating)(
                         line, settings, in, left, right, frames);
                 }
             });
    return run;
}

const Case kCases[] = {
    {"program 0", bench::AudioPath::Replacing, 0.1f, 0.25f, 0.5f, 0.5f, 64, false},
    {"longest delay, strong feedback", bench::AudioPath::Replacing, 1.0f, 0.99f, 1.0f, 0.5f, 4096,
     false},
    {"Delay and Effect below their floors", bench::AudioPath::Replacing, 0.01f, 0.6f, 0.01f, 0.5f,
     1, false},
    {"in place, odd block", bench::AudioPath::Replacing, 0.37f, 0.8f, 0.7f, 0.5f, 333, true},
    {"program 0", bench::AudioPath::Accumulating, 0.1f, 0.25f, 0.5f, 0.5f, 64, false},
    {"longest delay, hard left", bench::AudioPath::Accumulating, 1.0f, 0.99f, 1.0f, 0.0f, 4096,
     false},
    {"Delay and Effect below their floors, hard right", bench::AudioPath::Accumulating, 0.01f, 0.6f,
     0.01f, 1.0f, 1, false},
    {"pan a quarter, fractional delay", bench::AudioPath::Accumulating, 0.73f, 0.5f, 0.3f, 0.25f,
     512, false},
    {"in place, odd block, pan 0.8", bench::AudioPath::Accumulating, 0.37f, 0.8f, 0.7f, 0.8f, 333,
     true},
};

TEST(FloorKernel, BitIdenticalToThePluginWithTheSweepOff) {
    const std::vector<float> input = noise(1, kFrames);
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(bench::pathName(c.path)) + ", " + c.what + ", block " +
                     std::to_string(c.block));
        const Outputs plugin = throughPlugin(c, 0.0f, input);
        for (Form form : {Form::Scalar, Form::Lanes}) {
            SCOPED_TRACE(form == Form::Lanes ? "in lanes" : "one sample at a time");
            const Outputs held = throughFloor(c, input, form);
            EXPECT_EQ(firstDifference(plugin.left, held.left), -1);
            EXPECT_EQ(firstDifference(plugin.right, held.right), -1);
        }
    }
}

// The comparison above sees the plug-in's state: once its Sin sweep has moved the delay (the
// first update is on the 101st sample; the whole-sample read moves later), the plug-in and the
// held floor part.
TEST(FloorKernel, PartsFromThePluginOnceTheSweepMoves) {
    const std::vector<float> input = noise(1, kFrames);
    for (bench::AudioPath path : {bench::AudioPath::Replacing, bench::AudioPath::Accumulating}) {
        SCOPED_TRACE(bench::pathName(path));
        const Case c{"program 0", path, 0.1f, 0.25f, 0.5f, 0.5f, 512, false};
        const Outputs plugin = throughPlugin(c, 0.9f, input);
        const Outputs held = throughFloor(c, input);
        const int32_t parted = firstDifference(plugin.left, held.left);
        EXPECT_GE(parted, 100);  // the 101st sample is frame 100
        EXPECT_NE(parted, -1);
    }
}

// Program 0's Sin sweep, at a SweepTime fast enough that within four seconds the table turns at
// its top (about 1.2 s in), at its bottom (2.4 s) and at its top again; the widest sweep reaches
// the longest delays the values give.
constexpr int32_t kSweepFrames = 4 * 44100;
constexpr float kFastSweepTime = 0.03f;

struct Reach {
    const char* what;
    float delay;
    float range;
    bool tailMeetsTheEdge;  // within the four seconds; the longer delays fade more slowly
};

const Reach kReaches[] = {{"program 0", 0.1f, 0.2f, true}, {"the widest sweep", 1.0f, 1.0f, false}};

using SweptKernel = void (*)(floorkernel::Line&, const floorkernel::Settings&,
                             floorkernel::SinSweep&, const float*, float*, float*, int32_t);

SweptKernel sweptKernel(bench::AudioPath path, Form form) {
    const bool lanes = form == Form::Lanes;
    if (path == bench::AudioPath::Replacing) {
        return lanes ? floorkernel::replacingSweptInLanes : floorkernel::replacingSwept;
    }
    return lanes ? floorkernel::accumulatingSweptInLanes : floorkernel::accumulatingSwept;
}

// A sweep floor's outputs, and how often its Sin turned.
struct Swept {
    Outputs run;
    int32_t turns = 0;
};

Swept throughSweepFloor(bench::AudioPath path, Form form, int32_t block, const Reach& reach,
                        const std::vector<float>& input, Outputs start) {
    const auto settings = floorkernel::Settings::fromValues(reach.delay, 0.99f, 0.5f, 0.5f);
    auto sweep = floorkernel::SinSweep::fromValues(reach.delay, kFastSweepTime, reach.range);
    floorkernel::Line line;
    const SweptKernel kernel = sweptKernel(path, form);
    Swept swept{std::move(start)};
    float lastStep = 0.0f;
    inBlocks(block, false, input, swept.run,
             [&](const float* in, float* left, float* right, int32_t frames) {
                 kernel(line, settings, sweep, in, left, right, frames);
                 if (lastStep != 0.0f && (sweep.step > 0.0f) != (lastStep > 0.0f)) ++swept.turns;
                 lastStep = sweep.step;
             });
    return swept;
}

// Whether a tail's echoes came within a float step of the edge of the normal range, where the
// subnormal rule decides the bits: some output is not zero and below 2^-125.
bool meetsTheEdge(const std::vector<float>& channel) {
    for (float y : channel) {
        if (y != 0.0f && std::fabs(y) < 0x1p-125f) return true;
    }
    return false;
}

// Whether the plug-in's outputs must meet the edge of the normal range on a signal: noise at the
// edge does at once, an impulse's tail once it has faded, which takes the longer delays longer.
enum class Edge { NotTested, AtOnce, OnceFaded };

// What the sweep floors are compared on.
struct Signal {
    const char* what;
    std::vector<float> input;
    Outputs start;
    Edge edge;
};

std::vector<Signal> sweepSignals() {
    const std::vector<float> silent(kSweepFrames, 0.0f);
    std::vector<float> impulse = silent;
    impulse[0] = 1.0f;
    const auto loud = [](uint32_t seed) { return noise(seed, kSweepFrames); };
    // A sixteenth of it subnormal, read as zero; the line's stores land in both ranges.
    const auto edge = [](uint32_t seed) {
        std::vector<float> samples = noise(seed, kSweepFrames);
        for (float& x : samples) x *= 0x1p-122f;
        return samples;
    };
    // The outputs start as other noise, which the accumulating path adds to (at the edge, as the
    // host's values it reads), or silent, so that an impulse's tail can fade.
    return {
        {"noise", loud(1), {loud(2), loud(3)}, Edge::NotTested},
        {"an impulse's tail", impulse, {silent, silent}, Edge::OnceFaded},
        {"noise at the edge of the normal range", edge(1), {edge(2), edge(3)}, Edge::AtOnce},
    };
}

TEST(FloorKernel, SweepFloorsBitIdenticalToThePluginWithTheSinSweepMoving) {
    for (bench::AudioPath path : {bench::AudioPath::Replacing, bench::AudioPath::Accumulating}) {
        for (const Signal& signal : sweepSignals()) {
            for (const Reach& reach : kReaches) {
                // A block of 333 leaves stretches of odd length, so that a stretch's updates
                // come in odd numbers too and start on either of its first two samples.
                for (const int32_t block : {1, 64, 333, 4096}) {
                    SCOPED_TRACE(std::string(bench::pathName(path)) + ", " + reach.what + ", " +
                                 signal.what + ", block " + std::to_string(block));
                    // Delay before Range, so that the bounds are those Range works out.
                    const Values values{{kFeedback, 0.99f},
                                        {kSweepTime, kFastSweepTime},
                                        {kDelay, reach.delay},
                                        {kRange, reach.range}};
                    const Outputs plugin =
                        floortest::throughEffect(TAVRENIX_PLUGIN_PATH, path, block, false, values,
                                                 signal.input, signal.start);
                    if (signal.edge == Edge::AtOnce ||
                        (signal.edge == Edge::OnceFaded && reach.tailMeetsTheEdge)) {
                        EXPECT_TRUE(meetsTheEdge(plugin.left));
                    }
                    for (Form form : {Form::Scalar, Form::Lanes}) {
                        SCOPED_TRACE(form == Form::Lanes ? "in lanes" : "one sample at a time");
                        const Swept floor =
                            throughSweepFloor(path, form, block, reach, signal.input, signal.start);
                        EXPECT_GE(floor.turns, 3);
                        EXPECT_EQ(firstDifference(plugin.left, floor.run.left), -1);
                        EXPECT_EQ(firstDifference(plugin.right, floor.run.right), -1);
                    }
                }
            }
        }
    }
}

}  // namespace
