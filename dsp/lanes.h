// Four samples at a time: what the two paths share to run their line arithmetic on SSE2 lanes.
// Every operation here is the IEEE operation that the one-sample form performs (a float widened
// to double, a double product, sum or difference, a double rounded to float), lane by lane and in
// the same order, so four lanes give the very bits that four passes of the one-sample form give.
// SSE2 is part of every x86-64 processor; nothing here depends on anything newer.
#pragma once

#include <emmintrin.h>

#include <cstdint>

#include "dsp/delay_line.h"

namespace lanes {

// Samples per group. The sweep still steps one sample at a time; only the line's reads, the
// feedback write and the mix run four at once.
constexpr int32_t kWidth = 4;

// Samples in a stretch: the paths step the sweep through a stretch before the line runs through
// it, keeping each sample's delay on the stack meanwhile (half a kilobyte of doubles).
constexpr int32_t kStretch = 64;

// Four values in double precision, as two pairs.
struct Wide {
    __m128d low;   // samples 0 and 1
    __m128d high;  // samples 2 and 3
};

inline Wide widen(__m128 v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
inline __m128 narrow(Wide v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.low), _mm_cvtpd_ps(v.high)); }
inline Wide load(const float* p) { return widen(_mm_loadu_ps(p)); }
inline Wide load(const double* p) { return {_mm_loadu_pd(p), _mm_loadu_pd(p + 2)}; }

// Four samples from the host's buffers, each read as fromHost reads it: a subnormal one as a zero
// of its sign. A value that is not a number compares false and is kept.
inline Wide loadFromHost(const float* p) {
    const __m128 v = _mm_loadu_ps(p);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 tiny = _mm_cmplt_ps(_mm_and_ps(v, magnitude), _mm_set1_ps(0x1p-126f));
    return widen(_mm_andnot_ps(_mm_and_ps(tiny, magnitude), v));
}
// Four doubles as stored() stores each: the nearest float, or a zero of its sign when tiny.
inline __m128 narrowStored(Wide v) {
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF));
    const __m128d smallest = _mm_set1_pd(kSmallestStored);
    const auto flushed = [&](__m128d d) {
        const __m128d tiny = _mm_cmplt_pd(_mm_and_pd(d, magnitude), smallest);
        return _mm_andnot_pd(_mm_and_pd(tiny, magnitude), d);
    };
    return narrow({flushed(v.low), flushed(v.high)});
}

// The quick test that spares nearly every group the two above: whether any lane of the given
// floats is subnormal or a smallest normal float (of either sign), not zero. A read that finds
// none holds no subnormal number; a store, rounded to float, that finds none is either away from
// the edge of the normal range or a zero that the rounding already gave the value's sign, so the
// rule changes nothing. A group that finds one runs one sample at a time instead, where each
// sample applies the rule exactly. Three integer operations a vector: doubling the bits drops the
// sign; the offset takes a zero to the top of the signed range and the magnitudes up to 2^-126
// to the bottom.
inline __m128i nearTheEdgeMask(__m128 f) {
    const __m128i doubled = _mm_slli_epi32(_mm_castps_si128(f), 1);
    const __m128i offset = _mm_add_epi32(doubled, _mm_set1_epi32(0x7FFFFFFF));
    return _mm_cmplt_epi32(offset, _mm_set1_epi32(INT32_MIN + 0x01000000));
}
template <typename... Floats>
inline bool nearTheEdge(__m128 first, Floats... rest) {
    __m128i any = nearTheEdgeMask(first);
    ((any = _mm_or_si128(any, nearTheEdgeMask(rest))), ...);
    return TAVRENIX_UNLIKELY(_mm_movemask_epi8(any) != 0);
}


// The slots first, first + 1, first + 2 and first + 3, as doubles.
inline Wide slotsFrom(int32_t first) {
    const __m128d base = _mm_set1_pd(first);
    return {_mm_add_pd(base, _mm_set_pd(1.0, 0.0)), _mm_add_pd(base, _mm_set_pd(3.0, 2.0))};
}
// False when any lane is below 0 or not a number.
inline bool noneBelowZero(Wide v) {
    const __m128d zero = _mm_setzero_pd();
    return (_mm_movemask_pd(_mm_cmpge_pd(v.low, zero)) &
            _mm_movemask_pd(_mm_cmpge_pd(v.high, zero))) == 3;
}
inline Wide add(Wide a, Wide b) { return {_mm_add_pd(a.low, b.low), _mm_add_pd(a.high, b.high)}; }
inline Wide sub(Wide a, Wide b) { return {_mm_sub_pd(a.low, b.low), _mm_sub_pd(a.high, b.high)}; }
inline Wide mul(Wide a, Wide b) { return {_mm_mul_pd(a.low, b.low), _mm_mul_pd(a.high, b.high)}; }
// One value for all four lanes, on the side where the one-sample form writes it.
inline Wide sub(__m128d a, Wide b) { return {_mm_sub_pd(a, b.low), _mm_sub_pd(a, b.high)}; }
inline Wide mul(__m128d a, Wide b) { return {_mm_mul_pd(a, b.low), _mm_mul_pd(a, b.high)}; }
inline Wide sub(Wide a, __m128d b) { return {_mm_sub_pd(a.low, b), _mm_sub_pd(a.high, b)}; }

// What an output buffer of four samples holds, read as the host's, plus a share of the mix,
// stored by the rule: quickly where no value lies at the edge, exactly where one does.
inline __m128 addedTo(const float* out, Wide share) {
    const __m128 held = _mm_loadu_ps(out);
    const __m128 sum = narrow(add(widen(held), share));
    if (!nearTheEdge(held, sum)) return sum;
    return narrowStored(add(loadFromHost(out), share));
}

// Where four read positions (none below 0) fall in the line: the whole slot of each, truncated
// toward zero as a cast of each does, and the fraction past it. True only when the slots are one
// run, first to first + 3, so that the group's reads can be loaded at once.
inline bool consecutiveSlots(Wide r, int32_t& first, Wide& fraction) {
    const __m128i low = _mm_cvttpd_epi32(r.low);
    const __m128i high = _mm_cvttpd_epi32(r.high);
    const __m128i slots = _mm_unpacklo_epi64(low, high);
    first = _mm_cvtsi128_si32(slots);
    const __m128i run = _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(slots, run)) != 0xFFFF) return false;
    fraction = {_mm_sub_pd(r.low, _mm_cvtepi32_pd(low)), _mm_sub_pd(r.high, _mm_cvtepi32_pd(high))};
    return true;
}

// The line between each of four consecutive slots from `at` and the slot after it, as the
// one-sample form interpolates: line[n] * (1 - f) + line[n + 1] * f.
inline Wide interpolated(const float* at, Wide f) {
    return add(mul(load(at), sub(_mm_set1_pd(1.0), f)), mul(load(at + 1), f));
}

// True when a and b (byte addresses) are one buffer or lie at least a group apart.
inline bool sameOrApart(const void* a, const void* b) {
    const auto distance = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b);
    constexpr uintptr_t kGroupBytes = kWidth * sizeof(float);
    return distance == 0 || (distance >= kGroupBytes && uintptr_t{0} - distance >= kGroupBytes);
}

// A group reads its four inputs before it writes any output, where the one-sample form writes
// the outputs of sample i before it reads the input of sample i + 1. The two agree unless the
// host's buffers overlap in part, one shifted against another by less than a group: then every
// sample of the block runs alone.
inline bool groupsAllowed(const float* in, const float* left, const float* right) {
    return sameOrApart(in, left) && sameOrApart(in, right) && sameOrApart(left, right);
}

// Whether each of four reads of a field, one for each sample of a group, finds the bits the
// group runs with. The reads stop at the first that does not: the group then runs one sample at a
// time, and each of its samples reads the field afresh.
template <typename Field>
inline bool heldForGroup(const Field& field, uint32_t bits) {
    return bitsOf(field.get()) == bits && bitsOf(field.get()) == bits &&
           bitsOf(field.get()) == bits && bitsOf(field.get()) == bits;
}

}  // namespace lanes
