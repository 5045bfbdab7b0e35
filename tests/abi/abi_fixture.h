// Drives the built plug-in library as a host does: loaded with the system's loader, instances made
// through its entry point, everything else through the AEffect record.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/vst_host.h"

#ifndef TAVRENIX_PLUGIN_PATH
#error "TAVRENIX_PLUGIN_PATH must name the built plug-in library"
#endif

using namespace tavrenix;

namespace abitest {

// The library under test: the build's own, or a copy of it that TAVRENIX_ABI_PLUGIN names, so
// that the Windows check can hold the DLL shipped in the zip to the same tests.
inline const char* pluginPath() {
    const char* other = std::getenv("TAVRENIX_ABI_PLUGIN");
    return other != nullptr && *other != '\0' ? other : TAVRENIX_PLUGIN_PATH;
}

inline std::shared_ptr<vsthost::PluginLibrary> pluginLibrary() {
    static std::shared_ptr<vsthost::PluginLibrary> library = [] {
        std::string error;
        auto lib = vsthost::PluginLibrary::open(pluginPath(), error);
        if (!lib) ADD_FAILURE() << error;
        return lib;
    }();
    return library;
}

inline std::unique_ptr<vsthost::PluginInstance> newInstance() {
    std::string error;
    auto library = pluginLibrary();
    if (!library) return nullptr;
    auto instance = vsthost::PluginInstance::create(library, error);
    if (!instance) ADD_FAILURE() << error;
    return instance;
}

// One mono input and a stereo output of the same length, as the plug-in takes them.
struct Buffers {
    explicit Buffers(std::size_t frames, float outputFill = 0.0f)
        : input(frames, 0.0f), left(frames, outputFill), right(frames, outputFill) {}
    std::vector<float> input, left, right;
    float* inputs[1] = {nullptr};
    float* outputs[2] = {nullptr, nullptr};

    float* const* ins() {
        inputs[0] = input.data();
        return inputs;
    }
    float* const* outs() {
        outputs[0] = left.data();
        outputs[1] = right.data();
        return outputs;
    }
};

enum class Path { Accumulating, Replacing };

inline const char* pathName(Path path) {
    return path == Path::Accumulating ? "accumulating" : "replacing";
}

// Runs one path over frames samples of the given buffers, wherever they lie (they may overlap).
inline void runOn(const vsthost::PluginInstance& fx, Path path, float* input, float* left,
                  float* right, int32_t frames) {
    float* in[] = {input};
    float* out[] = {left, right};
    if (path == Path::Accumulating) {
        fx.process(in, out, frames);
    } else {
        fx.processReplacing(in, out, frames);
    }
}

// Runs one path over frames samples of b, starting at sample offset.
inline void run(const vsthost::PluginInstance& fx, Path path, Buffers& b, std::size_t offset,
                int32_t frames) {
    runOn(fx, path, b.input.data() + offset, b.left.data() + offset, b.right.data() + offset,
          frames);
}

inline void runAll(const vsthost::PluginInstance& fx, Path path, Buffers& b) {
    run(fx, path, b, 0, static_cast<int32_t>(b.input.size()));
}

// Folds the bits of every sample it is given into one number, so that a long render can be pinned
// to the last bit by a constant.
class Fingerprint {
public:
    void add(const std::vector<float>& samples, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k) {
            uint32_t bits = 0;
            std::memcpy(&bits, &samples[k], sizeof bits);
            for (int byte = 0; byte < 4; ++byte) {
                hash = (hash ^ ((bits >> (8 * byte)) & 0xFFu)) * 0x100000001B3ull;
            }
        }
    }
    uint64_t value() const { return hash; }

private:
    uint64_t hash = 0xCBF29CE484222325ull;  // FNV-1a
};

// A fresh instance per test.
class Abi : public ::testing::Test {
protected:
    void SetUp() override {
        fx = newInstance();
        ASSERT_TRUE(fx);
    }
    std::unique_ptr<vsthost::PluginInstance> fx;
};

}  // namespace abitest
