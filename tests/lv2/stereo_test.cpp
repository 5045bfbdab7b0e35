// Tavrenix Stereo through lilv: what it plays is, to the bit, what the stereo instance
// (core/stereo_sweep_delay.h) plays given the same controls, set in the first block and ramped
// after, Spread among them, over buffers apart, in place or crossed; at Spread 0° with one input
// on both sides it is the mono plug-in at PAN's centre, tempo and transport included; Sync
// follows the host's tempo, or 120 beats per minute from a host with no features; its presets
// each play what their values stand for; and it has an instance only at the rates the mono one has.
#include <lilv/lilv.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/stereo_sweep_delay.h"
#include "lv2/found_presets.h"
#include "lv2/lilv_host.h"
#include "lv2/player.h"
#include "lv2/rig.h"
#include "params/parameters.h"
#include "params/presets.h"
#include "params/spread.h"
#include "params/stereo_presets.h"
#include "params/sync.h"

using namespace tavrenix;

namespace lv2test {
namespace {

// The stereo plug-in's controls in their units: the parameters' (PAN's slot unused) and Spread.
struct Setting {
    PresetValues units = unitDefaults();
    float spread = static_cast<float>(kDefaultSpread);
    float sync = 0.0f;
};

// A change of the setting from a frame of the render on, taken at the first block from there.
struct Change {
    std::size_t frame;
    int32_t parameter;  // kPan for Spread
    float value;
};

Setting at(Setting s, const std::vector<Change>& changes, std::size_t frame) {
    for (const Change& c : changes) {
        if (c.frame > frame) continue;
        if (c.parameter == kPan) {
            s.spread = c.value;
        } else {
            s.units[static_cast<std::size_t>(c.parameter)] = c.value;
        }
    }
    return s;
}

Player stereo(double rate = kSampleRate, HostKind host = HostKind::NoFeatures) {
    return Player(kStereoUri, {"in_left", "in_right"}, {"out_left", "out_right"}, rate, host);
}
Player mono(HostKind host) {
    return Player(kUri, {"in"}, {"out_left", "out_right"}, kSampleRate, host);
}

void apply(Player& player, const Setting& s, bool withSpread) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (i != kPan) player.set(kParameters[i].symbol, s.units[static_cast<std::size_t>(i)]);
    }
    if (withSpread) player.set(kSpreadSymbol, s.spread);
    player.set(kSyncSymbol, s.sync);
}

// The plug-in's outputs for inputs in blocks, the setting moving as changes say.
std::vector<Samples> play(Player& player, const Setting& start, const std::vector<Change>& changes,
                          const std::vector<Samples>& in, std::size_t blockFrames, Layout layout,
                          const std::vector<At>& events = {}, bool withSpread = true) {
    std::vector<Samples> out;
    EXPECT_TRUE(player.ready());
    if (!player.ready()) return out;
    apply(player, start, withSpread);
    player.start(layout);
    for (std::size_t done = 0; done < in[0].size();) {
        const std::size_t n = std::min({blockFrames, in[0].size() - done, Player::kLongest});
        apply(player, at(start, changes, done), withSpread);
        player.block(in, done, n, events, out);
        done += n;
    }
    return out;
}

// The stereo instance as the plug-in drives it: each value that differs from the one sent last,
// at once in the first block and ramped after, in index order, then Spread.
std::vector<Samples> core(const Setting& start, const std::vector<Change>& changes,
                          const std::vector<Samples>& in, std::size_t blockFrames) {
    StereoSweepDelay fx;
    float sent[kNumParams];
    for (int32_t i = 0; i < kNumParams; ++i) sent[i] = kParameters[i].programValue;
    int32_t spread = kDefaultSpread;
    std::vector<Samples> out(2);
    for (std::size_t done = 0; done < in[0].size(); done += blockFrames) {
        const bool started = done > 0;
        const Setting s = at(start, changes, done);
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float v = normalisedFromUnits(i, s.units[static_cast<std::size_t>(i)]);
            if (i == kPan || bitsOf(v) == bitsOf(sent[i])) continue;
            sent[i] = v;
            started ? fx.rampParameter(i, v) : fx.setParameter(i, v);
        }
        const int32_t mark = spreadMarkFor(s.spread);
        if (mark != spread) started ? fx.rampSpread(mark) : fx.setSpread(mark);
        spread = mark;
        const std::size_t n = std::min(blockFrames, in[0].size() - done);
        Samples left(n), right(n);
        fx.writeStereoMix(in[0].data() + done, in[1].data() + done, left.data(), right.data(),
                          static_cast<int32_t>(n));
        out[0].insert(out[0].end(), left.begin(), left.end());
        out[1].insert(out[1].end(), right.begin(), right.end());
    }
    return out;
}

void expectSame(const std::vector<Samples>& got, const std::vector<Samples>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t o = 0; o < got.size(); ++o) {
        EXPECT_TRUE(sameBits(got[o], want[o])) << "output " << o;
    }
}

// A quick Triangle over a wide range, so that the sweeps turn often within a render.
Setting quickTriangle(int32_t spread) {
    Setting s;
    s.units[kSweep] = 1.0f;
    s.units[kSweepTime] = 300.0f;
    s.units[kRange] = 1.2f;
    s.units[kFeedback] = 70.0f;
    s.spread = static_cast<float>(spread);
    return s;
}

// Spread, the gains and the taps moved while the lines are full; Spread back where it began.
const std::vector<Change> kMoves = {
    {9000, kPan, 0.0f},  {9000, kFeedback, 40.0f}, {20000, kDelay, 0.8f},   {20000, kSweep, 2.0f},
    {31000, kPan, 1.0f}, {31000, kRange, 0.5f},    {42000, kEffect, 90.0f}, {50000, kPan, 2.0f},
};

TEST(Lv2Stereo, PlaysWhatTheStereoInstancePlaysInAnyLayout) {
    const std::vector<Samples> in = {noise(60000, 11), noise(60000, 12)};
    const struct {
        std::size_t block;
        Layout layout;
    } cases[] = {
        {512, Layout::Apart},    {64, Layout::InPlace}, {4096, Layout::Crossed},
        {1000, Layout::InPlace}, {4096, Layout::Apart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "blocks of " << c.block << ", layout " << static_cast<int>(c.layout));
        Player player = stereo();
        const Setting start = quickTriangle(kSpreadQuarter);
        expectSame(play(player, start, kMoves, in, c.block, c.layout),
                   core(start, kMoves, in, c.block));
    }
    // The defaults, untouched: program 0 at 180°.
    Player player = stereo();
    expectSame(play(player, Setting{}, {}, in, 512, Layout::Apart), core(Setting{}, {}, in, 512));
}

// At 0° each side is the mono plug-in at PAN's centre on the same input: with the controls moving,
// and with Sync following a tempo and a transport that starts rolling mid-block.
TEST(Lv2Stereo, AtSpreadZeroItIsTheMonoPluginOnEachSide) {
    const Samples input = noise(60000, 21);
    const std::vector<Change> moves(kMoves.begin() + 1, kMoves.begin() + 4);  // no Spread
    Setting synced = quickTriangle(kSpreadTogether);
    synced.sync = 3.0f;
    const std::vector<At> transport = {{0, 150.0f, 0.0f}, {17003, {}, 1.0f}, {40001, 90.0f, {}}};
    const struct {
        const char* what;
        Setting start;
        std::vector<Change> changes;
        std::vector<At> events;
        std::size_t block;
        Layout layout;
    } cases[] = {
        {"controls moving", quickTriangle(kSpreadTogether), moves, {}, 512, Layout::Apart},
        {"in place", quickTriangle(kSpreadTogether), moves, {}, 256, Layout::InPlace},
        {"synced to a tempo", synced, moves, transport, 512, Layout::Apart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player two = stereo(kSampleRate, HostKind::Full);
        Player one = mono(HostKind::Full);
        const std::vector<Samples> got =
            play(two, c.start, c.changes, {input, input}, c.block, c.layout, c.events);
        const std::vector<Samples> want =
            play(one, c.start, c.changes, {input}, c.block, c.layout, c.events, false);
        expectSame(got, want);
    }
}

// Synced, the stereo plug-in plays what it plays with SweepTime at the synced milliseconds; from
// a host that gives no tempo (no features, or the atom input unconnected), at 120 bpm.
TEST(Lv2Stereo, SyncFollowsTheTempoOr120BeatsPerMinute) {
    const std::vector<Samples> in = {noise(50000, 31), noise(50000, 32)};
    const struct {
        const char* what;
        HostKind host;
        std::vector<At> events;
        double bpm;
    } cases[] = {
        {"a tempo", HostKind::Full, {{0, 100.0f, 0.0f}}, 100.0},
        {"no features", HostKind::NoFeatures, {}, kDefaultTempo},
        {"atom input unconnected", HostKind::AtomUnconnected, {}, kDefaultTempo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Setting synced = quickTriangle(kSpreadQuarter);
        synced.sync = 2.0f;
        Setting plain = synced;
        plain.sync = 0.0f;
        plain.units[kSweepTime] = static_cast<float>(syncedSweepTimeMs(2, c.bpm));
        Player a = stereo(kSampleRate, c.host);
        Player b = stereo();
        expectSame(play(a, synced, {}, in, 512, Layout::Apart, c.events),
                   play(b, plain, {}, in, 512, Layout::Apart));
    }
}

// Every stereo factory preset, found through lilv as a host finds it: named apart, setting every
// control but Sync within its range, and playing what the stereo instance plays with its values.
TEST(Lv2Stereo, EachPresetPlaysItsValues) {
    const LilvPlugin* plugin = World::get().plugin(kStereoUri);
    ASSERT_NE(plugin, nullptr);
    const std::vector<FoundPreset> found = presetsOf(plugin);
    EXPECT_EQ(found.size(), kNumStereoPresets);
    const std::vector<Samples> in = {noise(22050, 41), noise(22050, 42)};
    std::set<std::string> labels;
    for (const FoundPreset& p : found) {
        SCOPED_TRACE(p.label);
        EXPECT_TRUE(labels.insert(p.label).second) << "two presets share the label";
        EXPECT_EQ(p.values.size(), static_cast<std::size_t>(kNumParams)) << "Sync is left alone";
        Setting s;
        for (const auto& [symbol, value] : p.values) {
            const int32_t port = World::get().port(symbol.c_str(), kStereoUri);
            LilvNode *minimum = nullptr, *maximum = nullptr;
            lilv_port_get_range(plugin, lilv_plugin_get_port_by_index(plugin, port), nullptr,
                                &minimum, &maximum);
            EXPECT_GE(value, lilv_node_as_float(minimum)) << symbol;
            EXPECT_LE(value, lilv_node_as_float(maximum)) << symbol;
            lilv_node_free(minimum);
            lilv_node_free(maximum);
            if (symbol == kSpreadSymbol) {
                s.spread = value;
            } else {
                s.units[static_cast<std::size_t>(port) - 4] = value;
            }
        }
        Player player = stereo();
        expectSame(play(player, s, {}, in, 512, Layout::Apart), core(s, {}, in, 512));
    }
}

TEST(Lv2Stereo, HasAnInstanceOnlyAtTheRatesItKeepsItsTimingAt) {
    const LilvPlugin* plugin = World::get().plugin(kStereoUri);
    ASSERT_NE(plugin, nullptr);
    const struct {
        double rate;
        bool plays;
    } cases[] = {
        {8000.0, true},    {44100.0, true}, {384000.0, true},  {7999.0, false},
        {384001.0, false}, {0.0, false},    {-48000.0, false}, {NAN, false},
    };
    for (const auto& c : cases) {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, c.rate, nullptr);
        EXPECT_EQ(instance != nullptr, c.plays) << c.rate;
        if (instance != nullptr) lilv_instance_free(instance);
    }
}

}  // namespace
}  // namespace lv2test
