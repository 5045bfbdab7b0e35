#include "bench/session.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace bench {

namespace {

constexpr float kNoiseAmplitude = 0.5f;
// Long enough that no plug-in sees a periodic input within its delay, short enough to stay in
// the cache, so that reading the input costs every plug-in the same.
constexpr int64_t kNoiseFrames = 65536;

// The rate and block size of the instance being set up. Sessions are started on one thread.
float gHostRate = 44100.0f;
int32_t gHostBlock = 512;

}  // namespace

bool floatEnvironmentIsDefault() {
#if defined(__x86_64__) || defined(__i386__)
    // The SSE control bits (flush-to-zero, rounding, exception masks, denormals-are-zero), not
    // the status flags that every inexact operation raises.
    constexpr unsigned kControlBits = 0xFFC0u;
    constexpr unsigned kDefaultControl = 0x1F80u;
    if ((_mm_getcsr() & kControlBits) != kDefaultControl) return false;
#endif
    return std::fegetround() == FE_TONEAREST;
}

void resetFloatEnvironment() { std::fesetenv(FE_DFL_ENV); }

const char* pathName(AudioPath path) {
    return path == AudioPath::Replacing ? "replacing" : "accumulating";
}

intptr_t sessionHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt) {
    switch (opcode) {
        case audioMasterGetSampleRate:
            return static_cast<intptr_t>(gHostRate);
        case audioMasterGetBlockSize:
            return gHostBlock;
        default:
            return vsthost::defaultHostCallback(effect, opcode, index, value, ptr, opt);
    }
}

std::unique_ptr<Session> Session::start(const std::shared_ptr<vsthost::PluginLibrary>& library,
                                        const std::vector<std::pair<int32_t, float>>& parameters,
                                        float rate, int32_t block, std::string& error) {
    gHostRate = rate;
    gHostBlock = block;
    resetFloatEnvironment();
    auto instance = vsthost::PluginInstance::create(library, error, sessionHostCallback);
    if (!instance) {
        resetFloatEnvironment();
        return nullptr;
    }
    instance->open();
    instance->setSampleRate(rate);
    instance->setBlockSize(block);
    for (const auto& [index, value] : parameters) {
        instance->setParameter(index, value);
    }
    instance->resume();
    std::unique_ptr<Session> session(new Session(std::move(instance), block));
    session->settleEnvironment();
    return session;
}

void Session::settleEnvironment() {
    if (!floatEnvironmentIsDefault()) {
        changedEnvironment_ = true;
        resetFloatEnvironment();
    }
}

Session::Session(std::unique_ptr<vsthost::PluginInstance> instance, int32_t block)
    : instance_(std::move(instance)),
      record_(instance_->effect()),
      replacing_(record_->processReplacing),
      accumulating_(record_->process),
      block_(block) {
    const auto ins = static_cast<std::size_t>(std::max(0, instance_->numInputs()));
    const auto outs = static_cast<std::size_t>(std::max(0, instance_->numOutputs()));
    inputs_.resize(ins);
    inputPointers_.resize(ins, nullptr);
    outputs_.assign(outs, std::vector<float>(static_cast<std::size_t>(block), 0.0f));
    for (auto& channel : outputs_) outputPointers_.push_back(channel.data());
    feedSilence(false);
}

Session::~Session() {
    instance_->suspend();
    instance_.reset();
    resetFloatEnvironment();
}

void Session::feedNoise(std::mt19937& random) {
    std::uniform_real_distribution<float> noise(-kNoiseAmplitude, kNoiseAmplitude);
    inputFrames_ = (kNoiseFrames + block_ - 1) / block_ * block_;
    for (auto& channel : inputs_) {
        channel.resize(static_cast<std::size_t>(inputFrames_));
        for (float& x : channel) x = noise(random);
    }
    cursor_ = 0;
}

void Session::feedSilence(bool impulse) {
    inputFrames_ = block_;
    for (auto& channel : inputs_) {
        channel.assign(static_cast<std::size_t>(block_), 0.0f);
        if (impulse) channel[0] = 1.0f;
    }
    cursor_ = 0;
}

void Session::clearOutputs() {
    for (auto& channel : outputs_) std::fill(channel.begin(), channel.end(), 0.0f);
}

void Session::run(AudioPath path, int64_t frames) {
    for (int64_t done = 0; done < frames; done += block_) runBlock(path);
    settleEnvironment();
}

double Session::subnormalShare() const {
    int64_t subnormal = 0;
    int64_t all = 0;
    for (const auto& channel : outputs_) {
        for (float y : channel) {
            subnormal += std::fpclassify(y) == FP_SUBNORMAL ? 1 : 0;
            ++all;
        }
    }
    return all == 0 ? 0.0 : static_cast<double>(subnormal) / static_cast<double>(all);
}

}  // namespace bench
