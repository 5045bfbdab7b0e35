// The sweep's courses as the echoes of an impulse train show them: each impulse's echo lag (the
// centroid of what follows it, as rates_test.cpp finds it), and the time from each upward crossing
// of the lags' middle to the next. Shared by the LV2 tests and the renderer's.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace sweep_courses {

// Impulses `every` frames apart, the first at frame 0.
inline std::vector<float> train(std::size_t frames, std::size_t every) {
    std::vector<float> in(frames, 0.0f);
    for (std::size_t k = 0; k < frames; k += every) in[k] = 1.0f;
    return in;
}

// Each impulse's echo lag in ms, from the output's samples after it, up to half the way to the
// next (the dry impulse itself left out).
inline std::vector<double> lags(const std::vector<float>& out, std::size_t every, double rate) {
    std::vector<double> found;
    const std::size_t window = every / 2;
    for (std::size_t at = 0; at + window < out.size(); at += every) {
        double weight = 0.0, moment = 0.0;
        for (std::size_t k = 1; k < window; ++k) {
            weight += out[at + k];
            moment += static_cast<double>(k) * out[at + k];
        }
        found.push_back(weight > 0.0 ? moment / weight / rate * 1000.0 : -1.0);
    }
    return found;
}

// The lengths of the sweep's whole courses in ms, the crossings placed between impulses (apartMs)
// along a straight line.
inline std::vector<double> courses(const std::vector<double>& lag, double apartMs) {
    std::vector<double> crossings, out;
    if (lag.empty()) return out;
    const auto [low, high] = std::minmax_element(lag.begin(), lag.end());
    const double middle = (*low + *high) / 2.0;
    for (std::size_t k = 1; k < lag.size(); ++k) {
        if (lag[k - 1] < middle && lag[k] >= middle) {
            const double before = static_cast<double>(k - 1);
            crossings.push_back(apartMs * (before + (middle - lag[k - 1]) / (lag[k] - lag[k - 1])));
        }
    }
    for (std::size_t k = 1; k < crossings.size(); ++k)
        out.push_back(crossings[k] - crossings[k - 1]);
    return out;
}

}  // namespace sweep_courses
