// The lane operations on NEON, part of every aarch64 processor, which has double-precision lanes:
// four doubles as two pairs, as on SSE2. Included by dsp/baseline_lanes.h only.
#pragma once

#include <arm_neon.h>

#include <cstdint>

#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

struct NeonOps {
    using Floats = float32x4_t;
    using Splat = float64x2_t;
    using EdgeMask = uint32x4_t;

    struct Wide {
        float64x2_t low;   // samples 0 and 1
        float64x2_t high;  // samples 2 and 3
    };

    static Floats loadFloats(const float* p) { return vld1q_f32(p); }
    static void store(float* p, Floats v) { vst1q_f32(p, v); }
    static Wide load(const double* p) { return {vld1q_f64(p), vld1q_f64(p + 2)}; }
    static Splat splat(double value) { return vdupq_n_f64(value); }

    static Wide widen(Floats v) { return {vcvt_f64_f32(vget_low_f32(v)), vcvt_high_f64_f32(v)}; }
    static Floats narrow(Wide v) { return vcvt_high_f32_f64(vcvt_f32_f64(v.low), v.high); }

    static Wide add(Wide a, Wide b) { return {vaddq_f64(a.low, b.low), vaddq_f64(a.high, b.high)}; }
    static Wide sub(Wide a, Wide b) { return {vsubq_f64(a.low, b.low), vsubq_f64(a.high, b.high)}; }
    static Wide mul(Wide a, Wide b) { return {vmulq_f64(a.low, b.low), vmulq_f64(a.high, b.high)}; }
    static Wide add(Splat a, Wide b) { return {vaddq_f64(a, b.low), vaddq_f64(a, b.high)}; }
    static Wide sub(Splat a, Wide b) { return {vsubq_f64(a, b.low), vsubq_f64(a, b.high)}; }
    static Wide mul(Splat a, Wide b) { return {vmulq_f64(a, b.low), vmulq_f64(a, b.high)}; }
    static Wide sub(Wide a, Splat b) { return {vsubq_f64(a.low, b), vsubq_f64(a.high, b)}; }

    static Wide slotsFrom(int32_t first) {
        const float64x2_t base = vdupq_n_f64(first);
        const float64x2_t low = {0.0, 1.0};
        const float64x2_t high = {2.0, 3.0};
        return {vaddq_f64(base, low), vaddq_f64(base, high)};
    }

    static bool noneBelowZero(Wide v) {
        const float64x2_t zero = vdupq_n_f64(0.0);
        const uint64x2_t both = vandq_u64(vcgeq_f64(v.low, zero), vcgeq_f64(v.high, zero));
        return vminvq_u32(vreinterpretq_u32_u64(both)) != 0;
    }

    // Truncated toward zero as a cast does (FCVTZS); the positions here lie far inside int32's
    // range.
    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        const int64x2_t low = vcvtq_s64_f64(r.low);
        const int64x2_t high = vcvtq_s64_f64(r.high);
        const int32x4_t slots = vcombine_s32(vmovn_s64(low), vmovn_s64(high));
        first = vgetq_lane_s32(slots, 0);
        const int32x4_t steps = {0, 1, 2, 3};
        const int32x4_t run = vaddq_s32(vdupq_n_s32(first), steps);
        if (vminvq_u32(vceqq_s32(slots, run)) == 0) return false;
        fraction = {vsubq_f64(r.low, vcvtq_f64_s64(low)), vsubq_f64(r.high, vcvtq_f64_s64(high))};
        return true;
    }

    static bool allEqual(const int32_t* values) {
        const int32x4_t v = vld1q_s32(values);
        return vminvq_u32(vceqq_s32(v, vdupq_laneq_s32(v, 0))) != 0;
    }

    static Floats flushed(Floats v) {
        const uint32x4_t bits = vreinterpretq_u32_f32(v);
        const uint32x4_t magnitude = vdupq_n_u32(0x7FFFFFFF);
        const uint32x4_t tiny = vcltq_u32(vandq_u32(bits, magnitude), vdupq_n_u32(0x00800000));
        return vreinterpretq_f32_u32(vbicq_u32(bits, vandq_u32(tiny, magnitude)));
    }

    static Wide flushed(Wide v) {
        const uint64x2_t magnitude = vdupq_n_u64(0x7FFFFFFFFFFFFFFF);
        const float64x2_t smallest = vdupq_n_f64(kSmallestStored);
        const auto one = [&](float64x2_t d) {
            const uint64x2_t tiny = vcltq_f64(vabsq_f64(d), smallest);
            return vreinterpretq_f64_u64(
                vbicq_u64(vreinterpretq_u64_f64(d), vandq_u64(tiny, magnitude)));
        };
        return {one(v.low), one(v.high)};
    }

    // Doubling the bits drops the sign; one below, a zero wraps to the top of the unsigned range
    // and the magnitudes up to 2^-126 stay under 2^-126's doubled bits.
    static EdgeMask nearTheEdgeMask(Floats f) {
        const uint32x4_t doubled = vshlq_n_u32(vreinterpretq_u32_f32(f), 1);
        return vcltq_u32(vsubq_u32(doubled, vdupq_n_u32(1)), vdupq_n_u32(0x01000000));
    }
    // The lanes whose magnitude is an infinity's or a NaN's: past the largest finite float.
    static EdgeMask notFiniteMask(Floats f) {
        const uint32x4_t magnitude = vandq_u32(vreinterpretq_u32_f32(f), vdupq_n_u32(0x7FFFFFFF));
        return vcgtq_u32(magnitude, vdupq_n_u32(0x7F7FFFFF));
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return vorrq_u32(a, b); }
    static bool any(EdgeMask m) { return vmaxvq_u32(m) != 0; }
};

}  // namespace lanes

}  // namespace tavrenix
