// The lane operations on WebAssembly's 128-bit SIMD (-msimd128), which has double-precision
// lanes: four doubles as two pairs, as on NEON. WebAssembly's arithmetic is IEEE's, with no
// flushing and round to nearest, in every browser and engine. Included by dsp/baseline_lanes.h
// only.
#pragma once

#include <wasm_simd128.h>

#include <cstdint>

#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

struct WasmSimdOps {
    using Floats = v128_t;  // f32x4
    using Splat = v128_t;   // f64x2
    using EdgeMask = v128_t;

    struct Wide {
        v128_t low;   // samples 0 and 1
        v128_t high;  // samples 2 and 3
    };

    static Floats loadFloats(const float* p) { return wasm_v128_load(p); }
    static void store(float* p, Floats v) { wasm_v128_store(p, v); }
    static Wide load(const double* p) { return {wasm_v128_load(p), wasm_v128_load(p + 2)}; }
    static Splat splat(double value) { return wasm_f64x2_splat(value); }

    static Wide widen(Floats v) {
        return {wasm_f64x2_promote_low_f32x4(v),
                wasm_f64x2_promote_low_f32x4(wasm_i32x4_shuffle(v, v, 2, 3, 2, 3))};
    }
    static Floats narrow(Wide v) {
        return wasm_i32x4_shuffle(wasm_f32x4_demote_f64x2_zero(v.low),
                                  wasm_f32x4_demote_f64x2_zero(v.high), 0, 1, 4, 5);
    }

    static Wide add(Wide a, Wide b) {
        return {wasm_f64x2_add(a.low, b.low), wasm_f64x2_add(a.high, b.high)};
    }
    static Wide sub(Wide a, Wide b) {
        return {wasm_f64x2_sub(a.low, b.low), wasm_f64x2_sub(a.high, b.high)};
    }
    static Wide mul(Wide a, Wide b) {
        return {wasm_f64x2_mul(a.low, b.low), wasm_f64x2_mul(a.high, b.high)};
    }
    static Wide add(Splat a, Wide b) {
        return {wasm_f64x2_add(a, b.low), wasm_f64x2_add(a, b.high)};
    }
    static Wide sub(Splat a, Wide b) {
        return {wasm_f64x2_sub(a, b.low), wasm_f64x2_sub(a, b.high)};
    }
    static Wide mul(Splat a, Wide b) {
        return {wasm_f64x2_mul(a, b.low), wasm_f64x2_mul(a, b.high)};
    }
    static Wide sub(Wide a, Splat b) {
        return {wasm_f64x2_sub(a.low, b), wasm_f64x2_sub(a.high, b)};
    }

    static Wide slotsFrom(int32_t first) {
        const v128_t base = wasm_f64x2_splat(first);
        return {wasm_f64x2_add(base, wasm_f64x2_make(0.0, 1.0)),
                wasm_f64x2_add(base, wasm_f64x2_make(2.0, 3.0))};
    }

    static bool noneBelowZero(Wide v) {
        const v128_t zero = wasm_f64x2_splat(0.0);
        return wasm_i64x2_all_true(
            wasm_v128_and(wasm_f64x2_ge(v.low, zero), wasm_f64x2_ge(v.high, zero)));
    }

    // Truncated toward zero as a cast does; the positions here lie far inside int32's range, where
    // the saturating conversion is the plain one.
    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        const v128_t low = wasm_i32x4_trunc_sat_f64x2_zero(r.low);
        const v128_t high = wasm_i32x4_trunc_sat_f64x2_zero(r.high);
        const v128_t slots = wasm_i32x4_shuffle(low, high, 0, 1, 4, 5);
        first = wasm_i32x4_extract_lane(slots, 0);
        const v128_t run = wasm_i32x4_add(wasm_i32x4_splat(first), wasm_i32x4_make(0, 1, 2, 3));
        if (!wasm_i32x4_all_true(wasm_i32x4_eq(slots, run))) return false;
        fraction = {wasm_f64x2_sub(r.low, wasm_f64x2_convert_low_i32x4(low)),
                    wasm_f64x2_sub(r.high, wasm_f64x2_convert_low_i32x4(high))};
        return true;
    }

    static bool allEqual(const int32_t* values) {
        const v128_t v = wasm_v128_load(values);
        return wasm_i32x4_all_true(wasm_i32x4_eq(v, wasm_i32x4_splat(values[0])));
    }

    static Floats flushed(Floats v) {
        const v128_t magnitude = wasm_i32x4_splat(0x7FFFFFFF);
        const v128_t tiny =
            wasm_u32x4_lt(wasm_v128_and(v, magnitude), wasm_i32x4_splat(0x00800000));
        return wasm_v128_andnot(v, wasm_v128_and(tiny, magnitude));
    }

    static Wide flushed(Wide v) {
        const v128_t magnitude = wasm_i64x2_splat(0x7FFFFFFFFFFFFFFF);
        const v128_t smallest = wasm_f64x2_splat(kSmallestStored);
        const auto one = [&](v128_t d) {
            const v128_t tiny = wasm_f64x2_lt(wasm_f64x2_abs(d), smallest);
            return wasm_v128_andnot(d, wasm_v128_and(tiny, magnitude));
        };
        return {one(v.low), one(v.high)};
    }

    // Doubling the bits drops the sign; one below, a zero wraps to the top of the unsigned range
    // and the magnitudes up to 2^-126 stay under 2^-126's doubled bits.
    static EdgeMask nearTheEdgeMask(Floats f) {
        const v128_t doubled = wasm_i32x4_shl(f, 1);
        return wasm_u32x4_lt(wasm_i32x4_sub(doubled, wasm_i32x4_splat(1)),
                             wasm_i32x4_splat(0x01000000));
    }
    // The lanes whose magnitude is an infinity's or a NaN's: past the largest finite float.
    static EdgeMask notFiniteMask(Floats f) {
        const v128_t magnitude = wasm_v128_and(f, wasm_i32x4_splat(0x7FFFFFFF));
        return wasm_u32x4_gt(magnitude, wasm_i32x4_splat(0x7F7FFFFF));
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return wasm_v128_or(a, b); }
    static bool any(EdgeMask m) { return wasm_v128_any_true(m); }
};

}  // namespace lanes

}  // namespace tavrenix
