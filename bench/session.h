// A plug-in instance driven as a careful host drives it, with its own input and output channels:
// what VST and LV2 sessions share (the channels, the signals fed to them, the floating-point
// environment), and the face the measuring rounds use. The formats' own sessions are in
// vst_session.h and lv2_session.h.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/effect.h"

using namespace tavrenix;

namespace tavrenix::bench {

// Replacing and accumulating for a VST effect; run, the one call, for an LV2 plug-in.
using AudioPath = fxhost::AudioPath;
// "replacing", "accumulating", "run".
using fxhost::pathName;

// The floating-point environment a host gives a plug-in: round to nearest, subnormals kept (no
// flush-to-zero, no denormals-are-zero). Some plug-ins switch it when their library is loaded or
// inside their calls and leave it switched; every plug-in measured after them would then run in
// an environment it never asked for, its subnormal arithmetic free and its output bits changed.
// The tool puts the default back after loading a library and around everything a session does.
bool floatEnvironmentIsDefault();
void resetFloatEnvironment();

class Session {
public:
    virtual ~Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    int32_t block() const { return block_; }
    int32_t numInputs() const { return static_cast<int32_t>(inputs_.size()); }

    // Gives every input channel the same white noise within +-0.5, as a mono source fed to all
    // of them, read on block after block from a ring of about 65536 frames (whole blocks).
    void feedNoise(std::mt19937& random);
    // Silence on every input, with a unit impulse on each at the next frame if impulse is set.
    void feedSilence(bool impulse);
    // A unit impulse on every input at the next frame and then every period frames (the period
    // rounded up to whole blocks).
    void feedImpulses(int64_t period);
    void clearOutputs();

    // Processes whole blocks through the path until at least frames frames are done. One
    // virtual call a stretch: the format's loop calls the plug-in block by block.
    virtual void run(AudioPath path, int64_t frames) = 0;

    const std::vector<std::vector<float>>& outputs() const { return outputs_; }
    // Share of subnormal floats among all the outputs as they now stand.
    double subnormalShare() const;

    // Whether the plug-in has left the floating-point environment changed after any call made
    // through start() or run() (it was put back each time).
    bool changedFloatEnvironment() const { return changedEnvironment_; }

protected:
    Session(int32_t inputs, int32_t outputs, int32_t block);

    // The inputs of the next block, in inputPointers_; then on by a block.
    void nextInputs() {
        for (std::size_t c = 0; c < inputs_.size(); ++c) {
            inputPointers_[c] = inputs_[c].data() + cursor_;
        }
        cursor_ += block_;
        if (cursor_ >= inputFrames_) cursor_ = 0;
    }
    void settleEnvironment();

    int32_t block_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;

private:
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    int64_t inputFrames_ = 0;
    int64_t cursor_ = 0;
    bool changedEnvironment_ = false;
};

// A plug-in loaded and checked once, from which every case of a run starts its own session.
class SessionMaker {
public:
    virtual ~SessionMaker() = default;
    // A session for blocks of block frames, its controls set and switched on; null with one
    // line in error on failure.
    virtual std::unique_ptr<Session> start(int32_t block, std::string& error) const = 0;
};

}  // namespace tavrenix::bench
