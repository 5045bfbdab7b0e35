// What the edition plays: with steady parameters, the core's panned mix at the host's rate, bit
// for bit; a change from the host's queue at its own sample and not before.
#include <gtest/gtest.h>

#include <cmath>

#include "vst3/rig.h"

namespace vst3test {
namespace {

constexpr std::size_t kFrames = 6000;

struct Steady {
    double rate;
    Values values;
    int32_t blockSize;
};

// At 44.1 kHz the edition plays what the LV2 edition's run plays (the core's writePannedMix);
// at another rate, what a core made for that rate plays. Odd and even blocks, one longer than a
// sweep's worth of stretches.
TEST(Vst3Audio, SteadyParametersPlayTheCoresMix) {
    const Steady cases[] = {
        {44100.0, programZero(), 512},
        {44100.0, kMoved, 333},
        {44100.0, kMoved, 4096},
        {48000.0, programZero(), 256},
        {48000.0, kMoved, 1000},
        {96000.0, kMoved, 512},
        {96000.0, {0.9f, 1.0f, 0.95f, 1.0f, 1.0f, 0.2f, 0.0f}, 64},
    };
    const std::vector<float> input = noise(kFrames);
    for (const Steady& c : cases) {
        Plugin plugin;
        ASSERT_TRUE(plugin);
        plugin.start(c.rate);
        ParamChanges changes = changesTo(c.values);
        const Render got = plugin.render(input, c.blockSize, &changes);

        SweepDelayCore core(c.rate);
        setValues(core, c.values);
        EXPECT_TRUE(sameBits(got, coreRender(core, input, c.blockSize)))
            << c.rate << " Hz, blocks of " << c.blockSize;
    }
}

// The state set before switching on gives the same sound as the first block's queue.
TEST(Vst3Audio, StateBeforeSwitchingOnPlaysAsTheFirstQueue) {
    const std::vector<float> input = noise(kFrames);
    Plugin byQueue;
    ASSERT_TRUE(byQueue);
    byQueue.start(48000.0);
    ParamChanges changes = changesTo(kMoved);
    const Render expected = byQueue.render(input, 512, &changes);

    Plugin byState;
    ASSERT_TRUE(byState);
    MemoryStream stream(byQueue.state());
    ASSERT_EQ(byState.component->setState(&stream), kResultOk);
    byState.start(48000.0);
    EXPECT_TRUE(sameBits(byState.render(input, 512, nullptr), expected));
}

// Switching off and on again plays on from an empty line, the sweep where it was, as the core
// does after suspend; and a change in the first block after that applies at once.
TEST(Vst3Audio, SwitchingOnAgainStartsFromAnEmptyLine) {
    const std::vector<float> input = noise(4000);
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    ParamChanges changes = changesTo(kMoved);
    plugin.render(input, 500, &changes);
    ASSERT_EQ(plugin.component->setActive(0), kResultOk);
    ASSERT_EQ(plugin.component->setActive(1), kResultOk);
    ParamChanges again({ParamQueue(1, {{0, 0.3}})});
    const Render got = plugin.render(input, 500, &again);

    SweepDelayCore core(44100.0);
    setValues(core, kMoved);
    coreRender(core, input, 500);
    core.suspend();
    core.setParameter(1, 0.3f);
    EXPECT_TRUE(sameBits(got, coreRender(core, input, 500)));
}

// A new rate while switched off: a core made for it, with the values the old one played.
TEST(Vst3Audio, ANewRatePlaysTheValuesOnAtIt) {
    const std::vector<float> input = noise(4000);
    Plugin plugin;
    ASSERT_TRUE(plugin);
    plugin.start(44100.0);
    ParamChanges changes = changesTo(kMoved);
    plugin.render(input, 512, &changes);
    plugin.switchOff();
    ProcessSetup setup{kRealtime, kSample32, 512, 96000.0};
    ASSERT_EQ(plugin.processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(plugin.component->setActive(1), kResultOk);
    plugin.active = true;

    SweepDelayCore core(96000.0);
    setValues(core, kMoved);
    EXPECT_TRUE(sameBits(plugin.render(input, 512, nullptr), coreRender(core, input, 512)));
}

struct Layout {
    const char* what;
    std::size_t inAt, leftAt, rightAt;  // where each buffer starts in one block of memory
    int32_t frames;
    int32_t changeAt = 0;  // where Effect moves within the block, or 0 for no change
};

// How a host may lay out its buffers: apart; in place, as Ardour runs, the input one of the
// outputs; both outputs in one buffer. Each plays what the core's mix added to cleared outputs
// laid out the same way plays for a copy of the input: where the outputs are apart, the bits of
// writePannedMix over separate buffers. An input that overlaps an output any other way is read
// whole before any output is written: however long the block, and wherever a change splits it.
TEST(Vst3Audio, EveryLayoutOfTheBuffersPlaysTheCoresMix) {
    constexpr std::size_t n = 4096;
    const Layout layouts[] = {
        {"apart", 0, n, 2 * n, 2048},
        {"the input on the left output", 0, 0, n, 2048},
        {"the input on the right output", n, 0, n, 2048},
        {"one buffer for both outputs", 0, n, n, 2048},
        {"outputs half over each other", 0, n, n + 256, 512},
        {"the input a sample after the left output", 1, 0, n + 1, 2048},
        {"the input a sample before the left output", 0, 1, n + 1, 512},
        {"the input a sample before the left output, a long block", 0, 1, n + 1, 4096},
        {"the input 100 samples before the right output", 0, n, 100, 2048},
        {"the input on the left output, a change", 0, 0, n, 2048, 700},
        {"the input a sample before the left output, a change", 0, 1, n + 1, 2048, 700},
        {"outputs half over each other, a change", 0, n, n + 256, 512, 100},
    };
    const std::vector<float> input = noise(n);
    for (const Layout& l : layouts) {
        std::vector<float> memory(3 * n + 4, 0.6875f);
        std::copy_n(input.begin(), l.frames, memory.begin() + l.inAt);
        Plugin plugin;
        ASSERT_TRUE(plugin);
        plugin.start(44100.0);
        Render first;
        const std::vector<float> silence(64, 0.0f);
        ParamChanges initial = changesTo(kMoved);
        plugin.block(silence.data(), 64, first, &initial);  // so that the change ramps
        float* ins[] = {memory.data() + l.inAt};
        float* outs[] = {memory.data() + l.leftAt, memory.data() + l.rightAt};
        Buses buses(ins, 1, outs, l.frames);
        ProcessData& data = buses.data;
        ParamChanges change({ParamQueue(1, {{l.changeAt, 0.9}})});
        if (l.changeAt > 0) data.inputParameterChanges = &change;
        ASSERT_EQ(plugin.processor->process(data), kResultOk) << l.what;

        SweepDelayCore core(44100.0);
        setValues(core, kMoved);
        coreRender(core, silence, 64);
        std::vector<float> expected(memory.size(), 0.0f);
        const int32_t split = l.changeAt > 0 ? l.changeAt : l.frames;
        core.addPannedMix(input.data(), expected.data() + l.leftAt, expected.data() + l.rightAt,
                          split);
        if (l.changeAt > 0) {
            core.rampParameter(1, 0.9f);
            core.addPannedMix(input.data() + split, expected.data() + l.leftAt + split,
                              expected.data() + l.rightAt + split, l.frames - split);
        }
        for (std::size_t at : {l.leftAt, l.rightAt}) {
            const std::vector<float> got(memory.begin() + at, memory.begin() + at + l.frames);
            const std::vector<float> want(expected.begin() + at, expected.begin() + at + l.frames);
            EXPECT_TRUE(sameBits(got, want)) << l.what << (at == l.leftAt ? " (left)" : " (right)");
        }
    }
}

// A block longer than the host said its blocks would be is played in spans of the scratch
// buffer: where the buffers lie apart, the same bits; where they overlap, nothing read or
// written outside them (the sanitizers' builds check) and every sample a number.
TEST(Vst3Audio, ABlockLongerThanTheHostSaidPlaysSafely) {
    constexpr int32_t kLongest = 64;
    constexpr int32_t kLong = 1000;
    const std::vector<float> input = noise(kLong);
    for (std::size_t shift : {std::size_t{0}, std::size_t{1}}) {
        std::vector<float> memory(3 * kLong + 4, 0.6875f);
        const std::size_t inAt = shift == 0 ? 2 * kLong : 0;
        std::copy(input.begin(), input.end(), memory.begin() + inAt);
        Plugin plugin;
        ASSERT_TRUE(plugin);
        SpeakerArrangement in = kMono, out = kStereo;
        ASSERT_EQ(plugin.processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, kLongest, 44100.0};
        ASSERT_EQ(plugin.processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(plugin.component->setActive(1), kResultOk);
        plugin.active = true;
        float* ins[] = {memory.data() + inAt};
        float* outs[] = {memory.data() + shift, memory.data() + kLong + shift};
        Buses buses(ins, 1, outs, kLong);
        ProcessData& data = buses.data;
        ASSERT_EQ(plugin.processor->process(data), kResultOk);
        const std::vector<float> left(outs[0], outs[0] + kLong);
        const std::vector<float> right(outs[1], outs[1] + kLong);
        if (shift == 0) {
            SweepDelayCore core(44100.0);
            EXPECT_TRUE(sameBits(Render{left, right}, coreRender(core, input, kLong)));
        }
        for (float s : left) ASSERT_TRUE(std::isfinite(s));
        for (float s : right) ASSERT_TRUE(std::isfinite(s));
    }
}

struct Change {
    int32_t parameter;
    float value;
    int32_t offset;
    // Sweep Time's new rates wait for the sweep's next turn, beyond these blocks: the change is
    // checked against the core's alone.
    bool heardAtOnce = true;
};

// A change at offset k of a block after the first: the samples before k are those of a render
// without it, and the whole block is the core's with rampParameter at k. Each kind of change:
// a gain (Effect, Feedback, Pan), a tap (Delay, Range, Sweep), the sweep's rates (Sweep Time).
TEST(Vst3Audio, AChangeTakesEffectAtItsOwnSample) {
    const Change cases[] = {
        {0, 0.7f, 100}, {1, 0.1f, 1},  {2, 0.9f, 255}, {3, 0.9f, 300, false},
        {4, 0.8f, 511}, {5, 0.0f, 37}, {6, 1.0f, 0},   {1, 0.9f, 256},
    };
    constexpr int32_t kBlock = 512;
    const std::vector<float> input = noise(4 * kBlock);
    for (const Change& c : cases) {
        Plugin plain;
        ASSERT_TRUE(plain);
        plain.start(44100.0);
        ParamChanges first = changesTo(kMoved);
        const Render without = plain.render(input, kBlock, &first);

        Plugin changed;
        ASSERT_TRUE(changed);
        changed.start(44100.0);
        ParamChanges first2 = changesTo(kMoved);
        Render got;
        changed.block(input.data(), kBlock, got, &first2);
        ParamChanges change(
            {ParamQueue(static_cast<uint32_t>(c.parameter), {{c.offset, c.value}})});
        changed.block(input.data() + kBlock, kBlock, got, &change);
        for (int32_t b = 2; b < 4; ++b) changed.block(input.data() + b * kBlock, kBlock, got);

        const auto before = static_cast<std::size_t>(kBlock + c.offset);
        const Render prefix{{without.left.begin(), without.left.begin() + before},
                            {without.right.begin(), without.right.begin() + before}};
        const Render gotPrefix{{got.left.begin(), got.left.begin() + before},
                               {got.right.begin(), got.right.begin() + before}};
        EXPECT_TRUE(sameBits(gotPrefix, prefix))
            << "parameter " << c.parameter << " at " << c.offset;
        if (c.heardAtOnce) {
            EXPECT_FALSE(sameBits(got, without)) << "parameter " << c.parameter << " unheard";
        }

        SweepDelayCore core(44100.0);
        setValues(core, kMoved);
        Render expected =
            coreRender(core, std::vector<float>(input.begin(), input.begin() + before),
                       static_cast<int32_t>(before));
        core.rampParameter(c.parameter, c.value);
        const Render rest =
            coreRender(core, std::vector<float>(input.begin() + before, input.end()),
                       static_cast<int32_t>(input.size() - before));
        expected.left.insert(expected.left.end(), rest.left.begin(), rest.left.end());
        expected.right.insert(expected.right.end(), rest.right.begin(), rest.right.end());
        EXPECT_TRUE(sameBits(got, expected)) << "parameter " << c.parameter << " at " << c.offset;
    }
}

}  // namespace
}  // namespace vst3test
