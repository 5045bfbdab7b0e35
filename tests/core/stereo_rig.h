// What the stereo instance's tests share: signals, plays in blocks over buffers apart, and the
// mono instance beside it.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/stereo_sweep_delay.h"
#include "core/sweep_delay_core.h"
#include "dsp/sweep_course.h"

namespace tavrenix {
namespace stereo_rig {

using Samples = std::vector<float>;

// White noise in -0.5 to 0.5, the same for a seed on every platform.
inline Samples noise(int32_t frames, uint32_t seed) {
    Samples out(static_cast<std::size_t>(frames));
    for (float& x : out) {
        seed = seed * 1664525u + 1013904223u;
        x = static_cast<float>(seed >> 8) / 16777216.0f - 0.5f;
    }
    return out;
}

inline Samples sine(int32_t frames, double cyclesPerSample, double amplitude) {
    Samples out(static_cast<std::size_t>(frames));
    for (std::size_t k = 0; k < out.size(); ++k) {
        out[k] = static_cast<float>(
            amplitude * std::sin(6.283185307179586 * cyclesPerSample * static_cast<double>(k)));
    }
    return out;
}

struct Outputs {
    Samples left;
    Samples right;
};

// The next `frames` of the inputs from `start`, played in one call over buffers apart.
inline Outputs playStereo(StereoSweepDelay& fx, const Samples& inLeft, const Samples& inRight,
                          std::size_t start, int32_t frames) {
    Outputs out{Samples(static_cast<std::size_t>(frames)),
                Samples(static_cast<std::size_t>(frames))};
    fx.writeStereoMix(inLeft.data() + start, inRight.data() + start, out.left.data(),
                      out.right.data(), frames);
    return out;
}

// The mono instance's panned mix at PAN's centre: its left output (the right one holds the same).
inline Samples playMono(SweepDelayCore& fx, const Samples& in, std::size_t start, int32_t frames) {
    Samples left(static_cast<std::size_t>(frames)), right(left.size());
    fx.writePannedMix(in.data() + start, left.data(), right.data(), frames);
    return left;
}

// The first sample whose bits differ, or -1 when none does.
inline int64_t firstDifference(const Samples& a, const Samples& b) {
    if (a.size() != b.size()) return 0;
    for (std::size_t k = 0; k < a.size(); ++k) {
        if (std::memcmp(&a[k], &b[k], sizeof(float)) != 0) return static_cast<int64_t>(k);
    }
    return -1;
}

// How far the right side's sweep stands ahead of the left's along the course, brought within
// -half to +half a course of `expected`.
inline double aheadOfLeft(const StereoSweepDelay& fx, double expected) {
    const sweep::Course l = fx.left().sweepCourse();
    const sweep::Course r = fx.right().sweepCourse();
    double ahead = r.along - l.along - expected;
    while (ahead > 0.5 * l.length) ahead -= l.length;
    while (ahead < -0.5 * l.length) ahead += l.length;
    return ahead + expected;
}

}  // namespace stereo_rig
}  // namespace tavrenix
