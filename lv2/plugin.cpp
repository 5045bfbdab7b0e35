// The LV2 edition: the same effect (core/sweep_delay_core.h) as the VST build, behind LV2's
// descriptor. Each control, in its unit, goes to the effect as the normalised value it stands for
// when it has changed, before the block; run() plays the accumulating path's mix over the
// outputs, so that the pan and the interpolated sweep do what the controls say. A host moves
// controls between blocks, so a change after the first block ramps (rampParameter): the gains
// glide and the delay cross-fades, instead of stepping in one sample.
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/host_buffers.h"
#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/floating_point.h"
#include "lv2/ports.h"
#include "params/parameters.h"

namespace tavrenix {
namespace {

// Where a host's buffers overlap in any other way than one input on one output, the input is
// copied here before the outputs are zeroed. Blocks longer than this run in pieces of it.
constexpr uint32_t kScratchFrames = 1024;

// The frames one call of the effect takes at most: its count is a signed 32-bit number.
constexpr uint32_t kLongestCall = 1u << 30;

// A control port's value. The host may write it from another thread while a block runs; a
// relaxed atomic load reads it whole, as the VST build's parameter fields are read.
float controlValue(const float* port) {
    float value;
    __atomic_load(port, &value, __ATOMIC_RELAXED);
    return value;
}

class Lv2Tavrenix {
public:
    explicit Lv2Tavrenix(double sampleRate)
        : effect(sampleRate), scratch(new (std::nothrow) float[kScratchFrames]) {
        // What the instance starts with: program 0, whose values the controls' defaults give. A
        // host whose controls hold the defaults changes nothing (a Delay sent again would restart
        // the sweep).
        for (int32_t i = 0; i < kNumParams; ++i) {
            seen[i] = bitsOf(kParameters[i].units.defaultValue);
            sent[i] = bitsOf(kParameters[i].programValue);
        }
    }
    ~Lv2Tavrenix() { delete[] scratch; }
    Lv2Tavrenix(const Lv2Tavrenix&) = delete;
    Lv2Tavrenix& operator=(const Lv2Tavrenix&) = delete;

    bool isComplete() const { return scratch != nullptr && effect.isComplete(); }

    void connect(uint32_t port, void* data) {
        auto* samples = static_cast<float*>(data);
        if (port == lv2port::kInput) {
            input = samples;
        } else if (port == lv2port::kLeft) {
            left = samples;
        } else if (port == lv2port::kRight) {
            right = samples;
        } else if (port >= lv2port::kFirstControl && port < lv2port::kCount) {
            controls[port - lv2port::kFirstControl] = samples;
        }
    }

    // Switching on starts from an empty line, as the VST build's switch-off leaves it, and from
    // the controls as they stand then: there is nothing to ramp from.
    void activate() {
        effect.suspend();
        started = false;
    }

    void run(uint32_t frames) {
        takeControls();
        started = true;
        if (input == nullptr || left == nullptr || right == nullptr) return;
        for (uint32_t done = 0; done < frames;) {
            const uint32_t n = std::min(frames - done, kLongestCall);
            playOverHostBuffers(effect, input + done, left + done, right + done,
                                static_cast<int32_t>(n), scratch,
                                static_cast<int32_t>(kScratchFrames));
            done += n;
        }
    }

private:
    // Every control whose bits differ from what it held at the last block, in index order, in its
    // unit: its normalised value goes to the effect where it differs from the one sent last (two
    // values the range holds to one end are one value), at once in the first block, ramped after. A
    // NaN has no place in any range: it changes nothing, as setParameter ignores it in the VST
    // build.
    void takeControls() {
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (controls[i] == nullptr) continue;
            const float value = controlValue(controls[i]);
            if (bitsOf(value) == seen[i]) continue;
            seen[i] = bitsOf(value);
            const float normalised = normalisedFromUnits(i, value);
            if (std::isnan(normalised) || bitsOf(normalised) == sent[i]) continue;
            sent[i] = bitsOf(normalised);
            if (started) {
                effect.rampParameter(i, normalised);
            } else {
                effect.setParameter(i, normalised);
            }
        }
    }

    SweepDelayCore effect;
    float* scratch;
    const float* input = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    const float* controls[kNumParams] = {};
    uint32_t seen[kNumParams] = {};  // each control's bits at the last block
    uint32_t sent[kNumParams] = {};  // the normalised value last given to the effect
    bool started = false;            // a block has run since the instance was switched on
};

Lv2Tavrenix* instanceOf(LV2_Handle handle) { return static_cast<Lv2Tavrenix*>(handle); }

// The delays and the sweep keep their lengths in milliseconds and seconds at the host's rate, as
// at 44.1 kHz, where the edition plays what the VST build plays; a rate outside what the effect
// keeps its timing at (NaN, zero and negative ones among them) has no instance.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const*) {
    if (!SweepDelayCore::playsAt(sampleRate)) return nullptr;
    const DesignedFloatingPoint modes;  // program 0's settings are worked out here
    auto* plugin = new (std::nothrow) Lv2Tavrenix(sampleRate);
    if (plugin != nullptr && !plugin->isComplete()) {
        delete plugin;
        plugin = nullptr;
    }
    return plugin;
}

void connectPort(LV2_Handle handle, uint32_t port, void* data) {
    instanceOf(handle)->connect(port, data);
}

void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }

void run(LV2_Handle handle, uint32_t frames) {
    const DesignedFloatingPoint modes;
    instanceOf(handle)->run(frames);
}

void deactivate(LV2_Handle) {}

void cleanup(LV2_Handle handle) { delete instanceOf(handle); }

const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {
    lv2port::kUri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData,
};

}  // namespace
}  // namespace tavrenix

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
    return index == 0 ? &tavrenix::kDescriptor : nullptr;
}
