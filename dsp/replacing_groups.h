// The replacing path's groups of samples, four or as many as a form's registers hold, for any form
// L of the lanes (dsp/lane_operations.h). Each form's translation unit instantiates them for its
// own instruction set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/lanes.h"
#include "dsp/replacing.h"

namespace tavrenix {

namespace replacing {

// What groups of samples run with: Feedback and Effect as each sample of a group must find them,
// one value for all lanes.
template <typename L>
struct GroupSettings {
    uint32_t feedbackBits;
    uint32_t effectBits;
    typename L::Splat feedback;
    typename L::Splat effect;

    explicit GroupSettings(const Settings& s)
        : feedbackBits(bitsOf(s.feedback)),
          effectBits(bitsOf(s.effect)),
          feedback(L::splat(s.feedback)),
          effect(L::splat(s.effect)) {}
};

// A group's samples at once, writing the slots after w, when their reads allow it: all read the
// same distance back (the whole-sample delay changes rarely, even while the sweep moves), so their
// reads are one run of consecutive slots; the run lies inside the ring without a wrap, at least
// two groups back, which every delay of two groups or more gives but for the few samples after
// the write slot wraps. Otherwise, and where a value lies at the edge of the normal range, nothing
// is written and the samples run in a narrower group or one at a time.
template <typename L>
inline bool groupSamples(float* line, int32_t w, const int32_t* distances, const float* in,
                         float* left, float* right, const GroupSettings<L>& s) {
    if (w + L::kWidth > kRing - 1) return false;
    if (!L::allEqual(distances)) return false;
    const int32_t distance = distances[0];
    const int32_t r = w + 1 - distance;
    if (r < 0 || distance < shortestGroupDistance(L::kWidth)) return false;
    assert(r + L::kWidth <= w + 1 && w + L::kWidth < kRing);

    const typename L::Wide delayed = L::load(line + r);
    const typename L::Floats xs = L::loadFloats(in);
    const typename L::Wide x = L::widen(xs);
    const typename L::Floats written = L::narrow(L::add(x, L::mul(s.feedback, delayed)));
    const typename L::Floats y = L::narrow(L::add(x, L::mul(s.effect, delayed)));
    if (L::inputNearTheEdge(xs, written, y)) return false;
    L::store(line + w + 1, written);
    L::store(left, y);
    L::store(right, y);
    return true;
}

// One group of form L from sample k, where every sample of it finds Feedback and Effect as the
// settings hold them and its reads allow it: the samples it ran, or none.
template <typename L, bool screened>
inline int32_t oneGroup(const MixControls& fields, float* line, int32_t slot,
                        const int32_t* distances, const float* in, float* left, float* right,
                        int32_t k, int32_t frames, const GroupSettings<L>& s) {
    constexpr int32_t width = L::kWidth;
    // A wide group, tried before a narrow one, is screened: one that cannot run for its delay
    // (groupSamples) is told so before it reads any field. A form's only width is spared the test.
    const bool ran = k + width <= frames &&
                     (!screened || distances[k] >= shortestGroupDistance(width)) &&
                     lanes::heldForGroup<width>(fields.fFeedback, s.feedbackBits) &&
                     lanes::heldForGroup<width>(fields.fEffect, s.effectBits) &&
                     groupSamples<L>(line, slot, distances + k, in + k, left + k, right + k, s);
    return ran ? width : 0;
}

// Groups from sample k of a stretch on, for as long as each group can run at once: groups of form
// L, or, where one cannot and the form has a narrower one N, a group of N. Returns the first
// sample not done. Out of line, so that the loop has the registers to itself.
template <typename L, typename N = L>
TAVRENIX_NOINLINE int32_t runGroups(const MixControls& fields, float* line, int32_t& w,
                                    const int32_t* distances, const float* in, float* left,
                                    float* right, int32_t k, int32_t frames,
                                    const Settings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings<L> s(settings);
    const GroupSettings<N> narrow(settings);
    // The wide groups need buffers a wide group apart; the block asked only for a narrow one's.
    const bool wide = L::kWidth == N::kWidth || lanes::groupsAllowed(in, left, right, L::kWidth);
    int32_t slot = w;
    while (true) {
        int32_t ran = wide ? oneGroup<L, (L::kWidth > N::kWidth)>(fields, line, slot, distances, in,
                                                                  left, right, k, frames, s)
                           : 0;
        if constexpr (L::kWidth != N::kWidth) {
            if (ran == 0) {
                ran = oneGroup<N, false>(fields, line, slot, distances, in, left, right, k, frames,
                                         narrow);
            }
        }
        if (ran == 0) break;
        k += ran;
        slot += ran;
    }
    w = slot;
    return k;
}

}  // namespace replacing

}  // namespace tavrenix
