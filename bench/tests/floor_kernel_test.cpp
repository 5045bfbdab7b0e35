// The floor kernels compute what the plug-in computes with its sweep OFF, to the last bit: the
// benchmarks compare the paths with work that is really the same.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/floor_kernels.h"
#include "bench/session.h"
#include "host/vst_host.h"
#include "params/parameters.h"

namespace {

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

struct Outputs {
    std::vector<float> left;
    std::vector<float> right;
};

std::vector<float> noise(uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(kFrames);
    for (float& x : samples) x = value(random);
    return samples;
}

// The outputs start as other noise: the accumulating path must add to them, the replacing path
// overwrite them.
Outputs startingOutputs(const Case& c, const std::vector<float>& input) {
    Outputs run{noise(2), noise(3)};
    if (c.inPlace) run.left = input;
    return run;
}

template <typename Process>
void inBlocks(const Case& c, const std::vector<float>& input, Outputs& run, Process process) {
    for (int32_t at = 0; at < kFrames; at += c.block) {
        const int32_t frames = std::min(c.block, kFrames - at);
        const float* in = c.inPlace ? run.left.data() + at : input.data() + at;
        process(in, run.left.data() + at, run.right.data() + at, frames);
    }
}

Outputs throughPlugin(const Case& c, float sweep, const std::vector<float>& input) {
    std::string error;
    auto library = vsthost::PluginLibrary::open(TAVRENIX_PLUGIN_PATH, error);
    EXPECT_TRUE(library) << error;
    auto fx = vsthost::PluginInstance::create(library, error);
    EXPECT_TRUE(fx) << error;
    fx->open();
    fx->setSampleRate(44100.0f);
    fx->setBlockSize(c.block);
    fx->setParameter(kDelay, c.delay);
    fx->setParameter(kFeedback, c.feedback);
    fx->setParameter(kEffect, c.effect);
    fx->setParameter(kPan, c.pan);
    fx->setParameter(kSweep, sweep);
    fx->resume();
    Outputs run = startingOutputs(c, input);
    inBlocks(c, input, run, [&](const float* in, float* left, float* right, int32_t frames) {
        float* ins[] = {const_cast<float*>(in)};
        float* outs[] = {left, right};
        if (c.path == bench::AudioPath::Replacing) {
            fx->processReplacing(ins, outs, frames);
        } else {
            fx->process(ins, outs, frames);
        }
    });
    return run;
}

// One sample at a time, or four at once where the reads allow it.
enum class Form { Scalar, Lanes };

Outputs throughFloor(const Case& c, const std::vector<float>& input, Form form = Form::Scalar) {
    const auto settings = floorkernel::Settings::fromValues(c.delay, c.feedback, c.effect, c.pan);
    floorkernel::Line line;
    Outputs run = startingOutputs(c, input);
    const bool lanes = form == Form::Lanes;
    inBlocks(c, input, run, [&](const float* in, float* left, float* right, int32_t frames) {
        if (c.path == bench::AudioPath::Replacing) {
            (lanes ? floorkernel::replacingInLanes : floorkernel::replacing)(line, settings, in,
                                                                             left, right, frames);
        } else {
            (lanes ? floorkernel::accumulatingInLanes : floorkernel::accumulating)(
                line, settings, in, left, right, frames);
        }
    });
    return run;
}

// The first frame at which two channels differ in any bit, or -1.
int32_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    for (int32_t k = 0; k < kFrames; ++k) {
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0) return k;
    }
    return -1;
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
    const std::vector<float> input = noise(1);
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
    const std::vector<float> input = noise(1);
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

}  // namespace
