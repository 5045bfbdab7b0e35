// The lane operations on AVX2: four doubles in one register, where SSE2 needs two, and each
// conversion between four floats and four doubles one instruction. Only x86-64 processors that
// report AVX2 run them (dsp/dispatch.h). Included only inside a target("avx2") region, after
// every header that code outside the region shares (see dsp/avx2_groups.cpp): what is defined
// here must never be compiled for, or linked into, the baseline.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "dsp/subnormals.h"

namespace lanes {

struct Avx2Ops {
    using Floats = __m128;  // four floats
    using Wide = __m256d;   // four doubles
    using Splat = __m256d;  // one double in every lane: a Wide, here
    using EdgeMask = __m128i;

    static Floats loadFloats(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, Floats v) { _mm_storeu_ps(p, v); }
    static Wide load(const double* p) { return _mm256_loadu_pd(p); }
    static Splat splat(double value) { return _mm256_set1_pd(value); }

    static Wide widen(Floats v) { return _mm256_cvtps_pd(v); }
    static Floats narrow(Wide v) { return _mm256_cvtpd_ps(v); }

    // A Splat is a Wide, so each operation serves both sides.
    static Wide add(Wide a, Wide b) { return _mm256_add_pd(a, b); }
    static Wide sub(Wide a, Wide b) { return _mm256_sub_pd(a, b); }
    static Wide mul(Wide a, Wide b) { return _mm256_mul_pd(a, b); }

    static Wide slotsFrom(int32_t first) {
        return _mm256_add_pd(_mm256_set1_pd(first), _mm256_set_pd(3.0, 2.0, 1.0, 0.0));
    }

    // The comparison SSE2's cmpge makes: false for a lane that is not a number.
    static bool noneBelowZero(Wide v) {
        return _mm256_movemask_pd(_mm256_cmp_pd(v, _mm256_setzero_pd(), _CMP_GE_OS)) == 0xF;
    }

    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        const __m128i slots = _mm256_cvttpd_epi32(r);
        first = _mm_cvtsi128_si32(slots);
        const __m128i run = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(slots, run)) != 0xFFFF) return false;
        fraction = _mm256_sub_pd(r, _mm256_cvtepi32_pd(slots));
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
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        const __m256d tiny =
            _mm256_cmp_pd(_mm256_and_pd(v, magnitude), _mm256_set1_pd(kSmallestStored), _CMP_LT_OS);
        return _mm256_andnot_pd(_mm256_and_pd(tiny, magnitude), v);
    }

    // As on SSE2: doubling the bits drops the sign; the offset takes a zero to the top of the
    // signed range and the magnitudes up to 2^-126 to the bottom.
    static EdgeMask nearTheEdgeMask(Floats f) {
        const __m128i doubled = _mm_slli_epi32(_mm_castps_si128(f), 1);
        const __m128i offset = _mm_add_epi32(doubled, _mm_set1_epi32(0x7FFFFFFF));
        return _mm_cmplt_epi32(offset, _mm_set1_epi32(INT32_MIN + 0x01000000));
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return _mm_or_si128(a, b); }
    static bool any(EdgeMask m) { return _mm_movemask_epi8(m) != 0; }
};

}  // namespace lanes
