// Drives the built plug-in library as a host does: loaded with the system's loader, instances made
// through its entry point, everything else through the AEffect record.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/vst_host.h"

#ifndef TAVRENIX_PLUGIN_PATH
#error "TAVRENIX_PLUGIN_PATH must name the built plug-in library"
#endif

namespace abitest {

inline std::shared_ptr<vsthost::PluginLibrary> pluginLibrary() {
    static std::shared_ptr<vsthost::PluginLibrary> library = [] {
        std::string error;
        auto lib = vsthost::PluginLibrary::open(TAVRENIX_PLUGIN_PATH, error);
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
