// What the floor tests share: a plug-in or floor module driven through its binary interface as a
// host drives it, the signals, and the comparison of outputs bit for bit.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/session.h"
#include "host/vst_host.h"

using namespace tavrenix;

namespace tavrenix::floortest {

struct Outputs {
    std::vector<float> left;
    std::vector<float> right;
};

// White noise within +-1.
inline std::vector<float> noise(uint32_t seed, int32_t frames) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> samples(static_cast<std::size_t>(frames));
    for (float& x : samples) x = value(random);
    return samples;
}

// The input through process in blocks; in place, the input is the left output.
template <typename Process>
void inBlocks(int32_t block, bool inPlace, const std::vector<float>& input, Outputs& run,
              Process process) {
    const auto total = static_cast<int32_t>(input.size());
    for (int32_t at = 0; at < total; at += block) {
        const int32_t frames = std::min(block, total - at);
        const float* in = inPlace ? run.left.data() + at : input.data() + at;
        process(in, run.left.data() + at, run.right.data() + at, frames);
    }
}

using Values = std::vector<std::pair<int32_t, float>>;

// A fresh instance of the effect at library, through its binary interface: its values set in
// their order (after program 0, for the plug-in), then the input through one path in blocks.
inline Outputs throughEffect(const char* library, bench::AudioPath path, int32_t block,
                             bool inPlace, const Values& values, const std::vector<float>& input,
                             Outputs run) {
    std::string error;
    auto loaded = vsthost::PluginLibrary::open(library, error);
    EXPECT_TRUE(loaded) << error;
    auto fx = vsthost::PluginInstance::create(loaded, error);
    EXPECT_TRUE(fx) << error;
    fx->open();
    fx->setSampleRate(44100.0f);
    fx->setBlockSize(block);
    for (const auto& [index, value] : values) fx->setParameter(index, value);
    fx->resume();
    inBlocks(block, inPlace, input, run,
             [&](const float* in, float* left, float* right, int32_t frames) {
                 float* ins[] = {const_cast<float*>(in)};
                 float* outs[] = {left, right};
                 if (path == bench::AudioPath::Replacing) {
                     fx->processReplacing(ins, outs, frames);
                 } else {
                     fx->process(ins, outs, frames);
                 }
             });
    return run;
}

// The first frame at which two channels differ in any bit, or -1.
inline int32_t firstDifference(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0) return static_cast<int32_t>(k);
    }
    return -1;
}

}  // namespace tavrenix::floortest
