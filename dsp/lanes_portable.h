// The lane operations in plain C++, for any processor (and, with TAVRENIX_PORTABLE_LANES, on
// x86-64 too, so that this form is tested there): four values in an array, each operation a loop
// that the compiler may vectorise itself. Included by dsp/lanes.h only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/subnormals.h"

namespace lanes {

struct Floats {
    float v[4];
};
struct Wide {
    double v[4];
};
using Splat = double;
using EdgeMask = bool;

inline Floats loadFloats(const float* p) {
    Floats f;
    std::memcpy(f.v, p, sizeof f.v);
    return f;
}
inline void store(float* p, Floats f) { std::memcpy(p, f.v, sizeof f.v); }
inline Wide load(const double* p) {
    Wide w;
    std::memcpy(w.v, p, sizeof w.v);
    return w;
}
inline Splat splat(double value) { return value; }

// Each lane by the operation given.
template <typename Out, typename In, typename Op>
inline Out each(const In& in, Op op) {
    Out out;
    for (int i = 0; i < 4; ++i) out.v[i] = op(in.v[i], i);
    return out;
}

inline Wide widen(Floats f) {
    return each<Wide>(f, [](float x, int) { return static_cast<double>(x); });
}
inline Floats narrow(Wide w) {
    return each<Floats>(w, [](double x, int) { return static_cast<float>(x); });
}

inline Wide add(Wide a, Wide b) {
    return each<Wide>(a, [&](double x, int i) { return x + b.v[i]; });
}
inline Wide sub(Wide a, Wide b) {
    return each<Wide>(a, [&](double x, int i) { return x - b.v[i]; });
}
inline Wide mul(Wide a, Wide b) {
    return each<Wide>(a, [&](double x, int i) { return x * b.v[i]; });
}
inline Wide sub(Splat a, Wide b) {
    return each<Wide>(b, [&](double x, int) { return a - x; });
}
inline Wide mul(Splat a, Wide b) {
    return each<Wide>(b, [&](double x, int) { return a * x; });
}
inline Wide sub(Wide a, Splat b) {
    return each<Wide>(a, [&](double x, int) { return x - b; });
}

inline Wide slotsFrom(int32_t first) {
    return each<Wide>(Wide{}, [&](double, int i) { return static_cast<double>(first) + i; });
}

inline bool noneBelowZero(Wide w) {
    return w.v[0] >= 0.0 && w.v[1] >= 0.0 && w.v[2] >= 0.0 && w.v[3] >= 0.0;
}

inline bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
    int32_t slots[4];
    for (int i = 0; i < 4; ++i) slots[i] = static_cast<int32_t>(r.v[i]);
    first = slots[0];
    for (int i = 1; i < 4; ++i) {
        if (slots[i] != first + i) return false;
    }
    fraction = each<Wide>(r, [&](double x, int i) { return x - slots[i]; });
    return true;
}

inline bool allEqual(const int32_t* values) {
    return values[1] == values[0] && values[2] == values[0] && values[3] == values[0];
}

inline Floats flushed(Floats f) {
    return each<Floats>(f, [](float x, int) { return fromHost(x); });
}
inline Wide flushed(Wide w) {
    return each<Wide>(w, [](double x, int) {
        return std::fabs(x) < kSmallestStored ? std::copysign(0.0, x) : x;
    });
}

inline EdgeMask nearTheEdgeMask(Floats f) {
    bool any = false;
    for (float x : f.v) {
        uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        const uint32_t magnitude = bits & 0x7FFFFFFFu;
        any = any || (magnitude != 0 && magnitude <= 0x00800000u);
    }
    return any;
}
inline EdgeMask either(EdgeMask a, EdgeMask b) { return a || b; }
inline bool any(EdgeMask m) { return m; }

}  // namespace lanes
