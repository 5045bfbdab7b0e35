// Four samples at a time: what the two paths share to run their line arithmetic in lanes. A
// group's arithmetic is described once, in dsp/lane_operations.h and in the paths' group templates,
// in terms of a few lane operations; each form supplies them (dsp/lanes_*.h): the baseline of each
// processor (SSE2 on x86-64, NEON on aarch64, plain C++ anywhere else, and on x86-64 when the
// build forces it, so that the form is tested) and AVX2 on the x86-64 processors that report it
// (dsp/dispatch.h chooses once, at load). This header holds what no form changes. Every lane
// operation is the IEEE operation that the one-sample form performs (a float widened to double, a
// double product, sum or difference, a double rounded to float), lane by lane and in the same
// order, so four lanes give the very bits that four passes of the one-sample form give, in every
// form.
#pragma once

#include <cstdint>
#include <utility>

#include "dsp/delay_line.h"

namespace tavrenix {

namespace lanes {

// Samples in the narrowest group, which every form runs. The sweep still steps one sample at a
// time; only the line's reads, the feedback write and the mix run four at once, or, in a form whose
// registers hold more (AVX-512's eight), as many as they hold where the delay allows.
constexpr int32_t kWidth = 4;

// Samples in a stretch: the paths step the sweep through a stretch before the line runs through
// it, keeping each sample's delay on the stack meanwhile (a kilobyte of doubles). The longer the
// stretch, the less its fixed costs weigh on each sample; 128 is where they stop mattering.
constexpr int32_t kStretch = 128;

// What each form's operations supply, as static members of one struct (dsp/lanes_*.h):
//   Floats, Wide, Splat     four floats; four doubles; one double in every lane (or eight of each,
//                           in AVX-512's wide groups: a form's width is what its Floats hold)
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
//   notFiniteMask           the lanes of four floats that are an infinity or not a number

// 1 when a and b (byte addresses) are one buffer or lie at least a group of `width` apart, else
// 0: the distance from a to b, modulo 2^64, is 0 or lies from a group's bytes to 2^64 less them,
// which one unsigned compare of the distance less a group tells. Every block asks it of its
// buffers, so it is worked out with no branch.
inline uint32_t sameOrApartBit(const void* a, const void* b, int32_t width) {
    const auto distance = reinterpret_cast<uintptr_t>(a) - reinterpret_cast<uintptr_t>(b);
    const uintptr_t groupBytes = static_cast<uintptr_t>(width) * sizeof(float);
    return static_cast<uint32_t>(distance == 0) |
           static_cast<uint32_t>(distance - groupBytes <= uintptr_t{0} - 2 * groupBytes);
}

// A group reads its inputs before it writes any output, where the one-sample form writes the
// outputs of sample i before it reads the input of sample i + 1. The two agree unless the host's
// buffers overlap in part, one shifted against another by less than a group: then every sample of
// the block runs alone (or, for a wider group, in groups of four only).
inline bool groupsAllowed(const float* in, const float* left, const float* right,
                          int32_t width = kWidth) {
    return (sameOrApartBit(in, left, width) & sameOrApartBit(in, right, width) &
            sameOrApartBit(left, right, width)) != 0;
}

// Whether each of `width` reads of a field, one for each sample of a group, finds the bits the
// group runs with. The reads stop at the first that does not: the group then runs one sample at a
// time, and each of its samples reads the field afresh.
// Written out read by read, as the one-sample form reads them.
template <typename Field, int32_t... sample>
inline bool heldForEach(const Field& field, uint32_t bits,
                        std::integer_sequence<int32_t, sample...>) {
    return ((static_cast<void>(sample), bitsOf(field.get()) == bits) && ...);
}

template <int32_t width, typename Field>
inline bool heldForGroup(const Field& field, uint32_t bits) {
    return heldForEach(field, bits, std::make_integer_sequence<int32_t, width>{});
}

}  // namespace lanes

}  // namespace tavrenix
