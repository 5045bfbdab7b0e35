// What a broken or careless host may hand the block call: offsets outside the block or out of
// order, NaN and wild values, queues for no parameter, counts that lie, no buffers, no samples.
// None may crash or touch memory outside the buffers (the asan preset runs these too), and each
// has a defined effect, checked against a render the host could have asked for properly.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "vst3/rig.h"

namespace vst3test {
namespace {

constexpr int32_t kBlock = 256;

// Two blocks: kMoved by the first block's queue, then `second` with the second block.
Render twoBlocks(ParamChanges* second) {
    const std::vector<float> input = noise(2 * kBlock);
    Plugin plugin;
    EXPECT_TRUE(plugin);
    if (!plugin) return {};
    plugin.start(44100.0);
    ParamChanges first = changesTo(kMoved);
    Render out;
    plugin.block(input.data(), kBlock, out, &first);
    plugin.block(input.data() + kBlock, kBlock, out, second);
    return out;
}

ParamChanges one(uint32_t id, std::vector<Point> points) {
    return ParamChanges({ParamQueue(id, std::move(points))});
}

struct Wild {
    const char* what;
    ParamChanges wild;
    ParamChanges proper;  // what the wild queue amounts to
};

std::vector<Wild> wildQueues() {
    std::vector<Wild> cases;
    cases.push_back({"an offset before the block", one(1, {{-5, 0.1}}), one(1, {{0, 0.1}})});
    cases.push_back(
        {"an offset far beyond it", one(1, {{1 << 30, 0.1}}), one(1, {{kBlock - 1, 0.1}})});
    cases.push_back({"the lowest offset", one(2, {{INT_MIN, 0.9}}), one(2, {{0, 0.9}})});
    cases.push_back(
        {"points out of order", one(0, {{200, 0.3}, {50, 0.7}}), one(0, {{200, 0.3}, {200, 0.7}})});
    cases.push_back({"a NaN", one(1, {{10, NAN}}), ParamChanges()});
    cases.push_back({"a NaN between values", one(1, {{10, 0.2}, {20, NAN}, {30, 0.9}}),
                     one(1, {{10, 0.2}, {30, 0.9}})});
    cases.push_back(
        {"values beyond 0 and 1", one(6, {{5, 7.0}, {99, -1e300}}), one(6, {{5, 1.0}, {99, 0.0}})});
    cases.push_back(
        {"infinities", one(2, {{5, INFINITY}, {9, -INFINITY}}), one(2, {{5, 1.0}, {9, 0.0}})});
    cases.push_back({"queues for no parameter", one(kFirstUnusedId, {{3, 0.5}}), ParamChanges()});
    cases.push_back({"the highest id", one(UINT32_MAX, {{3, 0.5}}), ParamChanges()});
    cases.push_back({"a second queue for one parameter",
                     ParamChanges({ParamQueue(1, {{10, 0.2}}), ParamQueue(1, {{20, 0.9}})}),
                     one(1, {{10, 0.2}})});
    cases.push_back({"more points claimed than held",
                     ParamChanges({ParamQueue(1, {{10, 0.2}}, 1000)}), one(1, {{10, 0.2}})});
    cases.push_back(
        {"a negative point count", ParamChanges({ParamQueue(1, {{10, 0.2}}, -4)}), ParamChanges()});
    cases.push_back({"more queues claimed than held",
                     ParamChanges({ParamQueue(1, {{10, 0.2}})}, 50), one(1, {{10, 0.2}})});
    cases.push_back({"the highest point count, every point past the first failing",
                     ParamChanges({ParamQueue(1, {{10, 0.2}}, INT32_MAX)}), one(1, {{10, 0.2}})});
    cases.push_back({"the highest queue count, every queue past the first null",
                     ParamChanges({ParamQueue(1, {{10, 0.2}})}, INT32_MAX), one(1, {{10, 0.2}})});
    cases.push_back(
        {"a negative queue count", ParamChanges({ParamQueue(1, {{10, 0.2}})}, -1), ParamChanges()});
    return cases;
}

TEST(Vst3Robustness, WildQueuesPlayAsTheChangesTheyAmountTo) {
    for (Wild& c : wildQueues()) {
        EXPECT_TRUE(sameBits(twoBlocks(&c.wild), twoBlocks(&c.proper))) << c.what;
    }
}

// Blocks without samples or buffers: nothing is written, the call returns, and the changes they
// carry are taken (a host flushes parameters so), at once.
TEST(Vst3Robustness, BlocksWithoutSamplesOrBuffersDoNoHarm) {
    const std::vector<float> input = noise(kBlock);
    for (int32_t frames : {0, -1, INT_MIN}) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        plugin.start(44100.0);
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        ParamChanges changes = changesTo(kMoved);
        data.inputParameterChanges = &changes;
        EXPECT_EQ(plugin.processor->process(data), kResultOk) << frames;
        Render got;
        plugin.block(input.data(), kBlock, got);

        Plugin expected;
        ASSERT_TRUE(expected);
        expected.start(44100.0);
        ParamChanges first = changesTo(kMoved);
        Render want;
        expected.block(input.data(), kBlock, want, &first);
        EXPECT_TRUE(sameBits(got, want)) << frames;
    }
}

// Buses that are missing or short of channels: the outputs there are, silent; no buffer read
// that is not there.
TEST(Vst3Robustness, MissingBuffersAreNeitherReadNorWritten) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    std::vector<float> in(kBlock, 0.5f), left(kBlock, 0.25f), right(kBlock, 0.25f);
    float* ins[] = {in.data()};
    float* outs[] = {left.data(), right.data()};
    float* noChannels[] = {nullptr, nullptr};

    struct Shape {
        const char* what;
        int32_t numInputs, inChannels, numOutputs, outChannels;
        float** inBuffers;
        float** outBuffers;
        bool outputsSilent;
    };
    const Shape shapes[] = {
        {"no buses", 0, 0, 0, 0, ins, outs, false},
        {"no input bus", 0, 1, 1, 2, ins, outs, true},
        {"an input bus of no channels", 1, 0, 1, 2, ins, outs, true},
        {"null input channels", 1, 1, 1, 2, nullptr, outs, true},
        {"a null input channel", 1, 1, 1, 2, noChannels, outs, true},
        {"one output channel", 1, 1, 1, 1, ins, outs, false},
        {"null output channels", 1, 1, 1, 2, ins, nullptr, false},
        {"null output channel", 1, 1, 1, 2, ins, noChannels, false},
        {"a negative bus count", -3, 1, -3, 2, ins, outs, false},
    };
    for (const Shape& s : shapes) {
        std::fill(left.begin(), left.end(), 0.25f);
        std::fill(right.begin(), right.end(), 0.25f);
        AudioBusBuffers inBus{s.inChannels, 0, {}};
        inBus.channelBuffers32 = s.inBuffers;
        AudioBusBuffers outBus{s.outChannels, 0, {}};
        outBus.channelBuffers32 = s.outBuffers;
        ProcessData data{};
        data.symbolicSampleSize = kSample32;
        data.numSamples = kBlock;
        data.numInputs = s.numInputs;
        data.numOutputs = s.numOutputs;
        data.inputs = s.numInputs > 0 ? &inBus : nullptr;
        data.outputs = s.numOutputs > 0 ? &outBus : nullptr;
        EXPECT_EQ(plugin.processor->process(data), kResultOk) << s.what;
        const float expected = s.outputsSilent ? 0.0f : 0.25f;
        EXPECT_EQ(std::count(left.begin(), left.end(), expected), kBlock) << s.what;
        EXPECT_EQ(std::count(right.begin(), right.end(), expected), kBlock) << s.what;
    }
}

struct Longest {
    int32_t maxSamplesPerBlock;
    bool wholeBlockAtOnce;  // the scratch buffer holds the block: the core's mix to the bit
};

// A longest block no host means (none, below none, beyond any memory) gets a scratch buffer of
// the edition's own, and one of a single sample plays in spans of one: an input a sample before
// the left output is read whole where the buffer holds the block, and nothing outside the
// buffers is touched either way (in spans of one, each output sample becomes the next input
// sample, a loop that may run away: no host lays out its buffers and lies so).
TEST(Vst3Robustness, WildLongestBlocksStillPlay) {
    const Longest cases[] = {{0, true}, {-5, true}, {INT32_MAX, true}, {1, false}};
    constexpr int32_t kFrames = 700;
    const std::vector<float> input = noise(kFrames);
    for (const Longest& c : cases) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        ProcessSetup setup{kRealtime, kSample32, c.maxSamplesPerBlock, 44100.0};
        ASSERT_EQ(plugin.processor->setupProcessing(setup), kResultOk) << c.maxSamplesPerBlock;
        ASSERT_EQ(plugin.component->setActive(1), kResultOk);
        plugin.active = true;
        std::vector<float> memory(2 * kFrames + 2, 0.6875f);
        std::copy(input.begin(), input.end(), memory.begin());
        float* ins[] = {memory.data()};
        float* outs[] = {memory.data() + 1, memory.data() + kFrames + 2};
        Buses buses(ins, 1, outs, kFrames);
        ProcessData& data = buses.data;
        ASSERT_EQ(plugin.processor->process(data), kResultOk) << c.maxSamplesPerBlock;
        const std::vector<float> left(outs[0], outs[0] + kFrames);
        const std::vector<float> right(outs[1], outs[1] + kFrames);
        if (c.wholeBlockAtOnce) {
            SweepDelayCore core(44100.0);
            EXPECT_TRUE(sameBits(Render{left, right}, coreRender(core, input, kFrames)))
                << c.maxSamplesPerBlock;
        }
    }
}

// 64-bit blocks, and blocks before switching on, are refused and write nothing.
TEST(Vst3Robustness, BlocksItCannotPlayAreRefused) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    std::vector<float> in(kBlock, 0.5f), left(kBlock, 0.25f), right(kBlock, 0.25f);
    float* ins[] = {in.data()};
    float* outs[] = {left.data(), right.data()};
    Buses buses(ins, 1, outs, kBlock);
    ProcessData& data = buses.data;
    EXPECT_EQ(plugin.processor->process(data), kResultFalse);  // not switched on
    plugin.start(44100.0);
    data.symbolicSampleSize = kSample64;
    EXPECT_EQ(plugin.processor->process(data), kResultFalse);
    EXPECT_EQ(std::count(left.begin(), left.end(), 0.25f), kBlock);
}

}  // namespace
}  // namespace vst3test
