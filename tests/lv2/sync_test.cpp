// The Sync control through lilv, with the host's tempo and transport as time:Position objects on
// the atom input: the sweep's course (measured, as rates_test.cpp measures it, on the echo lags of
// an impulse train) lasts the marked beats at the tempo, or SweepTime's clamp where they fall
// outside it; a tempo change takes over at the sweep's next turn; a transport that starts rolling
// starts the course afresh, so that a passage played from one place plays alike each time; with
// Sync Off the transport changes nothing; and a host without urid:map, or one that leaves the
// atom input unconnected, gets 120 beats per minute.
#include "params/sync.h"

#include <lilv/lilv.h>

#include <cmath>
#include <optional>
#include <vector>

#include "host/lv2_features.h"
#include "host/lv2_transport.h"
#include "lv2/lilv_host.h"
#include "lv2/rig.h"
#include "lv2/sweep_courses.h"

using namespace tavrenix;

namespace lv2test {
namespace {

using fxhost::TransportEvent;

// The timing is the same at every rate (rates_test.cpp): a low one keeps long sweeps quick.
constexpr double kRate = 8000.0;
constexpr std::size_t kImpulseEvery = 80;  // 10 ms
constexpr std::size_t kBlock = 256;
constexpr std::size_t kEventWords = 512;  // 4 KiB
constexpr double kMsPerFrame = 1000.0 / kRate;
constexpr double kTolerance = 0.001;  // 0.1 %

enum class Host { NoFeatures, AtomUnconnected, Full };

struct Setting {
    float sync = 0.0f;
    float shape = 1.0f;  // Triangle: its course is two SweepTimes, as the echoes measure them
    float sweepTime = 4000.0f;
};

// A time:Position at a frame of the whole render.
struct At {
    std::size_t frame;
    std::optional<float> bpm;
    std::optional<float> speed;
};

// The left output of a render of input, the events handed over in the blocks they fall in.
std::vector<float> played(const Setting& s, const std::vector<float>& input,
                          const std::vector<At>& events, Host host) {
    const Ports ports;
    fxhost::Lv2Features features(kRate, static_cast<int32_t>(kBlock));
    static const LV2_Feature* const kNone[] = {nullptr};
    Instance plugin(kRate, host == Host::NoFeatures ? kNone : features.list());
    const int32_t syncPort = World::get().port("sync");
    const int32_t eventsPort = World::get().port("events");
    if (!plugin || !ports.found() || syncPort < 0 || eventsPort < 0) return {};
    Controls controls = defaults(ports);
    controls[kFeedback] = 0.0f;
    controls[kEffect] = 100.0f;
    // Several samples from the dry impulse at the lowest, which the echo would share otherwise.
    controls[kDelay] = 0.5f;
    controls[kRange] = 1.0f;
    controls[kSweep] = s.shape;
    controls[kSweepTime] = s.sweepTime;
    float sync = s.sync;
    std::vector<float> in(kBlock), left(kBlock), right(kBlock), out;
    std::vector<uint64_t> sequence(kEventWords);
    plugin.connect(ports.input, in.data());
    plugin.connect(ports.left, left.data());
    plugin.connect(ports.right, right.data());
    for (int32_t i = 0; i < kControls; ++i) plugin.connect(ports.controls[i], &controls[i]);
    plugin.connect(syncPort, &sync);
    if (host == Host::Full) plugin.connect(eventsPort, sequence.data());
    plugin.activate();
    for (std::size_t done = 0; done < input.size(); done += kBlock) {
        const std::size_t n = std::min(kBlock, input.size() - done);
        std::vector<TransportEvent> block;
        for (const At& e : events) {
            if (e.frame >= done && e.frame < done + n) {
                block.push_back({static_cast<uint32_t>(e.frame - done), e.bpm, e.speed});
            }
        }
        EXPECT_TRUE(writeTransport(sequence.data(), kEventWords * 8, features.urids(), block));
        std::copy_n(input.begin() + static_cast<std::ptrdiff_t>(done), n, in.begin());
        plugin.run(static_cast<uint32_t>(n));
        out.insert(out.end(), left.begin(), left.begin() + static_cast<std::ptrdiff_t>(n));
    }
    plugin.deactivate();
    return out;
}

std::vector<float> train(std::size_t frames) { return sweep_courses::train(frames, kImpulseEvery); }
std::vector<double> lags(const std::vector<float>& left) {
    return sweep_courses::lags(left, kImpulseEvery, kRate);
}
std::vector<double> courses(const std::vector<double>& lag) {
    return sweep_courses::courses(lag, kImpulseEvery * kMsPerFrame);
}

std::vector<double> coursesOf(const Setting& s, double seconds, const std::vector<At>& events,
                              Host host = Host::Full) {
    return courses(lags(played(s, train(static_cast<std::size_t>(seconds * kRate)), events, host)));
}

std::size_t frameAt(double seconds) { return static_cast<std::size_t>(seconds * kRate); }

// Each row: a mark at a tempo, the course it asks for (two SweepTimes, each held to 300 ms to
// 20 s), and how near the echoes keep to it. The design moves the Triangle in float steps, which
// round its rate by up to half a percent once SweepTime passes 2 s or so, whatever asks for that
// SweepTime: the synced render is, bit for bit, the render of the SweepTime control at the synced
// milliseconds (the transport stopped, so that nothing restarts).
TEST(Lv2Sync, TheCourseLastsTheMarkedBeatsAtTheTempo) {
    const struct {
        int32_t mark;
        float bpm;
        double courseMs;
        double tolerance;
    } cases[] = {
        {4, 120.0f, 1000.0, kTolerance},
        {5, 140.0f, 4 * 60000.0 / 140.0, kTolerance},
        {6, 174.0f, 8 * 60000.0 / 174.0, kTolerance},
        {7, 240.0f, 4000.0, kTolerance},
        {2, 50.0f, 600.0, kTolerance},
        {3, 15.0f, 4000.0, kTolerance},
        {3, 120.0f, 600.0, kTolerance},  // 500 ms: held to 2 x 300
        {1, 30.0f, 600.0, kTolerance},   // 500 ms likewise
        {8, 300.0f, 6400.0, 0.005},
        {8, 40.0f, 40000.0, 0.005},  // 48 s: held to 2 x 20 s
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << kSyncMarks[c.mark].label << " at " << c.bpm << " bpm");
        const std::vector<float> in = train(frameAt(2.3 * c.courseMs / 1000.0 + 0.5));
        const std::vector<float> synced =
            played({static_cast<float>(c.mark)}, in, {{0, c.bpm, 0.0f}}, Host::Full);
        const std::vector<double> measured = courses(lags(synced));
        ASSERT_GE(measured.size(), 1u);
        for (double course : measured) {
            EXPECT_NEAR(course, c.courseMs, c.courseMs * c.tolerance);
        }
        const auto ms = static_cast<float>(syncedSweepTimeMs(c.mark, c.bpm));
        EXPECT_TRUE(sameBits(synced, played({kSyncOff, 1.0f, ms}, in, {}, Host::NoFeatures)));
    }
}

// Off leaves SweepTime to its control, and Sync on ignores the control.
TEST(Lv2Sync, OffLeavesSweepTimeToItsControl) {
    for (double course : coursesOf({kSyncOff, 1.0f, 700.0f}, 4.0, {{0, 60.0f, 1.0f}})) {
        EXPECT_NEAR(course, 1400.0, 1400.0 * kTolerance);
    }
    for (double course : coursesOf({4.0f, 1.0f, 700.0f}, 4.0, {{0, 60.0f, 1.0f}})) {
        EXPECT_NEAR(course, 2000.0, 2000.0 * kTolerance);
    }
}

// The Sin's course follows SweepTime as the Sin always has: synced, it plays what the SweepTime
// control at the synced milliseconds plays, bit for bit (the transport stopped, so that nothing
// restarts).
TEST(Lv2Sync, ASyncedSinPlaysWhatItsSweepTimePlays) {
    const std::vector<float> in = train(frameAt(4.0));
    const auto ms = static_cast<float>(syncedSweepTimeMs(5, 140.0));
    const std::vector<float> synced = played({5.0f, 2.0f}, in, {{0, 140.0f, 0.0f}}, Host::Full);
    const std::vector<float> plain = played({kSyncOff, 2.0f, ms}, in, {}, Host::NoFeatures);
    EXPECT_TRUE(sameBits(synced, plain));
}

// A host that gives no tempo: no features at all, the atom input left unconnected, or positions
// without one.
TEST(Lv2Sync, WithoutATempoTheSweepFollows120BeatsPerMinute) {
    const struct {
        const char* name;
        Host host;
        std::vector<At> events;
    } cases[] = {
        {"no features", Host::NoFeatures, {}},
        {"atom input unconnected", Host::AtomUnconnected, {}},
        {"positions without a tempo", Host::Full, {{0, std::nullopt, 1.0f}}},
        {"tempos that are none", Host::Full, {{0, 0.0f, 1.0f}, {3, -90.0f, {}}, {9, NAN, {}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> measured = coursesOf({4.0f}, 3.5, c.events, c.host);
        ASSERT_GE(measured.size(), 2u);
        for (double course : measured) EXPECT_NEAR(course, 1000.0, 1000.0 * kTolerance);
    }
}

// A new tempo, within a block, is taken up at the sweep's next turn: the course under way ends
// at the old one.
TEST(Lv2Sync, ATempoChangeTakesOverAtTheNextTurn) {
    const std::vector<double> measured =
        coursesOf({4.0f}, 9.0, {{0, 120.0f, 1.0f}, {frameAt(2.3) + 3, 60.0f, {}}});
    ASSERT_GE(measured.size(), 4u);
    EXPECT_NEAR(measured.front(), 1000.0, 1000.0 * kTolerance);
    EXPECT_NEAR(measured.back(), 2000.0, 2000.0 * kTolerance);
    EXPECT_NEAR(measured[measured.size() - 2], 2000.0, 2000.0 * kTolerance);
}

// The same passage after the transport starts, however long the plug-in ran stopped before and
// whether a stopped position came first: after the restart's cross-fade (10 ms) and the longest
// delay, the same sound, to the last bits that the interpolated read's place in the line rounds
// differently. With Sync Off the transport changes nothing at all.
TEST(Lv2Sync, ATransportStartPlaysAPassageAlikeEachTime) {
    const std::size_t startA = frameAt(1.0) + 37;
    const std::size_t startB = frameAt(1.7) + 5;
    const std::size_t length = frameAt(3.0);
    const std::vector<float> passage = noise(length, 7);
    const auto from = [&](std::size_t start) {
        std::vector<float> in(start, 0.0f);
        in.insert(in.end(), passage.begin(), passage.end());
        return in;
    };
    const std::vector<At> eventsA = {{0, 120.0f, 0.0f}, {startA, {}, 1.0f}};
    const std::vector<At> eventsB = {{startB, 120.0f, 1.0f}};
    const std::vector<float> a = played({4.0f, 2.0f}, from(startA), eventsA, Host::Full);
    const std::vector<float> b = played({4.0f, 2.0f}, from(startB), eventsB, Host::Full);
    ASSERT_EQ(a.size(), startA + length);
    ASSERT_EQ(b.size(), startB + length);
    const std::size_t settled = 200;
    double furthest = 0.0;
    for (std::size_t k = settled; k < length; ++k) {
        furthest =
            std::max(furthest, std::fabs(static_cast<double>(a[startA + k]) - b[startB + k]));
    }
    EXPECT_LT(furthest, 1e-6) << "the sweep did not start its course afresh";

    const std::vector<float> off = played({kSyncOff, 2.0f}, from(startA), eventsA, Host::Full);
    const std::vector<float> none = played({kSyncOff, 2.0f}, from(startA), {}, Host::NoFeatures);
    EXPECT_TRUE(sameBits(off, none)) << "the transport moved a sweep that is not synced";
}

}  // namespace
}  // namespace lv2test
