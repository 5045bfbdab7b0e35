// What the robustness tests share: the built plug-in loaded as a host loads it, instances made
// through its entry point, and a small deterministic signal source.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "abi/abi_fixture.h"
#include "host/vst_host.h"

using namespace tavrenix;

namespace robustness {

inline std::shared_ptr<vsthost::PluginLibrary> plugin() { return abitest::pluginLibrary(); }

// A new instance, opened and resumed as hosts do before the first block.
inline std::unique_ptr<vsthost::PluginInstance> openInstance() {
    std::string error;
    auto library = plugin();
    if (!library) return nullptr;
    auto fx = vsthost::PluginInstance::create(library, error);
    if (!fx) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    fx->open();
    fx->setSampleRate(44100.0f);
    fx->setBlockSize(512);
    fx->resume();
    return fx;
}

// How long the tests that run for a while run, in milliseconds: TAVRENIX_STRESS_MS, or the given
// default. (Under valgrind the same wall time covers far fewer calls, which is fine.)
inline std::chrono::milliseconds stressTime(int defaultMs) {
    int ms = defaultMs;
    if (const char* s = std::getenv("TAVRENIX_STRESS_MS")) ms = std::atoi(s);
    return std::chrono::milliseconds(ms > 0 ? ms : defaultMs);
}

// A small xorshift generator: white noise within -1..1 and random choices, reproducible.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed | 1) {}
    uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }
    float unit() { return static_cast<float>(static_cast<double>(next() >> 40) / 16777216.0); }
    float sample() { return 2.0f * unit() - 1.0f; }
    int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

}  // namespace robustness
