// The lane operations on AVX-512: eight doubles in one register, so that a group runs eight
// samples where the delay allows it, and each test of eight lanes one compare into a mask. Uses
// AVX-512F with VL (compares of eight floats or int32 values into a mask); only x86-64 processors
// that report AVX-512F, DQ, BW and VL, with an operating system that saves the mask and ZMM
// registers, run them (dsp/dispatch.h). Included only inside the AVX-512 target region of
// dsp/avx512_groups.cpp, after every header that code outside the region shares: what is defined
// here must never be compiled for, or linked into, another form.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

struct Avx512Ops {
    using Floats = __m256;  // eight floats
    using Wide = __m512d;   // eight doubles
    using Splat = __m512d;  // one double in every lane: a Wide, here
    using EdgeMask = __mmask8;

    static Floats loadFloats(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, Floats v) { _mm256_storeu_ps(p, v); }
    static Wide load(const double* p) { return _mm512_loadu_pd(p); }
    static Splat splat(double value) { return _mm512_set1_pd(value); }

    static Wide widen(Floats v) { return _mm512_cvtps_pd(v); }
    static Floats narrow(Wide v) { return _mm512_cvtpd_ps(v); }

    static Wide add(Wide a, Wide b) { return _mm512_add_pd(a, b); }
    static Wide sub(Wide a, Wide b) { return _mm512_sub_pd(a, b); }
    static Wide mul(Wide a, Wide b) { return _mm512_mul_pd(a, b); }

    static Wide slotsFrom(int32_t first) {
        return _mm512_add_pd(_mm512_set1_pd(first),
                             _mm512_setr_pd(0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0));
    }

    // The comparison SSE2's cmpge makes: false for a lane that is not a number.
    static bool noneBelowZero(Wide v) {
        return _mm512_cmp_pd_mask(v, _mm512_setzero_pd(), _CMP_GE_OS) == 0xFF;
    }

    static bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
        const __m256i slots = _mm512_cvttpd_epi32(r);
        first = _mm_cvtsi128_si32(_mm256_castsi256_si128(slots));
        const __m256i run =
            _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        if (_mm256_cmpeq_epi32_mask(slots, run) != 0xFF) return false;
        fraction = _mm512_sub_pd(r, _mm512_cvtepi32_pd(slots));
        return true;
    }

    static bool allEqual(const int32_t* values) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
        return _mm256_cmpeq_epi32_mask(v, _mm256_set1_epi32(values[0])) == 0xFF;
    }

    // A tiny lane keeps only its sign: a zero of that sign.
    static Floats flushed(Floats v) {
        const __m256i bits = _mm256_castps_si256(v);
        const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi32(0x7FFFFFFF));
        const __mmask8 tiny = _mm256_cmplt_epi32_mask(magnitude, _mm256_set1_epi32(0x00800000));
        return _mm256_castsi256_ps(
            _mm256_mask_and_epi32(bits, tiny, bits, _mm256_set1_epi32(INT32_MIN)));
    }

    static Wide flushed(Wide v) {
        const __m512i bits = _mm512_castpd_si512(v);
        const __m512i sign = _mm512_set1_epi64(INT64_MIN);
        const __m512d magnitude = _mm512_castsi512_pd(_mm512_andnot_si512(sign, bits));
        const __mmask8 tiny =
            _mm512_cmp_pd_mask(magnitude, _mm512_set1_pd(kSmallestStored), _CMP_LT_OS);
        return _mm512_castsi512_pd(_mm512_mask_and_epi64(bits, tiny, bits, sign));
    }

    // As SSE2's: doubling the bits drops the sign; the offset takes a zero to the top of the
    // signed range and the magnitudes up to 2^-126 to the bottom.
    static EdgeMask nearTheEdgeMask(Floats f) {
        const __m256i doubled = _mm256_slli_epi32(_mm256_castps_si256(f), 1);
        const __m256i offset = _mm256_add_epi32(doubled, _mm256_set1_epi32(0x7FFFFFFF));
        return _mm256_cmplt_epi32_mask(offset, _mm256_set1_epi32(INT32_MIN + 0x01000000));
    }
    static EdgeMask notFiniteMask(Floats f) {
        const __m256i magnitude =
            _mm256_and_si256(_mm256_castps_si256(f), _mm256_set1_epi32(0x7FFFFFFF));
        return _mm256_cmpgt_epi32_mask(magnitude, _mm256_set1_epi32(0x7F7FFFFF));
    }
    static EdgeMask either(EdgeMask a, EdgeMask b) { return static_cast<EdgeMask>(a | b); }
    static bool any(EdgeMask m) { return m != 0; }
};

}  // namespace lanes

}  // namespace tavrenix
