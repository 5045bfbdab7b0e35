// The LV2 edition: the same effect (core/sweep_delay_core.h) as the VST build, behind LV2's
// descriptor. Each control, in its unit, goes to the effect as the normalised value it stands for
// when it has changed, before the block; run() plays the accumulating path's mix over the
// outputs, so that the pan and the interpolated sweep do what the controls say. A host moves
// controls between blocks, so a change after the first block ramps (rampParameter): the gains
// glide and the delay cross-fades, instead of stepping in one sample. With Sync on, the SweepTime
// sent is the one the host's tempo gives (params/sync.h), read with the transport from the atom
// input (lv2/time_events.h) at its frame within the block, where the run is split.
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "core/host_buffers.h"
#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/floating_point.h"
#include "lv2/ports.h"
#include "lv2/time_events.h"
#include "params/parameters.h"
#include "params/sync.h"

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
    Lv2Tavrenix(double sampleRate, const TimeUrids& timeUrids)
        : effect(sampleRate), scratch(new (std::nothrow) float[kScratchFrames]), urids(timeUrids) {
        // What the instance starts with: program 0, whose values the controls' defaults give. A
        // host whose controls hold the defaults changes nothing (a Delay sent again would restart
        // the sweep).
        for (int32_t i = 0; i < kNumParams; ++i) {
            seen[i] = bitsOf(kParameters[i].units.defaultValue);
            sent[i] = bitsOf(kParameters[i].programValue);
            asked[i] = kParameters[i].programValue;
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
        } else if (port >= lv2port::kFirstControl && port < lv2port::kSync) {
            controls[port - lv2port::kFirstControl] = samples;
        } else if (port == lv2port::kSync) {
            syncControl = samples;
        } else if (port == lv2port::kEvents) {
            events = static_cast<const LV2_Atom_Sequence*>(data);
        }
    }

    // Switching on starts from an empty line, as the VST build's switch-off leaves it, and from
    // the controls as they stand then: there is nothing to ramp from. The transport is taken as
    // stopped until a position says otherwise; the tempo stays the host's.
    void activate() {
        effect.suspend();
        started = false;
        rolling = false;
    }

    void run(uint32_t frames) {
        takeControls();
        started = true;
        PositionReader positions(events, urids, frames);
        uint32_t done = 0;
        for (TimeChange change; positions.next(change);) {
            play(done, change.frame);
            done = change.frame;
            follow(change);
        }
        play(done, frames);
    }

private:
    // Frames from `from` to `to` of the block.
    void play(uint32_t from, uint32_t to) {
        if (input == nullptr || left == nullptr || right == nullptr) return;
        for (uint32_t done = from; done < to;) {
            const uint32_t n = std::min(to - done, kLongestCall);
            playOverHostBuffers(effect, input + done, left + done, right + done,
                                static_cast<int32_t>(n), scratch,
                                static_cast<int32_t>(kScratchFrames));
            done += n;
        }
    }

    // Every control whose bits differ from what it held at the last block, in its unit, becomes
    // the normalised value it asks for (a NaN has no place in any range: it asks nothing, as
    // setParameter ignores it in the VST build); then each parameter whose value differs from the
    // one sent last (two values the range holds to one end are one value) is sent, in index order.
    void takeControls() {
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (controls[i] == nullptr) continue;
            const float value = controlValue(controls[i]);
            if (bitsOf(value) == seen[i]) continue;
            seen[i] = bitsOf(value);
            const float normalised = normalisedFromUnits(i, value);
            if (!std::isnan(normalised)) asked[i] = normalised;
        }
        if (syncControl != nullptr) {
            const int32_t mark = syncMarkFor(controlValue(syncControl));
            if (mark >= 0) syncMark = mark;
        }
        for (int32_t i = 0; i < kNumParams; ++i) send(i, i == kSweepTime ? sweepTime() : asked[i]);
    }

    // The SweepTime the sweep runs at: the tempo's while Sync is on, else the control's.
    float sweepTime() const {
        return syncMark == kSyncOff ? asked[kSweepTime] : syncedSweepTime(syncMark, tempo);
    }

    // A value for the effect, where it differs from the one sent last: at once in the first block
    // since switching on, ramped after.
    void send(int32_t index, float normalised) {
        if (std::isnan(normalised) || bitsOf(normalised) == sent[index]) return;
        sent[index] = bitsOf(normalised);
        if (started) {
            effect.rampParameter(index, normalised);
        } else {
            effect.setParameter(index, normalised);
        }
    }

    // A time:Position: a tempo the host can give is followed (while Sync is on, a new SweepTime
    // the sweep takes up at its next turn); a transport that starts rolling starts a synced
    // sweep's course afresh.
    void follow(const TimeChange& change) {
        if (change.hasTempo && usableTempo(change.beatsPerMinute)) {
            tempo = change.beatsPerMinute;
            send(kSweepTime, sweepTime());
        }
        if (change.hasSpeed && !std::isnan(change.speed)) {
            const bool nowRolling = change.speed != 0.0;
            if (nowRolling && !rolling && syncMark != kSyncOff) effect.restartSweep();
            rolling = nowRolling;
        }
    }

    SweepDelayCore effect;
    float* scratch;
    const TimeUrids urids;
    const float* input = nullptr;
    float* left = nullptr;
    float* right = nullptr;
    const float* controls[kNumParams] = {};
    const float* syncControl = nullptr;
    const LV2_Atom_Sequence* events = nullptr;
    uint32_t seen[kNumParams] = {};  // each control's bits at the last block
    float asked[kNumParams] = {};    // the normalised value each control asks for
    uint32_t sent[kNumParams] = {};  // the normalised value last given to the effect
    int32_t syncMark = kSyncOff;
    double tempo = kDefaultTempo;  // the host's, in beats per minute, until it gives one
    bool rolling = false;          // the host's transport, as its last position had it
    bool started = false;          // a block has run since the instance was switched on
};

Lv2Tavrenix* instanceOf(LV2_Handle handle) { return static_cast<Lv2Tavrenix*>(handle); }

// The delays and the sweep keep their lengths in milliseconds and seconds at the host's rate, as
// at 44.1 kHz, where the edition plays what the VST build plays; a rate outside what the effect
// keeps its timing at (NaN, zero and negative ones among them) has no instance. A host without
// urid:map (or without any feature) gets one too, which then follows no tempo but the default.
LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                       const LV2_Feature* const* features) {
    if (!SweepDelayCore::playsAt(sampleRate)) return nullptr;
    const DesignedFloatingPoint modes;  // program 0's settings are worked out here
    const TimeUrids urids = mapTimeUrids(features);
    auto* plugin = new (std::nothrow) Lv2Tavrenix(sampleRate, urids);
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
