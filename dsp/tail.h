// How long the line rings after its input stops: what a host asks so as to keep playing an
// effect's echoes past the end of a region, and to know when its output has fallen silent.
#pragma once

#include <cmath>
#include <limits>

namespace tavrenix {

// Where an echo counts as gone: -120 dBFS, below the last bit of a 20-bit sample.
constexpr double kSilentLevel = 1.0e-6;

// The samples a full-scale sound rings for through the line (each echo fed back at `feedback`,
// `longest` samples at most after the one before), until its echoes fall below kSilentLevel.
// The k-th echo leaves the line at Effect x feedback^(k-1), Effect at most 1, and a tap between
// two slots weighs them by shares that add up to 1, so no pass gains. Infinite from a feedback of
// 1 on, where the echoes never fade.
inline double ringingSamples(double feedback, double longest) {
    const double g = std::fabs(feedback);
    if (!(g < 1.0)) return std::numeric_limits<double>::infinity();  // NaN too
    double echoes = 1.0;  // the first echo, at any feedback
    if (g > 0.0) echoes += std::ceil(std::log(kSilentLevel) / std::log(g));
    return echoes * longest;
}

}  // namespace tavrenix
