// What both LV2 plug-ins of the bundle do alike, over the instance each plays (a Sound, in
// lv2/sounds.h: the mono effect or the stereo one, with its audio ports and any control of its
// own). Each control, in its unit, goes to the effect as the normalised value it stands for when
// it has changed, before the block. A host moves controls between blocks, so a change after the
// first block ramps (rampParameter): the gains glide and the delay cross-fades, instead of
// stepping in one sample. With Sync on, the SweepTime sent is the one the host's tempo gives
// (params/sync.h), read with the transport from the atom input (lv2/time_events.h) at its frame
// within the block, where the run is split.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "dsp/delay_line.h"
#include "dsp/floating_point.h"
#include "dsp/hints.h"
#include "lv2/time_events.h"
#include "params/parameters.h"
#include "params/sync.h"

namespace tavrenix {

// A control port's value. The host may write it from another thread while a block runs; a
// relaxed atomic load reads it whole, as the VST build's parameter fields are read.
inline float controlValue(const float* port) {
    float value;
    __atomic_load(port, &value, __ATOMIC_RELAXED);
    return value;
}

// A Sound gives: its port layout (kFirstControl, the parameters' controls from there in index
// order, kSync, kEvents), `effect` (setParameter, rampParameter, restartSweep, suspend),
// isComplete(), connect() for the ports that are its own (true when it took one), take() for its
// own controls and play() for frames of the block.
template <typename Sound>
class Lv2Adapter {
public:
    Lv2Adapter(double sampleRate, const TimeUrids& timeUrids)
        : sound(sampleRate), urids(timeUrids) {
        // What the instance starts with: program 0, whose values the controls' defaults give. A
        // host whose controls hold the defaults changes nothing (a Delay sent again would restart
        // the sweep).
        for (int32_t i = 0; i < kNumParams; ++i) {
            seen[i] = bitsOf(kParameters[i].units.defaultValue);
            sent[i] = bitsOf(kParameters[i].programValue);
            asked[i] = kParameters[i].programValue;
            unconnected[i] = kParameters[i].units.defaultValue;
            controls[i] = &unconnected[i];
        }
    }

    bool isComplete() const { return sound.isComplete(); }

    void connect(uint32_t port, void* data) {
        if (sound.connect(port, data)) return;
        if (port >= Sound::kFirstControl && port < Sound::kSync) {
            const uint32_t i = port - Sound::kFirstControl;
            controls[i] = controlOrStandIn(data, unconnected[i], seen[i]);
        } else if (port == Sound::kSync) {
            syncControl = controlOrStandIn(data, unconnectedSync, syncSeen);
        } else if (port == Sound::kEvents) {
            events = static_cast<const LV2_Atom_Sequence*>(data);
        }
    }

    // Switching on starts from an empty line, as the VST build's switch-off leaves it, and from
    // the controls as they stand then: there is nothing to ramp from. The transport is taken as
    // stopped until a position says otherwise; the tempo stays the host's.
    void activate() {
        sound.effect.suspend();
        started = false;
        sync.rolling = false;
    }

    void run(uint32_t frames) {
        takeControls();
        started = true;
        if (PositionReader::mayHoldEvents(events, urids)) {
            runAtPositions(frames);
        } else {
            // Most blocks bring no position at all: the reader is not even set up.
            sound.play(0, frames);
        }
    }

private:
    // The block split where the host's positions come.
    TAVRENIX_NOINLINE void runAtPositions(uint32_t frames) {
        PositionReader positions(events, urids, frames);
        uint32_t done = 0;
        for (TimeChange change; positions.next(change);) {
            sound.play(done, change.frame);
            done = change.frame;
            follow(change);
        }
        sound.play(done, frames);
    }

    // Every control whose bits differ from what it held at the last block, in its unit, becomes
    // the normalised value it asks for (a NaN has no place in any range: it asks nothing, as
    // setParameter ignores it in the VST build); then each parameter whose value differs from the
    // one sent last (two values the range holds to one end are one value) is sent, in index order.
    // A block whose controls all hold their bits sends nothing: what each asks for, and the Sync
    // mark, are as they were, and a tempo that changed was sent as it came.
    //
    // Nearly every block finds every control as it was, so a first pass only asks whether any bit
    // of any control differs, with no branch per control; the pass that maps them runs only when
    // one does. A control the host left unconnected reads a stand-in that holds the bits it had.
    void takeControls() {
        const uint32_t differ = (bitsOf(controlValue(syncControl)) ^ syncSeen) |
                                differingBits(std::make_integer_sequence<int32_t, kNumParams>{});
        if (differ != 0) takeChangedControls();
        sound.take(started);
    }

    // The bits in which the controls differ from what they held, all of them at once: written
    // out control by control, with no loop around them.
    template <int32_t... i>
    uint32_t differingBits(std::integer_sequence<int32_t, i...>) const {
        return ((bitsOf(controlValue(controls[i])) ^ seen[i]) | ...);
    }

    TAVRENIX_NOINLINE void takeChangedControls() {
        bool moved = false;
        for (int32_t i = 0; i < kNumParams; ++i) {
            const float value = controlValue(controls[i]);
            if (bitsOf(value) == seen[i]) continue;
            moved = true;
            seen[i] = bitsOf(value);
            const float normalised = normalisedFromUnits(i, value);
            if (!std::isnan(normalised)) asked[i] = normalised;
        }
        const float value = controlValue(syncControl);
        if (bitsOf(value) != syncSeen) {
            moved = true;
            syncSeen = bitsOf(value);
            const int32_t mark = syncMarkFor(value);
            if (mark >= 0) sync.mark = mark;
        }
        if (moved) {
            for (int32_t i = 0; i < kNumParams; ++i) {
                send(i, i == kSweepTime ? sync.sweepTime(asked[i]) : asked[i]);
            }
        }
    }

    // The port a control reads: the host's, or where the host connects none, the stand-in, set
    // to the bits the control had last, so that it reads as unchanged until connected again.
    static const float* controlOrStandIn(void* data, float& standIn, uint32_t bits) {
        if (data != nullptr) return static_cast<const float*>(data);
        std::memcpy(&standIn, &bits, sizeof standIn);
        return &standIn;
    }

    // A value for the effect, where it differs from the one sent last: at once in the first block
    // since switching on, ramped after.
    void send(int32_t index, float normalised) {
        if (std::isnan(normalised) || bitsOf(normalised) == sent[index]) return;
        sent[index] = bitsOf(normalised);
        if (started) {
            sound.effect.rampParameter(index, normalised);
        } else {
            sound.effect.setParameter(index, normalised);
        }
    }

    // A time:Position: a tempo the host can give is followed (while Sync is on, a new SweepTime
    // the sweep takes up at its next turn); a transport that starts rolling starts a synced
    // sweep's course afresh.
    void follow(const TimeChange& change) {
        if (change.hasTempo && sync.takeTempo(change.beatsPerMinute)) {
            send(kSweepTime, sync.sweepTime(asked[kSweepTime]));
        }
        if (change.hasSpeed && !std::isnan(change.speed) &&
            sync.takeTransport(change.speed != 0.0)) {
            sound.effect.restartSweep();
        }
    }

    Sound sound;
    const TimeUrids urids;
    // By parameter index; a Sound's own controls, and those unconnected, read their stand-ins.
    const float* controls[kNumParams] = {};
    float unconnected[kNumParams] = {};
    float unconnectedSync = 0.0f;
    const float* syncControl = &unconnectedSync;
    const LV2_Atom_Sequence* events = nullptr;
    uint32_t seen[kNumParams] = {};  // each control's bits at the last block
    uint32_t syncSeen = 0;  // Sync's bits at the last block: 0.0f, Off, as a new instance has it
    float asked[kNumParams] = {};    // the normalised value each control asks for
    uint32_t sent[kNumParams] = {};  // the normalised value last given to the effect
    TempoSync sync;                  // the Sync control's mark, the host's tempo and transport
    bool started = false;            // a block has run since the instance was switched on
};

// The descriptor's functions over one Sound. Every call that does arithmetic runs in the modes
// the effect is designed for, whatever the host's are, and hands the host's back.
template <typename Sound>
struct Lv2Entry {
    using Plugin = Lv2Adapter<Sound>;

    static Plugin* of(LV2_Handle handle) { return static_cast<Plugin*>(handle); }

    // The delays and the sweep keep their lengths in milliseconds and seconds at the host's rate,
    // as at 44.1 kHz; a rate outside what the effect keeps its timing at (NaN, zero and negative
    // ones among them) has no instance. A host without urid:map (or without any feature) gets one
    // too, which then follows no tempo but the default.
    static LV2_Handle instantiate(const LV2_Descriptor*, double sampleRate, const char*,
                                  const LV2_Feature* const* features) {
        if (!Sound::playsAt(sampleRate)) return nullptr;
        const DesignedFloatingPoint modes;  // program 0's settings are worked out here
        const TimeUrids urids = mapTimeUrids(features);
        auto* plugin = new (std::nothrow) Plugin(sampleRate, urids);
        if (plugin != nullptr && !plugin->isComplete()) {
            delete plugin;
            plugin = nullptr;
        }
        return plugin;
    }
    static void connectPort(LV2_Handle handle, uint32_t port, void* data) {
        of(handle)->connect(port, data);
    }
    static void activate(LV2_Handle handle) {
        const DesignedFloatingPoint modes;
        of(handle)->activate();
    }
    static void run(LV2_Handle handle, uint32_t frames) {
        const DesignedFloatingPoint modes;
        of(handle)->run(frames);
    }
    static void deactivate(LV2_Handle) {}
    static void cleanup(LV2_Handle handle) { delete of(handle); }
    static const void* extensionData(const char*) { return nullptr; }

    static constexpr LV2_Descriptor descriptor(const char* uri) {
        return {uri, instantiate, connectPort, activate, run, deactivate, cleanup, extensionData};
    }
};

}  // namespace tavrenix
