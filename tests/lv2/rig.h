// The LV2 edition beside what it must play, fed the same controls and the same audio block by
// block. The VST build is driven as the edition drives the effect: every control whose bits
// changed since the last block goes through setParameter before the block, in index order, and
// the accumulating path plays onto zeroed outputs. That is what the edition plays where the
// controls stand still after the first block; a change after it ramps, so the core beside it is
// given the same changes through rampParameter (in the first block after switching on, at once).
// The LV2 side gets what a host hands a plug-in: output buffers holding whatever was there, and
// the input perhaps in one of them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <vector>

#include "abi/abi_fixture.h"
#include "core/sweep_delay_core.h"
#include "lv2/lilv_host.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace lv2test {

constexpr int32_t kControls = 7;
// The control ports' symbols by VST parameter index: a host finds the ports by these.
constexpr const char* kControlSymbols[kControls] = {
    "delay", "effect", "feedback", "sweep_time", "range", "sweep", "pan",
};
using Controls = std::array<float, kControls>;

// The longest block the tests run: four of the adapter's pieces.
constexpr std::size_t kMaxBlock = 4096;
// What a host's output buffers hold before a block: not silence, so that outputs the edition
// forgot to clear would show.
constexpr float kStale = 0.6875f;

inline uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// White noise from a fixed seed, and a unit impulse followed by silence.
inline std::vector<float> noise(std::size_t frames, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> amplitude(-1.0f, 1.0f);
    std::vector<float> samples(frames);
    for (float& s : samples) s = amplitude(random);
    return samples;
}
inline std::vector<float> impulse(std::size_t frames) {
    std::vector<float> samples(frames, 0.0f);
    samples[0] = 1.0f;
    return samples;
}

// What one side played, the whole render after another.
struct Render {
    std::vector<float> left, right;
};

// Equal to the bit, signs of zeros and NaN payloads included; otherwise where they first part.
inline ::testing::AssertionResult sameBits(const std::vector<float>& lv2,
                                           const std::vector<float>& vst) {
    if (lv2.size() != vst.size()) {
        return ::testing::AssertionFailure()
               << "LV2 gave " << lv2.size() << " samples, VST " << vst.size();
    }
    if (lv2.empty() || std::memcmp(lv2.data(), vst.data(), lv2.size() * sizeof(float)) == 0) {
        return ::testing::AssertionSuccess();
    }
    std::size_t k = 0;
    while (bitsOf(lv2[k]) == bitsOf(vst[k])) ++k;
    char text[96];
    std::snprintf(text, sizeof text, "LV2 %a, VST %a", static_cast<double>(lv2[k]),
                  static_cast<double>(vst[k]));
    return ::testing::AssertionFailure() << "first difference at sample " << k << ": " << text;
}

// The VST build through the project's host, with the bookkeeping of what it was last sent.
class Reference {
public:
    Reference() : fx(abitest::newInstance()) {
        if (!fx) return;
        fx->open();
        fx->setSampleRate(44100.0f);
        fx->setBlockSize(static_cast<int32_t>(kMaxBlock));
        fx->resume();
        // A fresh instance has been given program 0's values.
        for (int32_t i = 0; i < kControls; ++i) sent[i] = kParameters[i].programValue;
    }
    explicit operator bool() const { return static_cast<bool>(fx); }

    // The controls, in their units, as the normalised values of the parameter table: each that
    // differs from what was sent last is sent (a NaN is no value at all).
    void block(const Controls& controls, const float* input, std::size_t frames, Render& out) {
        for (int32_t i = 0; i < kControls; ++i) {
            const float normalised = normalisedFromUnits(i, controls[i]);
            if (std::isnan(normalised) || bitsOf(normalised) == bitsOf(sent[i])) continue;
            sent[i] = normalised;
            fx->setParameter(i, normalised);
        }
        std::vector<float> in(input, input + frames), left(frames, 0.0f), right(frames, 0.0f);
        float* ins[] = {in.data()};
        float* outs[] = {left.data(), right.data()};
        fx->process(ins, outs, static_cast<int32_t>(frames));
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    void restart() {
        fx->suspend();
        fx->resume();
    }

    std::unique_ptr<vsthost::PluginInstance> fx;

private:
    Controls sent{};
};

// The core as the edition drives it: the same bookkeeping as above, each change after the first
// block since switching on ramped.
class RampedReference {
public:
    RampedReference() {
        for (int32_t i = 0; i < kControls; ++i) sent[i] = kParameters[i].programValue;
    }

    void block(const Controls& controls, const float* input, std::size_t frames, Render& out) {
        for (int32_t i = 0; i < kControls; ++i) {
            const float normalised = normalisedFromUnits(i, controls[i]);
            if (std::isnan(normalised) || bitsOf(normalised) == bitsOf(sent[i])) continue;
            sent[i] = normalised;
            if (started) {
                core.rampParameter(i, normalised);
            } else {
                core.setParameter(i, normalised);
            }
        }
        started = true;
        std::vector<float> in(input, input + frames), left(frames, 0.0f), right(frames, 0.0f);
        core.addPannedMix(in.data(), left.data(), right.data(), static_cast<int32_t>(frames));
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
    }
    void restart() {
        core.suspend();
        started = false;
    }

    SweepDelayCore core;

private:
    Controls sent{};
    bool started = false;
};

// Where the host puts the input: its own buffer, or one of the outputs (processing in place).
enum class Aliasing { Separate, InputIsLeft, InputIsRight };

inline const char* aliasingName(Aliasing aliasing) {
    switch (aliasing) {
        case Aliasing::Separate:
            return "Separate";
        case Aliasing::InputIsLeft:
            return "InPlaceLeft";
        case Aliasing::InputIsRight:
            return "InPlaceRight";
    }
    return "?";
}
inline void PrintTo(Aliasing aliasing, std::ostream* out) { *out << aliasingName(aliasing); }

// Ports found by symbol, indexed as the VST parameters.
struct Ports {
    Ports() {
        const World& world = World::get();
        input = world.port("in");
        left = world.port("out_left");
        right = world.port("out_right");
        for (int32_t i = 0; i < kControls; ++i) controls[i] = world.port(kControlSymbols[i]);
    }
    bool found() const {
        return input >= 0 && left >= 0 && right >= 0 &&
               std::none_of(controls.begin(), controls.end(), [](int32_t p) { return p < 0; });
    }
    int32_t input, left, right;
    std::array<int32_t, kControls> controls;
};

// The controls a host starts with: each port's default from the metadata.
inline Controls defaults(const Ports& ports) {
    Controls values{};
    const LilvPlugin* plugin = World::get().plugin();
    if (plugin == nullptr) return values;
    std::vector<float> all(lilv_plugin_get_num_ports(plugin));
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, all.data());
    for (int32_t i = 0; i < kControls; ++i) values[i] = all[ports.controls[i]];
    return values;
}

// Both editions fed alike: a host with block-sized buffers, connected once, set to the defaults.
class Rig {
public:
    explicit Rig(Aliasing aliasing = Aliasing::Separate)
        : controls(defaults(ports)), in(kMaxBlock), left(kMaxBlock), right(kMaxBlock) {
        if (!plugin || !vst || !ports.found()) return;
        inPort = aliasing == Aliasing::Separate      ? in.data()
                 : aliasing == Aliasing::InputIsLeft ? left.data()
                                                     : right.data();
        plugin.connect(ports.input, inPort);
        plugin.connect(ports.left, left.data());
        plugin.connect(ports.right, right.data());
        for (int32_t i = 0; i < kControls; ++i) plugin.connect(ports.controls[i], &controls[i]);
        plugin.activate();
        vst.restart();
        ready = true;
    }
    ~Rig() {
        if (ready) plugin.deactivate();
    }

    // Plays input through both in blocks of at most block frames, appending what each gave.
    void play(const std::vector<float>& input, std::size_t block) {
        for (std::size_t done = 0; done < input.size();) {
            const std::size_t n = std::min({block, input.size() - done, kMaxBlock});
            std::fill_n(left.data(), n, kStale);
            std::fill_n(right.data(), n, kStale);
            std::copy_n(input.data() + done, n, inPort);
            plugin.run(static_cast<uint32_t>(n));
            lv2Out.left.insert(lv2Out.left.end(), left.begin(), left.begin() + n);
            lv2Out.right.insert(lv2Out.right.end(), right.begin(), right.begin() + n);
            vst.block(controls, input.data() + done, n, vstOut);
            ramped.block(controls, input.data() + done, n, rampedOut);
            done += n;
        }
    }

    // Switches both off and on again: LV2 deactivate and activate, VST effMainsChanged 0 and 1.
    void restart() {
        plugin.deactivate();
        plugin.activate();
        vst.restart();
        ramped.restart();
    }

    Ports ports;
    Instance plugin;
    Reference vst;
    RampedReference ramped;
    bool ready = false;
    // The control ports' memory, by VST parameter index: a host's automation writes here.
    Controls controls;
    // What the edition played; what the VST build and the ramping core played beside it.
    Render lv2Out, vstOut, rampedOut;
    // The host's buffers, one block long, connected to the audio ports.
    std::vector<float> in, left, right;

private:
    float* inPort = nullptr;
};

}  // namespace lv2test
