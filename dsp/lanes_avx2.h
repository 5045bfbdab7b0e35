// The lane operations on AVX2: four doubles in one register, where SSE2 needs two, and each
// conversion between four floats and four doubles one instruction. Only x86-64 processors that
// report AVX2 run them (dsp/dispatch.h). Included only inside a target("avx2") region, after
// every header that code outside the region shares, dsp/lanes_sse2.h among them (see
// dsp/avx2_groups.cpp): what is defined here must never be compiled for, or linked into, the
// baseline.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "dsp/lanes_sse2.h"
#include "dsp/subnormals.h"

namespace tavrenix {

namespace lanes {

// What works on four floats or four int32 values (Floats, EdgeMask, loadFloats, store, allEqual,
// flushed(Floats), nearTheEdgeMask, either, any) is SSE2's, as the baseline has it. Its header is
// included before the target region, so the baseline's own copies stay baseline code; inlined
// here it takes the AVX encoding. Everything on doubles is AVX's own.
struct Avx2Ops : Sse2Ops {
    using Wide = __m256d;   // four doubles
    using Splat = __m256d;  // one double in every lane: a Wide, here
    using Sse2Ops::flushed;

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

    static Wide flushed(Wide v) {
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFF));
        const __m256d tiny =
            _mm256_cmp_pd(_mm256_and_pd(v, magnitude), _mm256_set1_pd(kSmallestStored), _CMP_LT_OS);
        return _mm256_andnot_pd(_mm256_and_pd(tiny, magnitude), v);
    }
};

}  // namespace lanes

}  // namespace tavrenix
