// An LV2 plug-in as tavrenix-bench drives it: an instance made through the host's LV2 side
// (lilv) for the session's block size, its controls set by symbol in their own units, and each
// block one call of the plug-in's run through the format-neutral face.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/report.h"
#include "bench/session.h"
#include "host/effect.h"

using namespace tavrenix;

namespace tavrenix::bench {

class Lv2Session final : public Session {
public:
    // The plug-in that uri (or a bundle's folder) names, made for the rate and block size, its
    // controls (by control index) set and activated. Those among otherBlocks move: they take
    // those values on every second block. Null with one line in error on failure.
    static std::unique_ptr<Lv2Session> start(
        const std::string& uri, const std::vector<std::pair<int32_t, float>>& controls, float rate,
        int32_t block, std::string& error,
        const std::vector<std::pair<int32_t, float>>& otherBlocks = {});
    ~Lv2Session() override;

    const fxhost::Effect& effect() const { return *effect_; }

    // Every path runs the plug-in's run, the one audio call LV2 has.
    void run(AudioPath path, int64_t frames) override;

private:
    Lv2Session(std::unique_ptr<fxhost::Effect> effect, int32_t block);

    std::unique_ptr<fxhost::Effect> effect_;
    // The controls that move: what they take on the even blocks and on the odd ones.
    std::vector<std::pair<int32_t, float>> evenBlocks_;
    std::vector<std::pair<int32_t, float>> oddBlocks_;
    int64_t blocks_ = 0;
};

// Opens the plug-in the choice names, checks its channels and the controls the choice sets (by
// symbol, within each port's range) and fills in what the report says of it. Null on failure, with
// one line in failure (a control it lacks or a value outside a range is the command line's fault).
std::unique_ptr<SessionMaker> openLv2Plugin(const PluginChoice& choice, const Settings& settings,
                                            PluginReport& report, Failure& failure);

// What an LV2 plug-in says about itself: URI, class, channels and each control with its symbol,
// range, default and scale points, for choosing the values of a run.
bool describeLv2(const std::string& uri, std::string& text, std::string& error);

}  // namespace tavrenix::bench
