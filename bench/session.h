// One plug-in instance driven as a careful host drives it, with its own input and output
// channels: shared by tavrenix-bench and the Google Benchmark suite.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/vst_host.h"

namespace bench {

enum class AudioPath { Replacing, Accumulating };

const char* pathName(AudioPath path);

// The floating-point environment a host gives a plug-in: round to nearest, subnormals kept (no
// flush-to-zero, no denormals-are-zero). Some plug-ins switch it when their library is loaded or
// inside their calls and leave it switched; every plug-in measured after them would then run in
// an environment it never asked for, its subnormal arithmetic free and its output bits changed.
// The tool puts the default back after loading a library and around everything a session does.
bool floatEnvironmentIsDefault();
void resetFloatEnvironment();

// The host callback the sessions use: the version, and the rate and block size of the instance
// being set up (plug-ins may ask while they are being created, before the dispatcher can tell
// them).
intptr_t sessionHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

class Session {
public:
    // An instance opened, told the rate and block size, given the parameter values and switched
    // on (effMainsChanged 1), as some plug-ins need before their first block. Null on failure,
    // with the reason in error. Switched off again before it is closed.
    static std::unique_ptr<Session> start(const std::shared_ptr<vsthost::PluginLibrary>& library,
                                          const std::vector<std::pair<int32_t, float>>& parameters,
                                          float rate, int32_t block, std::string& error);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const vsthost::PluginInstance& instance() const { return *instance_; }
    int32_t block() const { return block_; }

    // Gives every input channel its own white noise within +-0.5, read on block after block from
    // a ring of about 65536 frames (whole blocks).
    void feedNoise(std::mt19937& random);
    // Silence on every input, with a unit impulse on each at the next frame if impulse is set.
    void feedSilence(bool impulse);
    void clearOutputs();

    // Processes whole blocks through the path until at least frames frames are done.
    void run(AudioPath path, int64_t frames);
    // One block through the path: the unit the benchmarks time.
    void runBlock(AudioPath path) {
        for (std::size_t c = 0; c < inputs_.size(); ++c) {
            inputPointers_[c] = inputs_[c].data() + cursor_;
        }
        (path == AudioPath::Replacing ? replacing_ : accumulating_)(record_, inputPointers_.data(),
                                                                    outputPointers_.data(), block_);
        cursor_ += block_;
        if (cursor_ >= inputFrames_) cursor_ = 0;
    }

    // Share of subnormal floats among the outputs as they now stand.
    double subnormalShare() const;

    // Whether the plug-in has left the floating-point environment changed after any call made
    // through start() or run() (it was put back each time).
    bool changedFloatEnvironment() const { return changedEnvironment_; }

private:
    Session(std::unique_ptr<vsthost::PluginInstance> instance, int32_t block);

    std::unique_ptr<vsthost::PluginInstance> instance_;
    AEffect* record_;
    AEffectProcessProc replacing_;
    AEffectProcessProc accumulating_;
    int32_t block_;
    std::vector<std::vector<float>> inputs_;
    std::vector<std::vector<float>> outputs_;
    std::vector<float*> inputPointers_;
    std::vector<float*> outputPointers_;
    int64_t inputFrames_ = 0;
    int64_t cursor_ = 0;
    bool changedEnvironment_ = false;

    void settleEnvironment();
};

}  // namespace bench
