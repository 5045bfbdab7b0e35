// The lane operations on SSE2, part of every x86-64 processor: four doubles as two pairs.
// Included by dsp/baseline_lanes.h only.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

struct Sse2Ops {
    using Floats = __m128;  // four floats
    using Splat = __m128d;  // one double in every lane
    using EdgeMask = __m128i;

    // Four values in double precision, as two pairs.
    struct Wide {
        __m128d low;   // samples 0 and 1
        __m128d high;  // samples 2 and 3
    };

    static Floats loadFloats(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Floats v) { _mm_storeu_ps(p, v); }
    static Wide load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }
    static Splat splat(double value) { return _mm_set1_pd(value); }

    static Wide widen(Floats v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
    static Floats narrow(Wide v) {
        return _mm_movelh_ps(_mm_cvtpd_ps(v.low), _mm_cvtpd_ps(v.high));
    }

    static Wide add(Wide a, Wide b) {
        return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)};
    }
    static Wide sub(Wide a, Wide b) {
        return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)};
    }
    static Wide mul(Wide a, Wide b) {
        return {_mm_mul_pd(a.low, b.low), _mm_mul_pd(a.high, b.high)};
    }
    static Wide add(Splat a, Wide b) { return {_mm_add_pd(a, b.low), _mm_add_pd(a, b.high)}; }
    static Wide sub(Splat a, Wide b) { return {_mm_sub_pd(a, b.low), _mm_sub_pd(a, b.high)}; }
    static Wide mul(Splat a, Wide b) { return {_mm_mul_pd(a, b.low), _mm_mul_pd(a, b.high)}; }
    static Wide sub(Wide a, Splat b) { return {_mm_sub_pd(a.low, b), _mm_sub_pd(a.high, b)}; }

    static Wide slotsFrom(int32_t first) {
        const __m128d base = _mm_set1_pd(first);
        return {_mm_add_pd(base, _mm_set_pd(1.0, 0.0)), _mm_add_pd(base, _mm_set_pd(3.0, 2.0))};
    }

    static bool noneBelowZero(Wide v) {
        const __m128d zero = _mm_setzero_pd();
        return (_mm_movemask_pd(_mm_cmpge_pd(v.low, zero)) &
                _mm_movemask_pd(_mm_cmpge_pd(v.high, zero))) == 3;
    }

    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        const __m128i low = _mm_cvttpd_epi32(r.low);
        const __m128i high = _mm_cvttpd_epi32(r.high);
        const __m128i slots = _mm_unpacklo_epi64(low, high);
        first = _mm_cvtsi128_si32(slots);
        const __m128i run = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(slots, run)) != 0xFFFF) return false;
        fraction = {_mm_sub_pd(r.low, _mm_cvtepi32_pd(low)),
                    _mm_sub_pd(r.high, _mm_cvtepi32_pd(high))};
        return true;
    }

    static bool allEqual(const int32_t* values) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
        return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_shuffle_epi32(v, 0))) == 0xFFFF;
    }

    static Floats flushed(Floats v) {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 tiny = _mm_cmplt_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(0x1p-126f));
        return _mm_andnot_ps(_mm_and_ps(tiny, magnitude), v);
    }

    static Wide flushed(Wide v) {
        const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        const __m128d smallest = _mm_set1_pd(kSmallestStored);
        const auto one = [&](__m128d d) {
            const __m128d tiny = _mm_cmplt_pd(_mm_and_pd(d, magnitude), smallest);
            return _mm_andnot_pd(_mm_and_pd(tiny, magnitude), d);
        };
        return {one(v.low), one(v.high)};
    }

    // Three integer operations: doubling the bits drops the sign; the offset takes a zero to the
    // top of the signed range and the magnitudes up to 2^-126 to the bottom.
    static EdgeMask nearTheEdgeMask(Floats f) {
        const __m128i doubled = _mm_slli_epi32(_mm_castps_si128(f), 1);
        const __m128i offset = _mm_add_epi32(doubled, _mm_set1_epi32(0x7FFFFFFF));
        return _mm_cmplt_epi32(offset, _mm_set1_epi32(INT32_MIN + 0x01000000));
    }
    // The lanes whose magnitude is an infinity's or a NaN's: past the largest finite float.
    static EdgeMask notFiniteMask(Floats f) {
        const __m128i magnitude = _mm_and_si128(_mm_castps_si128(f), _mm_set1_epi32(0x7FFFFFFF));
        return _mm_cmpgt_epi32(magnitude, _mm_set1_epi32(0x7F7FFFFF));
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return _mm_or_si128(a, b); }
    static bool any(EdgeMask m) { return _mm_movemask_epi8(m) != 0; }
};

}  // namespace lanes

}  // namespace tavrenix
