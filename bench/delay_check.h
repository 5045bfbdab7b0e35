// Whether a plug-in's delay really moves: a flanger that is bypassed, whose sweep is off or
// whose values leave it a fixed comb would be timed doing far less than a flanger does, so the
// bench checks a peer before it is compared. An impulse goes in every period frames; after each,
// the lag of the first echo (the largest sample after the dry impulse, on the first output) is
// noted, and the delay moves when the lags differ by at least minSpread samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/choice.h"
#include "bench/report.h"

using namespace tavrenix;

namespace tavrenix::bench {

struct DelayCheck {
    // A whole cycle of a 0.125 Hz sweep, the slow LFO flangers are compared at.
    double seconds = 9.0;
    // The responses of this first stretch are left out: some plug-ins fill their lines or
    // settle their sweep before they play as they will.
    double settle = 0.5;
    int64_t period = 4096;
    int32_t block = 512;
    int32_t minSpread = 2;
};

struct DelayMotion {
    std::string name;
    // The first echo's lag after each impulse past the settling, in samples after the impulse;
    // -1 where no echo stood out.
    std::vector<int64_t> lags;
    int64_t shortest = -1;
    int64_t longest = -1;
    bool moves = false;

    // One line: whether it moves, and the lags in samples and milliseconds.
    std::string summary(double sampleRate) const;
};

// The lag of the first echo in one impulse's response, or -1 if there is none: the largest
// sample that comes at least two samples after the dry impulse (the first sample within a
// quarter of the response's peak) and reaches a hundredth of that peak.
int64_t firstEchoLag(const std::vector<float>& response);

// Feeds the impulse train through the plug-in the choice names (its values set; VST through its
// accumulating path, LV2 through run) and finds the lags. False with one line in failure if the
// plug-in cannot be opened or lacks a parameter or control the choice sets.
bool checkDelayMoves(const PluginChoice& choice, const Settings& settings, const DelayCheck& check,
                     DelayMotion& motion, Failure& failure);

}  // namespace tavrenix::bench
