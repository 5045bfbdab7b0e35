// Four samples at a time: what the two paths share to run their line arithmetic in lanes. A
// group's arithmetic is described once, here and in the paths, in terms of a few lane operations;
// each processor's form supplies them: SSE2 on x86-64, NEON on aarch64, plain C++ anywhere else
// (and on x86-64 when the build forces it, so that the form is tested). Every lane operation is
// the IEEE operation that the one-sample form performs (a float widened to double, a double
// product, sum or difference, a double rounded to float), lane by lane and in the same order, so
// four lanes give the very bits that four passes of the one-sample form give, in every form.
#pragma once

#include <cstdint>

#include "dsp/delay_line.h"

#if defined(TAVRENIX_PORTABLE_LANES)
#include "dsp/lanes_portable.h"
#elif defined(__SSE2__) || defined(_M_X64)
#include "dsp/lanes_sse2.h"
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "dsp/lanes_neon.h"
#else
#include "dsp/lanes_portable.h"
#endif

namespace lanes {

// Samples per group. The sweep still steps one sample at a time; only the line's reads, the
// feedback write and the mix run four at once.
constexpr int32_t kWidth = 4;

// Samples in a stretch: the paths step the sweep through a stretch before the line runs through
// it, keeping each sample's delay on the stack meanwhile (half a kilobyte of doubles).
constexpr int32_t kStretch = 64;

// The name of the form in use, as the tests and benchmarks report it.
#if defined(TAVRENIX_PORTABLE_LANES) || \
    !(defined(__SSE2__) || defined(_M_X64) || (defined(__aarch64__) && defined(__ARM_NEON)))
constexpr const char* kForm = "portable";
#elif defined(__SSE2__) || defined(_M_X64)
constexpr const char* kForm = "SSE2";
#else
constexpr const char* kForm = "NEON";
#endif

// What each form supplies (dsp/lanes_*.h):
//   Floats, Wide, Splat     four floats; four doubles; one double in every lane
//   loadFloats, store, load, splat, widen, narrow
//   add, sub, mul           lane by lane, and with a Splat on the side the one-sample form has it
//   slotsFrom(first)        the slots first to first + 3, as doubles
//   noneBelowZero(w)        false when any lane is below 0 or not a number
//   consecutiveSlots(r, first, fraction)
//                           where four read positions (none below 0) fall in the line: the whole
//                           slot of each, truncated toward zero as a cast does, and the fraction
//                           past it; true only when the slots are one run, first to first + 3
//   allEqual(values)        whether four int32 values are one and the same
//   flushed(Floats)         each lane as fromHost reads it: a subnormal one as a zero of its sign
//   flushed(Wide)           each lane a zero of its sign where stored() would store one
//   nearTheEdgeMask, either, any
//                           the lanes of four floats that are subnormal or a smallest normal float
//                           (of either sign), not zero; the union of two such; whether any is set

inline Wide load(const float* p) { return widen(loadFloats(p)); }

// Four samples from the host's buffers, each read as fromHost reads it. A value that is not a
// number is kept.
inline Wide loadFromHost(const float* p) { return widen(flushed(loadFloats(p))); }
// Four doubles as stored() stores each: the nearest float, or a zero of its sign when tiny.
inline Floats narrowStored(Wide v) { return narrow(flushed(v)); }

// The quick test that spares nearly every group the two above: whether any lane of the given
// floats is subnormal or a smallest normal float, not zero. A read that finds none holds no
// subnormal number; a store, rounded to float, that finds none is either away from the edge of
// the normal range or a zero that the rounding already gave the value's sign, so the rule changes
// nothing. A group that finds one runs one sample at a time instead, where each sample applies the
// rule exactly.
template <typename... More>
inline bool nearTheEdge(Floats first, More... rest) {
    EdgeMask mask = nearTheEdgeMask(first);
    ((mask = either(mask, nearTheEdgeMask(rest))), ...);
    return TAVRENIX_UNLIKELY(any(mask));
}

// What an output buffer of four samples holds, read as the host's, plus a share of the mix,
// stored by the rule: quickly where no value lies at the edge, exactly where one does.
inline Floats addedTo(const float* out, Wide share) {
    const Floats held = loadFloats(out);
    const Floats sum = narrow(add(widen(held), share));
    if (!nearTheEdge(held, sum)) return sum;
    return narrowStored(add(loadFromHost(out), share));
}

// The line between each of four consecutive slots from `at` and the slot after it, as the
// one-sample form interpolates: line[n] * (1 - f) + line[n + 1] * f.
inline Wide interpolated(const float* at, Wide f) {
    return add(mul(load(at), sub(splat(1.0), f)), mul(load(at + 1), f));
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
