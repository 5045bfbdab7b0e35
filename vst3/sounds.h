// What an effect of the factory plays: the mono instance (one input, the panned mix over two
// outputs) or the stereo one (each side its own input and output, Spread in PAN's place). The
// effect (vst3/effect.h) does the rest alike for both: the host's calls, the changes at their
// samples, the bypass, the tempo.
#pragma once

#include <cstdint>

#include "core/stereo_sweep_delay.h"
#include "core/sweep_delay_core.h"

namespace tavrenix {
namespace vst3 {

class Sound {
public:
    virtual ~Sound() = default;
    // False when memory ran out: such a sound must never reach a host.
    virtual bool isComplete() const = 0;
    // A value by the table's index, normalised: at once, or without a click (on the audio thread,
    // between blocks). Index kPan is the class's own there: PAN, or Spread's step.
    virtual void set(int32_t index, float value) = 0;
    virtual void ramp(int32_t index, float value) = 0;
    // The sweep's course afresh, as a transport that starts rolling asks.
    virtual void restartSweep() = 0;
    // An empty line and every ramp ended, as switching on starts.
    virtual void suspend() = 0;
    // The samples the line rings for with its settings as they stand (kInfiniteTail from a
    // Feedback of 1). From either thread: the fields it reads are relaxed ones.
    virtual uint32_t tailSamples() const = 0;
    // `frames` samples over the outputs, or added to what they hold (the mono sound only: the
    // stereo one lays any buffers out itself). The mono sound reads `inLeft` alone.
    virtual void play(const float* inLeft, const float* inRight, bool added, float* left,
                      float* right, int32_t frames) = 0;
};

// The samples a line rings for (Sound::tailSamples).
uint32_t tailOf(const SweepDelayCore& line);

class MonoSound final : public Sound {
public:
    explicit MonoSound(double rate) : core(rate) {}
    bool isComplete() const override { return core.isComplete(); }
    void set(int32_t index, float value) override { core.setParameter(index, value); }
    void ramp(int32_t index, float value) override { core.rampParameter(index, value); }
    void restartSweep() override { core.restartSweep(); }
    void suspend() override { core.suspend(); }
    uint32_t tailSamples() const override { return tailOf(core); }
    void play(const float* in, const float*, bool added, float* left, float* right,
              int32_t frames) override {
        if (added) {
            core.addPannedMix(in, left, right, frames);
        } else {
            core.writePannedMix(in, left, right, frames);
        }
    }

private:
    SweepDelayCore core;
};

class StereoSound final : public Sound {
public:
    explicit StereoSound(double rate) : effect(rate) {}
    bool isComplete() const override { return effect.isComplete(); }
    void set(int32_t index, float value) override;
    void ramp(int32_t index, float value) override;
    void restartSweep() override { effect.restartSweep(); }
    void suspend() override { effect.suspend(); }
    uint32_t tailSamples() const override;
    void play(const float* inLeft, const float* inRight, bool, float* left, float* right,
              int32_t frames) override {
        effect.writeStereoMix(inLeft, inRight, left, right, frames);
    }

private:
    StereoSweepDelay effect;
};

}  // namespace vst3
}  // namespace tavrenix
