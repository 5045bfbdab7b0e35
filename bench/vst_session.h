// A VST 1.x/2.x effect as tavrenix-bench drives it: the instance opened through the project's
// VST host, and each block handed straight to the record's own process entry, so that the host
// costs a timed block nothing but the call itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/report.h"
#include "bench/session.h"
#include "host/vst_host.h"

using namespace tavrenix;

namespace tavrenix::bench {

// The host callback the sessions use: the version, and the rate and block size of the instance
// being set up (plug-ins may ask while they are being created, before the dispatcher can tell
// them).
intptr_t sessionHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

class VstSession final : public Session {
public:
    // An instance opened, told the rate and block size, given the parameter values and switched
    // on (effMainsChanged 1), as some plug-ins need before their first block. Null on failure,
    // with the reason in error. Switched off again before it is closed.
    static std::unique_ptr<VstSession> start(
        const std::shared_ptr<vsthost::PluginLibrary>& library,
        const std::vector<std::pair<int32_t, float>>& parameters, float rate, int32_t block,
        std::string& error);
    ~VstSession() override;

    const vsthost::PluginInstance& instance() const { return *instance_; }

    void run(AudioPath path, int64_t frames) override;
    // One block through the path (replacing or accumulating): the unit the benchmarks time.
    void runBlock(AudioPath path) {
        nextInputs();
        (path == AudioPath::Replacing ? replacing_ : accumulating_)(record_, inputPointers_.data(),
                                                                    outputPointers_.data(), block_);
    }

private:
    VstSession(std::unique_ptr<vsthost::PluginInstance> instance, int32_t block);

    std::unique_ptr<vsthost::PluginInstance> instance_;
    AEffect* record_;
    AEffectProcessProc replacing_;
    AEffectProcessProc accumulating_;
};

// Loads the library the choice names, checks that it can be measured (channels, parameters,
// process entries) and fills in what the report says of it. Null on failure, with one line in
// failure (a parameter the effect does not have is the command line's fault).
std::unique_ptr<SessionMaker> openVstPlugin(const PluginChoice& choice, const Settings& settings,
                                            PluginReport& report, Failure& failure);

// What a VST effect says about itself: channels, paths, programs and each parameter with its
// current display, for choosing the parameter set of a run.
bool describeVst(const std::string& path, std::string& text, std::string& error);

}  // namespace tavrenix::bench
