// Control changes without clicks: what the accumulating path needs, beside its fields, to move a
// gain along a short ramp and to cross-fade from one delay tap to another. The LV2 edition asks for
// them (SweepDelayCore::rampParameter); the VST edition never does, and its paths never see a ramp.
#pragma once

#include <cstdint>

namespace tavrenix {

// How long a ramp lasts, the same at every sample rate. Ten milliseconds spread a full-scale jump
// of a gain over 441 samples at 44.1 kHz, below where a step is heard as a click, and keep a
// control as prompt as an automation lane expects; a host changing controls every block of 512
// samples or more at 44.1 or 48 kHz sees each cross-fade end before the next change comes.
constexpr double kRampSeconds = 0.010;

// The samples a ramp lasts at a sample rate: at least one.
inline int32_t rampSamplesAt(double sampleRate) {
    const double samples = sampleRate * kRampSeconds + 0.5;
    return samples < 1.0 ? 1 : static_cast<int32_t>(samples);
}

// One gain on its way to `to`, the value the steady path runs with. At a share r still ahead it
// is to - delta * r: exactly `to` at the end, and where no ramp runs (delta 0).
struct GainRamp {
    double to = 0.0;
    double delta = 0.0;  // `to` less where the ramp started

    double at(double remaining) const { return to - delta * remaining; }
    void startFrom(double from, double target) {
        to = target;
        delta = target - from;
    }
};

// What the ramps hold between samples and blocks; the audio thread's alone, since the LV2 edition
// changes its controls on that thread, between blocks.
struct Ramps {
    // Parameter indices below this may wait for a cross-fade to end.
    static constexpr int32_t kCapacity = 8;

    int32_t length = 1;      // samples of a ramp at the instance's rate
    double perSample = 1.0;  // 1 / length
    // Samples each ramp has still to run. A ramp with `left` of them has (left - 1) / length of
    // itself still ahead after the next sample: the first sample after a change moves one step
    // of 1 / length, the last reaches the new value.
    int32_t gainsLeft = 0;    // the gains' ramp
    int32_t fadeLeft = 0;     // the cross-fade between the taps
    double fadingBack = 0.0;  // how far behind the write slot the tap faded out reads
    GainRamp feedback;
    GainRamp effect;
    GainRamp left;   // PAN's gain on the left output
    GainRamp right;  // and on the right
    // Changes that move the tap while a cross-fade runs wait for it to end (a bit per parameter
    // index), each with the value last sent: a fade from a fade would need a third tap.
    uint32_t waiting = 0;
    float waitingValue[kCapacity] = {};

    bool running() const { return gainsLeft > 0 || fadeLeft > 0 || waiting != 0; }
};

}  // namespace tavrenix
