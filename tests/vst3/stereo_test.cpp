// Tavrenix Stereo, the factory's second class, played through the real interface: each side's
// own input and output, what the stereo instance plays to the bit with the values set in the first
// block and ramped after, Spread among them; at Spread 0° with one input on both sides, the mono
// class at PAN's centre on each; the bypass giving each side its own input back.
#include <gtest/gtest.h>

#include <vector>

#include "vst3/stereo_rig.h"

namespace vst3test {
namespace {

using tavrenix::kDelay;
using tavrenix::kFeedback;
using tavrenix::kRange;
using tavrenix::kSpreadOpposite;
using tavrenix::kSpreadQuarter;
using tavrenix::kSpreadTogether;
using tavrenix::kSweep;
using tavrenix::kSweepTime;

// A quick Triangle over a wide range, fed back, so that the sweeps turn often within a render.
Values quickTriangle(int32_t spread) {
    Values v = programZero();
    v[kSweep] = 0.5f;  // Triangle
    v[kSweepTime] = tavrenix::normalisedFromUnits(kSweepTime, 300.0f);
    v[kRange] = tavrenix::normalisedFromUnits(kRange, 1.2f);
    v[kFeedback] = tavrenix::normalisedFromUnits(kFeedback, 70.0f);
    return stereoValues(v, spread);
}

Values with(Values v, int32_t index, float value) {
    v[static_cast<std::size_t>(index)] = value;
    return v;
}

TEST(Vst3Stereo, PlaysWhatTheStereoInstancePlays) {
    const std::vector<float> left = noise(48000, 11), right = noise(48000, 12);
    const Values start = quickTriangle(kSpreadQuarter);
    // Spread, the gains and the taps moved while the lines are full; Spread back where it began.
    const Values a = with(stereoValues(start, kSpreadTogether), kFeedback, 0.7f);
    const Values b = with(with(a, kDelay, 0.55f), kSweep, 1.0f);
    const Values c = stereoValues(with(b, kRange, 0.3f), kSpreadOpposite);
    const std::vector<BlockChange> moves = {{20, a}, {40, b}, {60, c}, {80, stereoValues(c, 1)}};
    const struct {
        const char* what;
        int32_t block;
        Values first;
        std::vector<BlockChange> changes;
        double rate;
    } cases[] = {
        {"the defaults: program 0 at 180°", 512, stereoStart(), {}, 44100.0},
        {"a quarter apart, moving", 512, start, moves, 44100.0},
        {"short blocks", 64, start, {{300, a}, {600, c}}, 44100.0},
        {"long blocks at 96 kHz", 4096, quickTriangle(kSpreadOpposite), {{5, a}}, 96000.0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_TRUE(sameBits(stereoPlugin(left, right, k.block, k.first, k.changes, k.rate),
                             stereoCore(left, right, k.block, k.first, k.changes, k.rate)));
    }
}

// At 0° each side is the mono class at PAN's centre on the same input, with the values moving.
TEST(Vst3Stereo, AtSpreadZeroEachSideIsTheMonoClass) {
    const std::vector<float> input = noise(40000, 21);
    Values mono = quickTriangle(kSpreadTogether);
    mono[kPan] = 0.5f;  // PAN's centre
    const Values monoMoved = with(with(mono, kDelay, 0.55f), kFeedback, 0.3f);
    Plugin one;
    ASSERT_TRUE(one);
    one.start(44100.0);
    Render want;
    for (int32_t b = 0; b * 500 < 40000; ++b) {
        std::optional<ParamChanges> given;
        if (b == 0) given.emplace(changesTo(mono));
        if (b == 30) given.emplace(changesTo(monoMoved));
        one.block(input.data() + b * 500, 500, want, given ? &given.value() : nullptr);
    }
    const Render got = stereoPlugin(input, input, 500, quickTriangle(kSpreadTogether),
                                    {{30, stereoValues(monoMoved, kSpreadTogether)}});
    EXPECT_TRUE(sameBits(got, want));
    EXPECT_TRUE(sameBits(got.left, got.right));
}

// The host's buffers as Ardour hands them, each input its output's buffer: what buffers apart
// play; and fully bypassed, each output is its own side's input, in place or not.
TEST(Vst3Stereo, InPlaceAndBypassedEachSideKeepsItsOwn) {
    const std::vector<float> left = noise(4096, 31), right = noise(4096, 32);
    const Values values = quickTriangle(kSpreadOpposite);
    const Render apart = stereoPlugin(left, right, 512, values, {});
    for (const bool bypassed : {false, true}) {
        SCOPED_TRACE(bypassed ? "bypassed" : "playing");
        Plugin plugin(kTavrenixStereoClass);
        ASSERT_TRUE(plugin);
        plugin.start(44100.0, kStereo);
        std::vector<float> l(left), r(right);
        for (int32_t at = 0; at < 4096; at += 512) {
            float* channels[] = {l.data() + at, r.data() + at};
            Buses buses(channels, 2, channels, 512);
            std::vector<ParamQueue> queues;
            if (at == 0) {
                for (int32_t i = 0; i < kNumParams; ++i) {
                    queues.emplace_back(static_cast<uint32_t>(i),
                                        std::vector<Point>{{0, values[i]}});
                }
                if (bypassed) queues.emplace_back(kBypassId, std::vector<Point>{{0, 1.0}});
            }
            ParamChanges changes(std::move(queues));
            buses.data.inputParameterChanges = &changes;
            ASSERT_EQ(plugin.processor->process(buses.data), kResultOk);
        }
        EXPECT_TRUE(sameBits(Render{l, r}, bypassed ? Render{left, right} : apart));
    }
}

// A host that hands over one channel of the two plays silence, and the next full block plays on.
TEST(Vst3Stereo, OneChannelOfTwoIsSilence) {
    Plugin plugin(kTavrenixStereoClass);
    ASSERT_TRUE(plugin);
    plugin.start(44100.0, kStereo);
    const std::vector<float> input = noise(256, 41);
    std::vector<float> in(input), left(256, 0.5f), right(256, 0.5f);
    float* ins[] = {in.data()};
    float* outs[] = {left.data(), right.data()};
    Buses buses(ins, 1, outs, 256);
    ASSERT_EQ(plugin.processor->process(buses.data), kResultOk);
    EXPECT_TRUE(sameBits(Render{left, right},
                         Render{std::vector<float>(256, 0.0f), std::vector<float>(256, 0.0f)}));
    Render out;
    EXPECT_EQ(plugin.blockOf({input.data(), input.data()}, 256, out), kResultOk);
}

}  // namespace
}  // namespace vst3test
