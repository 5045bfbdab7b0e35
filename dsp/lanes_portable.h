// The lane operations in plain C++, for any processor (and, with TAVRENIX_PORTABLE_LANES, on
// x86-64 too, so that this form is tested there): four values in an array, each operation a loop
// that the compiler may vectorise itself. Included by dsp/baseline_lanes.h only.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

// Runs each lane operation on four values held in a plain array, with no intrinsics and no state
// of its own. Samples come in as floats, are widened so that the arithmetic runs in double
// precision, and are narrowed again before they are stored. The arithmetic and conversions go
// through one helper that visits the lanes in order, while the tests reduce four lanes to a single
// bool. Even the edge masks are one bool for the whole group, so a mask cannot tell which lane set
// it.
struct PortableOps {
    struct Floats {
        float v[4];
    };
    struct Wide {
        double v[4];
    };
    using Splat = double;
    using EdgeMask = bool;

    static Floats loadFloats(const float* p) {
        Floats f;
        std::memcpy(f.v, p, sizeof f.v);
        return f;
    }
    static void store(float* p, Floats f) { std::memcpy(p, f.v, sizeof f.v); }
    static Wide load(const double* p) {
        Wide w;
        std::memcpy(w.v, p, sizeof w.v);
        return w;
    }
    static Splat splat(double value) { return value; }

    // Each lane by the operation given.
    template <typename Out, typename In, typename Op>
    static Out each(const In& in, Op op) {
        // Left uninitialised because the loop fills all four lanes. The operation also gets the
        // lane's index, so that a lambda can read the same lane of a second operand it has
        // captured.
        Out out;
        for (int i = 0; i < 4; ++i) out.v[i] = op(in.v[i], i);
        return out;
    }

    static Wide widen(Floats f) {
        return each<Wide>(f, [](float x, int) { return static_cast<double>(x); });
    }
    static Floats narrow(Wide w) {
        return each<Floats>(w, [](double x, int) { return static_cast<float>(x); });
    }

    static Wide add(Wide a, Wide b) {
        return each<Wide>(a, [&](double x, int i) { return x + b.v[i]; });
    }
    static Wide sub(Wide a, Wide b) {
        return each<Wide>(a, [&](double x, int i) { return x - b.v[i]; });
    }
    static Wide mul(Wide a, Wide b) {
        return each<Wide>(a, [&](double x, int i) { return x * b.v[i]; });
    }
    static Wide add(Splat a, Wide b) {
        return each<Wide>(b, [&](double x, int) { return a + x; });
    }
    static Wide sub(Splat a, Wide b) {
        // The loop runs over b, so x is the right-hand operand here.
        return each<Wide>(b, [&](double x, int) { return a - x; });
    }
    static Wide mul(Splat a, Wide b) {
        return each<Wide>(b, [&](double x, int) { return a * x; });
    }
    static Wide sub(Wide a, Splat b) {
        return each<Wide>(a, [&](double x, int) { return x - b; });
    }

    static Wide slotsFrom(int32_t first) {
        // The empty Wide only drives the loop and its values are ignored. A first of 5 gives 5.0,
        // 6.0, 7.0 and 8.0, added in double precision so that the sum cannot overflow int32_t.
        return each<Wide>(Wide{}, [&](double, int i) { return static_cast<double>(first) + i; });
    }

    static bool noneBelowZero(Wide w) {
        // A negative zero passes; a NaN in any lane fails.
        return w.v[0] >= 0.0 && w.v[1] >= 0.0 && w.v[2] >= 0.0 && w.v[3] >= 0.0;
    }

    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        int32_t slots[4];
        // The cast truncates toward zero and is defined only where the result fits int32_t.
        for (int i = 0; i < 4; ++i) slots[i] = static_cast<int32_t>(r.v[i]);
        first = slots[0];
        for (int i = 1; i < 4; ++i) {
            // On this return first is already set but fraction is untouched. Positions 7.25, 8.5,
            // 9.0 and 10.75 pass, giving first 7 and fractions 0.25, 0.5, 0.0 and 0.75.
            if (slots[i] != first + i) return false;
        }
        fraction = each<Wide>(r, [&](double x, int i) { return x - slots[i]; });
        return true;
    }

    static bool allEqual(const int32_t* values) {
        return values[1] == values[0] && values[2] == values[0] && values[3] == values[0];
    }

    static Floats flushed(Floats f) {
        return each<Floats>(f, [](float x, int) { return fromHost(x); });
    }
    static Wide flushed(Wide w) {
        return each<Wide>(w, [](double x, int) {
            // The sign survives as a signed zero, and a NaN compares false and so passes
            // unchanged.
            return std::fabs(x) < kSmallestStored ? std::copysign(0.0, x) : x;
        });
    }

    static EdgeMask nearTheEdgeMask(Floats f) {
        bool any = false;
        for (float x : f.v) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            const uint32_t magnitude = bits & 0x7FFFFFFFu;
            // Zero does not count, but 0x00800000, the smallest normal float, does.
            any = any || (magnitude != 0 && magnitude <= 0x00800000u);
        }
        return any;
    }
    // Whether any lane's magnitude is an infinity's or a NaN's: past the largest finite float.
    static EdgeMask notFiniteMask(Floats f) {
        bool any = false;
        for (float x : f.v) {
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            any = any || (bits & 0x7FFFFFFFu) > 0x7F7FFFFFu;
        }
        return any;
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return a || b; }
    static bool any(EdgeMask m) { return m; }
};

}  // namespace lanes

}  // namespace tavrenix
