// Sync through the VST 3 interface, with the host's tempo and transport in the process context
// of each block: the sweep's course (measured on the echo lags of an impulse train, as the LV2
// tests measure it) lasts the marked beats at the tempo; a synced render is the render of the
// SweepTime parameter at the synced milliseconds; a tempo change takes over at the sweep's next
// turn; a transport start restarts a synced sweep only; a host that gives no usable tempo gets
// 120 beats per minute; and a Sync change takes effect at its own sample.
#include "params/sync.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "lv2/sweep_courses.h"
#include "vst3/rig.h"

namespace vst3test {
namespace {

using tavrenix::kSyncMarks;
using tavrenix::kSyncOff;
using tavrenix::normalisedFromUnits;
using tavrenix::syncedSweepTimeMs;

// The timing is the same at every rate: a low one keeps long sweeps quick.
constexpr double kRate = 8000.0;
constexpr std::size_t kImpulseEvery = 80;  // 10 ms
constexpr std::size_t kBlock = 256;
constexpr double kTolerance = 0.001;  // 0.1 %
constexpr uint32_t kStopped = ProcessContext::kTempoValid;
constexpr uint32_t kRolling = ProcessContext::kTempoValid | ProcessContext::kPlaying;

struct Setting {
    int32_t mark = kSyncOff;
    float shape = 1.0f;  // Triangle: its course is two SweepTimes, as the echoes measure them
    float sweepTimeMs = 4000.0f;
};

// What the host's context says from a frame of the render on; no context at all without one.
struct HostSays {
    std::size_t from;
    std::optional<ProcessContext> context;
};

ProcessContext says(uint32_t state, double bpm) {
    ProcessContext c{};
    c.state = state;
    c.tempo = bpm;
    c.sampleRate = kRate;
    return c;
}

// A parameter change at a frame of the render.
struct Change {
    std::size_t frame;
    uint32_t id;
    double value;
};

double syncValue(int32_t mark) { return mark / 8.0; }

// The left output of a render: the setting's values in the first block (echoes alone, several
// samples from the dry impulse at the lowest), then each block with the context in force at its
// first frame and the changes that fall in it; switched off and on before the block at pauseAt,
// if any.
std::vector<float> played(const Setting& s, const std::vector<float>& input,
                          const std::vector<HostSays>& host, const std::vector<Change>& later = {},
                          std::size_t block = kBlock, std::size_t pauseAt = 0) {
    Plugin plugin;
    if (!plugin) return {};
    plugin.start(kRate);
    const float units[kNumParams] = {0.5f, 100.0f, 0.0f, s.sweepTimeMs, 1.0f, s.shape, 0.0f};
    std::vector<Change> changes;
    for (int32_t i = 0; i < kNumParams; ++i) {
        changes.push_back({0, static_cast<uint32_t>(i), normalisedFromUnits(i, units[i])});
    }
    changes.push_back({0, kSyncId, syncValue(s.mark)});
    changes.insert(changes.end(), later.begin(), later.end());
    Render out;
    for (std::size_t at = 0; at < input.size(); at += block) {
        const std::size_t n = std::min(block, input.size() - at);
        std::vector<ParamQueue> queues;
        for (const Change& c : changes) {
            if (c.frame < at || c.frame >= at + n) continue;
            queues.emplace_back(c.id,
                                std::vector<Point>{{static_cast<int32_t>(c.frame - at), c.value}});
        }
        ParamChanges queued(std::move(queues));
        std::optional<ProcessContext> context;
        for (const HostSays& h : host) {
            if (h.from <= at) context = h.context;
        }
        if (context) context->projectTimeSamples = static_cast<int64_t>(at);
        plugin.context = context ? &*context : nullptr;
        if (pauseAt != 0 && at == pauseAt) {
            // Switched off and on again, as a host pausing its engine does.
            plugin.component->setActive(0);
            plugin.component->setActive(1);
        }
        plugin.block(input.data() + at, static_cast<int32_t>(n), out, &queued);
    }
    return out.left;
}

std::size_t frameAt(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

std::vector<float> train(double seconds) {
    return sweep_courses::train(frameAt(seconds), kImpulseEvery);
}

std::vector<double> courses(const std::vector<float>& left) {
    return sweep_courses::courses(sweep_courses::lags(left, kImpulseEvery, kRate),
                                  1000.0 * kImpulseEvery / kRate);
}

std::vector<double> coursesOf(const Setting& s, double seconds, const std::vector<HostSays>& host,
                              const std::vector<Change>& later = {}) {
    return courses(played(s, train(seconds), host, later));
}

// Each row: a mark at a tempo, the course it asks for (two SweepTimes, each held to 300 ms to
// 20 s), and how near the echoes keep to it (the Triangle's float steps round its rate by up to
// half a percent past a SweepTime of about 2 s, as they always have). The synced render is, bit
// for bit, the render of the SweepTime parameter at the synced milliseconds, Triangle and Sin.
TEST(Vst3Sync, TheCourseLastsTheMarkedBeatsAtTheTempo) {
    const struct {
        int32_t mark;
        double bpm;
        double courseMs;
        double tolerance;
    } cases[] = {
        {4, 120.0, 1000.0, kTolerance},
        {5, 140.0, 4 * 60000.0 / 140.0, kTolerance},
        {6, 174.0, 8 * 60000.0 / 174.0, kTolerance},
        {2, 50.0, 600.0, kTolerance},
        {3, 120.0, 600.0, kTolerance},  // 500 ms: held to 2 x 300
        {8, 300.0, 6400.0, 0.005},
        {8, 40.0, 40000.0, 0.005},  // 48 s: held to 2 x 20 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << kSyncMarks[c.mark].label << " at " << c.bpm << " bpm");
        const std::vector<float> in = train(2.3 * c.courseMs / 1000.0 + 0.5);
        const std::vector<HostSays> host = {{0, says(kStopped, c.bpm)}};
        const std::vector<float> synced = played({c.mark}, in, host);
        const std::vector<double> measured = courses(synced);
        ASSERT_GE(measured.size(), 1u);
        for (double course : measured) EXPECT_NEAR(course, c.courseMs, c.courseMs * c.tolerance);
        const auto ms = static_cast<float>(syncedSweepTimeMs(c.mark, c.bpm));
        EXPECT_TRUE(sameBits(synced, played({kSyncOff, 1.0f, ms}, in, {})));
        const std::vector<float> sin = played({c.mark, 2.0f}, in, host);
        EXPECT_TRUE(sameBits(sin, played({kSyncOff, 2.0f, ms}, in, {}))) << "Sin";
    }
}

// Synced, the SweepTime parameter is ignored; switched Off, it governs again from its own
// sample; and no transport or tempo moves a sweep that is not synced.
TEST(Vst3Sync, OffLeavesSweepTimeToItsParameter) {
    const std::vector<HostSays> host = {{0, says(kRolling, 60.0)}};
    for (double course : coursesOf({kSyncOff, 1.0f, 700.0f}, 4.0, host)) {
        EXPECT_NEAR(course, 1400.0, 1400.0 * kTolerance);
    }
    for (double course : coursesOf({4, 1.0f, 700.0f}, 4.0, host)) {
        EXPECT_NEAR(course, 2000.0, 2000.0 * kTolerance);
    }
    const std::vector<double> switched =
        coursesOf({4, 1.0f, 700.0f}, 9.0, host, {{frameAt(2.5) + 3, kSyncId, 0.0}});
    ASSERT_GE(switched.size(), 4u);
    EXPECT_NEAR(switched.front(), 2000.0, 2000.0 * kTolerance);
    EXPECT_NEAR(switched.back(), 1400.0, 1400.0 * kTolerance);

    const std::vector<float> in = train(3.0);
    const std::vector<HostSays> wandering = {
        {0, says(kStopped, 90.0)}, {frameAt(1.0), says(kRolling, 150.0)}, {frameAt(2.0), {}}};
    EXPECT_TRUE(
        sameBits(played({kSyncOff, 2.0f}, in, wandering), played({kSyncOff, 2.0f}, in, {})));
}

// A host that gives no usable tempo: no context, a tempo it does not mark valid, or tempos that
// are none. The sweep follows 120 beats per minute.
TEST(Vst3Sync, WithoutAUsableTempoTheSweepFollows120BeatsPerMinute) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinite = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        std::vector<HostSays> host;
    } cases[] = {
        {"no context", {}},
        {"a tempo not marked valid", {{0, says(ProcessContext::kPlaying, 60.0)}}},
        {"every flag but the tempo's", {{0, says(~ProcessContext::kTempoValid, 60.0)}}},
        {"a NaN tempo", {{0, says(kRolling, kNaN)}}},
        {"tempos that are none",
         {{0, says(kRolling, 0.0)},
          {kBlock, says(kRolling, -90.0)},
          {2 * kBlock, {}},
          {3 * kBlock, says(kStopped, kInfinite)},
          {4 * kBlock, says(kStopped, -kNaN)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> measured = coursesOf({4}, 3.5, c.host);
        ASSERT_GE(measured.size(), 2u);
        for (double course : measured) EXPECT_NEAR(course, 1000.0, 1000.0 * kTolerance);
    }
}

// A new tempo is taken up at the sweep's next turn: the course under way ends at the old one.
// A block without a context, or with a tempo that is none, keeps the tempo the host gave last.
TEST(Vst3Sync, ATempoChangeTakesOverAtTheNextTurn) {
    const std::vector<HostSays> host = {{0, says(kRolling, 120.0)},
                                        {frameAt(2.3) + 3, says(kRolling, 60.0)},
                                        {frameAt(4.0), {}},
                                        {frameAt(5.0), says(kRolling, std::nan(""))}};
    const std::vector<double> measured = coursesOf({4}, 9.0, host);
    ASSERT_GE(measured.size(), 4u);
    EXPECT_NEAR(measured.front(), 1000.0, 1000.0 * kTolerance);
    EXPECT_NEAR(measured.back(), 2000.0, 2000.0 * kTolerance);
    EXPECT_NEAR(measured[measured.size() - 2], 2000.0, 2000.0 * kTolerance);
}

// The same passage after the transport starts, however long the effect ran stopped before and
// whether it ran with no context at all: after the restart's cross-fade (10 ms) and the longest
// delay, the same sound, to the last bits that the interpolated read's place in the line rounds
// differently. A transport that plays on restarts nothing; with Sync Off nothing restarts.
TEST(Vst3Sync, ATransportStartPlaysAPassageAlikeEachTime) {
    const std::size_t startA = 31 * kBlock;
    const std::size_t startB = 53 * kBlock;
    const std::size_t length = frameAt(3.0);
    const std::vector<float> passage = noise(length, 7);
    const auto from = [&](std::size_t start) {
        std::vector<float> in(start, 0.0f);
        in.insert(in.end(), passage.begin(), passage.end());
        return in;
    };
    const std::vector<HostSays> hostA = {{0, says(kStopped, 120.0)},
                                         {startA, says(kRolling, 120.0)}};
    const std::vector<HostSays> hostB = {{0, {}}, {startB, says(kRolling, 120.0)}};
    const std::vector<float> a = played({4, 2.0f}, from(startA), hostA);
    const std::vector<float> b = played({4, 2.0f}, from(startB), hostB);
    ASSERT_EQ(a.size(), startA + length);
    ASSERT_EQ(b.size(), startB + length);
    // After the restart's cross-fade and the longest delay.
    const std::size_t settled = 200;
    const auto apart = [&](const std::vector<float>& x, std::size_t xStart,
                           const std::vector<float>& y, std::size_t yStart) {
        double furthest = 0.0;
        for (std::size_t k = settled; k < length; ++k) {
            furthest =
                std::max(furthest, std::fabs(static_cast<double>(x[xStart + k]) - y[yStart + k]));
        }
        return furthest;
    };
    EXPECT_LT(apart(a, startA, b, startB), 1e-6) << "the sweep did not start its course afresh";

    // Playing on restarts nothing, through a block without a context too; the first block after
    // switching on again is a start, though the one before played as well.
    const std::vector<HostSays> playsOn = {
        {0, says(kRolling, 120.0)}, {startA, {}}, {startA + kBlock, says(kRolling, 120.0)}};
    const std::vector<HostSays> once = {{0, says(kRolling, 120.0)},
                                        {kBlock, says(kStopped, 120.0)}};
    EXPECT_TRUE(
        sameBits(played({4, 2.0f}, from(startA), playsOn), played({4, 2.0f}, from(startA), once)))
        << "a transport that played on restarted the sweep";
    const std::vector<float> resumed =
        played({4, 2.0f}, from(startA), {{0, says(kRolling, 120.0)}}, {}, kBlock, startA);
    EXPECT_LT(apart(a, startA, resumed, startA), 1e-6)
        << "the first block after switching on again did not restart the sweep";

    const std::vector<float> off = played({kSyncOff, 2.0f}, from(startA), hostA);
    EXPECT_TRUE(sameBits(off, played({kSyncOff, 2.0f}, from(startA), {})))
        << "the transport moved a sweep that is not synced";
}

// A Sync change within a block takes effect at its own sample, as a block split there plays
// it: from SweepTime's floor, which turns the sweep every 300 ms, to 32 beats, late in a block
// long enough to hold a turn before it.
TEST(Vst3Sync, ASyncChangeTakesEffectAtItsSample) {
    const std::vector<float> in = train(3.0);
    const std::vector<HostSays> host = {{0, says(kStopped, 120.0)}};
    const std::vector<Change> change = {{8096, kSyncId, syncValue(8)}};
    const Setting floor{kSyncOff, 1.0f, 300.0f};
    const std::vector<float> within = played(floor, in, host, change, 4096);
    EXPECT_TRUE(sameBits(within, played(floor, in, host, change, 1012)));
    EXPECT_FALSE(sameBits(within, played(floor, in, host, {{4096, kSyncId, syncValue(8)}}, 4096)))
        << "the change made no difference to the sound at its sample";
}

}  // namespace
}  // namespace vst3test
