/*
 * Opens a plug-in, plays an impulse train through it and judges from the echoes whether its delay
 * moves. checkDelayMoves gathers the first output over each period into one response, hands it to
 * firstEchoLag once the settling is past, and reduces the lags to the shortest, the longest and a
 * verdict in DelayMotion, which summary puts into words.
 */
#include "bench/delay_check.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "bench/text.h"
#include "bench/vst3_session.h"
#include "bench/vst_session.h"

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

// The dry impulse is the first sample within this share of the response's peak; an echo must
// reach the smaller share to count, which noise-free silence and rounding never do.
constexpr float kDryShare = 0.25f;
constexpr float kEchoShare = 0.01f;
// Samples right after the dry one that belong to it (an interpolated or filtered dry path).
constexpr int64_t kDryWidth = 2;

}  // namespace

// The lag is the index in the response, not the distance from the dry sample. The echo is the
// largest later sample, not the earliest: 1, 0, 0, 0.2, 0, 0.5 gives 5.
int64_t firstEchoLag(const std::vector<float>& response) {
    float peak = 0.0f;
    for (float y : response) peak = std::max(peak, std::fabs(y));
    // Also guards the search below, which has no bounds check: with a positive peak, the peak
    // sample itself ends it.
    if (!(peak > 0.0f)) return -1;
    int64_t dry = 0;
    while (std::fabs(response[static_cast<std::size_t>(dry)]) < kDryShare * peak) ++dry;
    int64_t echo = -1;
    float largest = kEchoShare * peak;
    for (auto k = static_cast<std::size_t>(dry + kDryWidth); k < response.size(); ++k) {
        if (std::fabs(response[k]) > largest) {
            largest = std::fabs(response[k]);
            echo = static_cast<int64_t>(k);
        }
    }
    return echo;
}

std::string DelayMotion::summary(double sampleRate) const {
    std::string text = (moves ? "moves: " : "does not move: ") + name;
    if (shortest < 0) return text + ": no echo after the dry impulse";
    const double ms = 1000.0 / sampleRate;
    text += ": first echo " + std::to_string(shortest) + " to " + std::to_string(longest) +
            " samples after the impulse (" + fixed(static_cast<double>(shortest) * ms, 2) + " to " +
            fixed(static_cast<double>(longest) * ms, 2) + " ms) over " +
            std::to_string(lags.size()) + " impulses";
    return text;
}

bool checkDelayMoves(const PluginChoice& choice, const Settings& settings, const DelayCheck& check,
                     DelayMotion& motion, Failure& failure) {
    motion = DelayMotion{};
    Settings one = settings;
    one.blockSizes = {check.block};
    PluginReport report;
    std::unique_ptr<SessionMaker> maker = openPlugin(choice, one, report, failure);
    if (!maker) return false;
    std::unique_ptr<Session> session = maker->start(check.block, failure.message);
    if (!session) return false;
    motion.name = report.name;
    const AudioPath path = choice.named() ? AudioPath::Run : AudioPath::Accumulating;

    session->feedImpulses(check.period);
    // Rounded up to whole blocks, so the copies fill the response exactly: 4096 stays as it is
    // with blocks of 512, 4100 would become 4608.
    const int64_t period = (check.period + check.block - 1) / check.block * check.block;
    const auto impulses = static_cast<int64_t>(check.seconds * settings.sampleRate) / period;
    std::vector<float> response(static_cast<std::size_t>(period));
    for (int64_t n = 0; n < impulses; ++n) {
        for (int64_t at = 0; at < period; at += check.block) {
            // The accumulating path adds to the outputs, so what the last block left must go
            // first.
            session->clearOutputs();
            session->run(path, check.block);
            const std::vector<float>& first = session->outputs().front();
            std::copy(first.begin(), first.end(), response.begin() + at);
        }
        // The plug-in runs through the settling too, but those lags are dropped: at 44100 Hz, half
        // a second is 22050 frames, so the first kept is n = 6, at frame 24576.
        if (static_cast<double>(n * period) >= check.settle * settings.sampleRate) {
            motion.lags.push_back(firstEchoLag(response));
        }
    }
    for (int64_t lag : motion.lags) {
        if (lag < 0) continue;
        // Here -1 means no lag yet, and min alone would keep it.
        motion.shortest = motion.shortest < 0 ? lag : std::min(motion.shortest, lag);
        motion.longest = std::max(motion.longest, lag);
    }
    motion.moves = motion.shortest >= 0 && motion.longest - motion.shortest >= check.minSpread;
    // A delay that stands still is a result, not a failure.
    return true;
}

}  // namespace tavrenix::bench
