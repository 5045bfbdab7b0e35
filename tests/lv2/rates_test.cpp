// The LV2 edition at the host's sample rate: its echoes land at the same milliseconds and its sweep
// runs its course in the same seconds as at 44.1 kHz, whatever the rate; a rate it cannot keep
// that timing at has no instance.
#include <lilv/lilv.h>

#include <cmath>
#include <limits>
#include <vector>

#include "lv2/lilv_host.h"
#include "lv2/rig.h"

using namespace tavrenix;

namespace lv2test {
namespace {

constexpr double kRates[] = {8000.0,  22050.0, 44100.0,  48000.0,
                             88200.0, 96000.0, 192000.0, 384000.0};
constexpr double kImpulseEveryMs = 20.0;
constexpr double kRenderSeconds = 3.0;

struct Sweep {
    const char* name;
    float mode;       // the sweep control: 0 OFF, 1 Triangle, 2 Sin
    float sweepTime;  // ms: the quickest, so that the render holds a few turns
};
constexpr Sweep kSweeps[] = {
    {"OFF", 0.0f, 300.0f}, {"Triangle", 1.0f, 300.0f}, {"Sin", 2.0f, 300.0f}};

// The lag of each impulse's echo, in ms: impulses every kImpulseEveryMs at the given rate, the
// echo alone at full gain (Effect 100 %, no feedback), found as the centroid of what follows the
// dry impulse (the interpolated read spreads it over two samples, in the ratio of its fraction).
std::vector<double> echoLags(double rate, const Sweep& sweep) {
    const Ports ports;
    Instance plugin(rate);
    if (!plugin || !ports.found()) return {};
    Controls controls = defaults(ports);
    controls[kFeedback] = 0.0f;
    controls[kEffect] = 100.0f;
    controls[kSweep] = sweep.mode;
    controls[kSweepTime] = sweep.sweepTime;
    const auto frames = static_cast<std::size_t>(kRenderSeconds * rate);
    std::vector<float> in(frames, 0.0f), left(frames), right(frames);
    std::vector<std::size_t> impulses;
    for (int k = 0;; ++k) {
        const auto at = static_cast<std::size_t>(std::lround(k * kImpulseEveryMs * rate / 1000.0));
        if (at >= frames) break;
        in[at] = 1.0f;
        impulses.push_back(at);
    }
    plugin.connect(ports.input, in.data());
    plugin.connect(ports.left, left.data());
    plugin.connect(ports.right, right.data());
    for (int32_t i = 0; i < kControls; ++i) plugin.connect(ports.controls[i], &controls[i]);
    plugin.activate();
    constexpr std::size_t kBlock = 512;
    for (std::size_t done = 0; done < frames; done += kBlock) {
        const std::size_t n = std::min(kBlock, frames - done);
        plugin.connect(ports.input, in.data() + done);
        plugin.connect(ports.left, left.data() + done);
        plugin.connect(ports.right, right.data() + done);
        plugin.run(static_cast<uint32_t>(n));
    }
    plugin.deactivate();

    std::vector<double> lags;
    const auto window = static_cast<std::size_t>(kImpulseEveryMs / 2.0 * rate / 1000.0);
    for (std::size_t at : impulses) {
        if (at + window >= frames) break;
        double weight = 0.0, moment = 0.0;
        for (std::size_t k = 1; k < window; ++k) {
            weight += left[at + k];
            moment += static_cast<double>(k) * left[at + k];
        }
        lags.push_back(weight > 0.0 ? moment / weight / rate * 1000.0 : -1.0);
    }
    return lags;
}

TEST(Lv2Rates, EchoesLandAtTheSameMillisecondsAsAt44100) {
    for (const Sweep& sweep : kSweeps) {
        SCOPED_TRACE(sweep.name);
        const std::vector<double> reference = echoLags(44100.0, sweep);
        ASSERT_GT(reference.size(), 100u);
        double shortest = reference[0], longest = reference[0];
        for (double lag : reference) {
            ASSERT_GT(lag, 0.0) << "an impulse without an echo";
            shortest = std::min(shortest, lag);
            longest = std::max(longest, lag);
        }
        // The swept renders hold the sweep's whole range, the fixed one a single lag.
        if (sweep.mode == 0.0f) {
            EXPECT_NEAR(longest - shortest, 0.0, 1e-9);
        } else {
            EXPECT_GT(longest - shortest, 0.25) << "the sweep does not move the echo";
        }
        for (double rate : kRates) {
            SCOPED_TRACE(rate);
            const std::vector<double> lags = echoLags(rate, sweep);
            ASSERT_EQ(lags.size(), reference.size());
            // Within one sample at the host's rate, the whole render long: the sweep runs its
            // course in the same seconds.
            const double sample = 1000.0 / rate;
            for (std::size_t k = 0; k < lags.size(); ++k) {
                ASSERT_NEAR(lags[k], reference[k], sample)
                    << "the echo of impulse " << k << " at "
                    << static_cast<double>(k) * kImpulseEveryMs << " ms";
            }
        }
    }
}

// What a host may hand as its rate: only those the effect keeps its timing at get an instance.
TEST(Lv2Rates, InstantiateRefusesRatesOutsideWhatTheTimingHoldsAt) {
    const LilvPlugin* plugin = World::get().plugin();
    ASSERT_NE(plugin, nullptr);
    const struct {
        double rate;
        bool plays;
    } cases[] = {
        {8000.0, true},
        {22050.0, true},
        {384000.0, true},
        {7999.0, false},
        {384001.0, false},
        {0.0, false},
        {-44100.0, false},
        {std::numeric_limits<double>::quiet_NaN(), false},
        {std::numeric_limits<double>::infinity(), false},
    };
    for (const auto& c : cases) {
        LilvInstance* instance = lilv_plugin_instantiate(plugin, c.rate, nullptr);
        EXPECT_EQ(instance != nullptr, c.plays) << "at " << c.rate << " Hz";
        if (instance != nullptr) lilv_instance_free(instance);
    }
}

}  // namespace
}  // namespace lv2test
