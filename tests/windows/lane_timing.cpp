// Times the plug-in's two audio calls as a host makes them: one instance at Feedback 0.99 and
// program 0 otherwise (the Sin sweep), white noise in blocks of 512, every output counted. Prints
// the median over the repetitions of the nanoseconds per sample of each path, one line each, for
// scripts/bench-windows.sh, which runs it under Wine with each form of the lanes forced in turn.
// A measurement, not a test: it checks nothing.
//
//   windows_lane_timing [plugin] [repetitions]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/vst_host.h"

using namespace tavrenix;

namespace {

constexpr int32_t kBlock = 512;
constexpr int32_t kBlocks = 10000;  // about 116 s of audio per repetition

// A small generator of its own, so that both platforms time the same input.
float noiseSample(uint32_t& state) {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

double nanosecondsPerSample(const vsthost::PluginInstance& plugin, bool accumulating) {
    std::vector<float> input(kBlock), left(kBlock), right(kBlock);
    uint32_t state = 12345;
    for (float& x : input) x = noiseSample(state);
    float* inputs[] = {input.data()};
    float* outputs[] = {left.data(), right.data()};
    const auto start = std::chrono::steady_clock::now();
    for (int32_t block = 0; block < kBlocks; ++block) {
        if (accumulating) {
            // What a host hands the accumulating call: outputs it cleared.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            plugin.process(inputs, outputs, kBlock);
        } else {
            plugin.processReplacing(inputs, outputs, kBlock);
        }
    }
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return took.count() / (static_cast<double>(kBlocks) * kBlock);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const std::string path = argc > 1 ? argv[1] : TAVRENIX_PLUGIN_PATH;
    const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    std::string error;
    const auto library = vsthost::PluginLibrary::open(path, error);
    if (!library) {
        std::fprintf(stderr, "windows_lane_timing: %s\n", error.c_str());
        return 1;
    }
    auto plugin = vsthost::PluginInstance::create(library, error);
    if (!plugin) {
        std::fprintf(stderr, "windows_lane_timing: %s\n", error.c_str());
        return 1;
    }
    plugin->open();
    plugin->setSampleRate(44100.0f);
    plugin->setBlockSize(kBlock);
    plugin->setParameter(2, 0.99f);
    plugin->resume();
    for (const bool accumulating : {true, false}) {
        std::vector<double> times;
        for (int i = 0; i < repetitions; ++i)
            times.push_back(nanosecondsPerSample(*plugin, accumulating));
        std::printf("%s %.3f\n", accumulating ? "accumulating" : "replacing", median(times));
    }
    return 0;
}
