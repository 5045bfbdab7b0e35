// The accumulating path's groups of samples, four or as many as a form's registers hold, for any
// form L of the lanes (dsp/lane_operations.h). Each form's translation unit instantiates them for
// its own instruction set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/accumulating.h"
#include "dsp/lanes.h"

namespace tavrenix {

namespace accumulating {

// What groups of samples run with: Feedback, Effect and PAN as each sample of a group must
// find them, and the gains they give, one value for all lanes.
template <typename L>
struct GroupSettings {
    uint32_t feedbackBits;
    uint32_t effectBits;
    uint32_t panBits;
    typename L::Splat feedback;
    typename L::Splat effect;
    typename L::Splat gainLeft;
    typename L::Splat gainRight;

    explicit GroupSettings(const Settings& s)
        : feedbackBits(bitsOf(s.feedback)),
          effectBits(bitsOf(s.effect)),
          panBits(bitsOf(s.gains.pan)),
          feedback(L::splat(s.feedback)),
          effect(L::splat(s.effect)),
          gainLeft(L::splat(s.gains.left)),
          gainRight(L::splat(s.gains.right)) {}
};

// The panned mix of a group's samples, added to the outputs or written over them. Left is written
// before right is read, as one sample at a time does: a host may hand the same buffer for both.
template <typename L, Outputs outputs>
inline void storeShares(float* left, float* right, typename L::Wide toLeft,
                        typename L::Wide toRight) {
    if constexpr (outputs == Outputs::AddedTo) {
        L::store(left, L::addedTo(left, toLeft));
        L::store(right, L::addedTo(right, toRight));
    } else {
        typename L::Floats leftOut{}, rightOut{};
        L::addedToZero(toLeft, toRight, leftOut, rightOut);
        L::store(left, leftOut);
        L::store(right, rightOut);
    }
}

// The line read for a group's samples writing the slots after w, at read positions r (each
// sample's w - back, in double precision): false, reading nothing, unless every read lies inside
// the ring without a wrap, in one run of consecutive slots, behind every slot the group writes.
template <typename L>
inline bool groupReads(const float* line, int32_t w, typename L::Wide r,
                       typename L::Wide& delayed) {
    if (!L::noneBelowZero(r)) return false;  // a read that wraps, or a position not a number
    int32_t n0 = 0;
    typename L::Wide f{};
    if (!L::consecutiveSlots(r, n0, f)) return false;
    // The last lane reads slot n0 + width, which must not be one that the group writes.
    if (n0 + L::kWidth > w) return false;
    assert(n0 >= 0 && n0 + L::kWidth < kRing && w + L::kWidth < kRing);
    delayed = L::interpolated(line + n0, f);
    return true;
}

// A group's samples at once, writing the slots after w, when their reads allow it: every read
// lies inside the ring without a wrap, in one run of consecutive slots, behind every slot the
// group writes. That holds for every delay of more than a group's samples but for the few samples
// after the write slot wraps; otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run in a narrower group or one at a time.
template <typename L, Outputs outputs>
inline bool groupSamples(float* line, int32_t w, const double* backs, const float* in, float* left,
                         float* right, const GroupSettings<L>& s) {
    if (w + L::kWidth > kRing - 1) return false;
    typename L::Wide delayed{};
    if (!groupReads<L>(line, w, L::sub(L::slotsFrom(w + 1), L::load(backs)), delayed)) return false;
    const typename L::Floats xs = L::loadFloats(in);
    const typename L::Wide x = L::widen(xs);
    const typename L::Floats written = L::narrow(L::add(x, L::mul(s.feedback, delayed)));
    if (L::inputNearTheEdge(xs, written)) return false;
    // Stored at once: at short delays the next group reads these slots.
    L::store(line + w + 1, written);
    const typename L::Wide y = L::add(x, L::mul(s.effect, delayed));
    storeShares<L, outputs>(left, right, L::mul(s.gainLeft, y), L::mul(s.gainRight, y));
    return true;
}

// One group of form L from sample k, where every sample of it finds Feedback, Effect and PAN as
// the settings hold them and its reads allow it: the samples it ran, or none.
template <typename L, Outputs outputs, bool screened>
inline int32_t oneGroup(const MixControls& fields, float* line, int32_t slot, const double* backs,
                        const float* in, float* left, float* right, int32_t k, int32_t frames,
                        const GroupSettings<L>& s) {
    constexpr int32_t width = L::kWidth;
    // A wide group, tried before a narrow one, is screened: its first sample's read must lie more
    // than a group back (groupReads), and one that cannot run for its delay is told so before it
    // reads any field. A form's only width rarely fails, and is spared the test.
    const bool ran =
        k + width <= frames && (!screened || backs[k] > width) &&
        lanes::heldForGroup<width>(fields.fFeedback, s.feedbackBits) &&
        lanes::heldForGroup<width>(fields.fEffect, s.effectBits) &&
        lanes::heldForGroup<width>(fields.fPan, s.panBits) &&
        groupSamples<L, outputs>(line, slot, backs + k, in + k, left + k, right + k, s);
    return ran ? width : 0;
}

// Groups from sample k of a stretch on, for as long as each group can run at once: groups of form
// L, or, where one cannot (its delay too short for so wide a group, or too few samples left) and
// the form has a narrower one N, a group of N. Returns the first sample not done. Out of line, so
// that the loop has the registers to itself.
template <typename L, Outputs outputs = Outputs::AddedTo, typename N = L>
TAVRENIX_NOINLINE int32_t runGroups(const MixControls& fields, float* line, int32_t& w,
                                    const double* backs, const float* in, float* left, float* right,
                                    int32_t k, int32_t frames, const Settings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings<L> s(settings);
    const GroupSettings<N> narrow(settings);
    // The wide groups need buffers a wide group apart; the block asked only for a narrow one's.
    const bool wide = L::kWidth == N::kWidth || lanes::groupsAllowed(in, left, right, L::kWidth);
    int32_t slot = w;
    while (true) {
        int32_t ran = wide ? oneGroup<L, outputs, (L::kWidth > N::kWidth)>(
                                 fields, line, slot, backs, in, left, right, k, frames, s)
                           : 0;
        if constexpr (L::kWidth != N::kWidth) {
            if (ran == 0) {
                ran = oneGroup<N, outputs, false>(fields, line, slot, backs, in, left, right, k,
                                                  frames, narrow);
            }
        }
        if (ran == 0) break;
        k += ran;
        slot += ran;
    }
    w = slot;
    return k;
}

// A gain for a group's samples, where its ramp has it at the shares still ahead.
template <typename L>
inline typename L::Wide gainsAt(const GainRamp& ramp, typename L::Wide remaining) {
    return L::sub(L::splat(ramp.to), L::mul(L::splat(ramp.delta), remaining));
}

// A group's samples while ramps run, as the ramped one-sample form (dsp/accumulating_path.h) does
// them: the cross-fade's tap read as the sweep's is, both reads under the same conditions.
template <typename L, Outputs outputs>
inline bool rampedGroupSamples(float* line, int32_t w, const double* backs, const float* in,
                               float* left, float* right, const RampedSettings& s, int32_t k) {
    if (w + L::kWidth > kRing - 1) return false;
    const typename L::Wide slots = L::slotsFrom(w + 1);
    typename L::Wide delayed{};
    if (!groupReads<L>(line, w, L::sub(slots, L::load(backs)), delayed)) return false;
    // The shares ahead after each of the group's samples, as the one-sample form works them out:
    // (ahead - k - lane) exactly, then times 1 / length.
    const typename L::Wide lanesOn = L::slotsFrom(k);
    if (s.fading) {
        typename L::Wide faded{};
        if (!groupReads<L>(line, w, L::sub(slots, L::splat(s.fadingBack)), faded)) return false;
        const typename L::Wide fadeRemaining =
            L::mul(L::splat(s.perSample), L::sub(L::splat(s.fadeAhead), lanesOn));
        delayed = L::add(delayed, L::mul(L::sub(faded, delayed), fadeRemaining));
    }
    const typename L::Wide remaining =
        L::mul(L::splat(s.perSample), L::sub(L::splat(s.gainsAhead), lanesOn));
    const typename L::Floats xs = L::loadFloats(in);
    const typename L::Wide x = L::widen(xs);
    const typename L::Floats written =
        L::narrow(L::add(x, L::mul(gainsAt<L>(s.feedback, remaining), delayed)));
    if (L::inputNearTheEdge(xs, written)) return false;
    L::store(line + w + 1, written);
    const typename L::Wide y = L::add(x, L::mul(gainsAt<L>(s.effect, remaining), delayed));
    storeShares<L, outputs>(left, right, L::mul(gainsAt<L>(s.left, remaining), y),
                            L::mul(gainsAt<L>(s.right, remaining), y));
    return true;
}

// One ramped group of form L from sample k, where its reads allow it: the samples it ran, or none.
template <typename L, Outputs outputs>
inline int32_t oneRampedGroup(float* line, int32_t slot, const double* backs, const float* in,
                              float* left, float* right, int32_t k, int32_t frames,
                              const RampedSettings& s) {
    constexpr int32_t width = L::kWidth;
    const bool ran =
        k + width <= frames &&
        rampedGroupSamples<L, outputs>(line, slot, backs + k, in + k, left + k, right + k, s, k);
    return ran ? width : 0;
}

// Ramped groups from sample k of a stretch on, for as long as each group can run at once, wide or
// narrow as runGroups has them. The ramps hold every value the samples run with, so no field is
// read.
template <typename L, Outputs outputs = Outputs::AddedTo, typename N = L>
TAVRENIX_NOINLINE int32_t runRampedGroups(float* line, int32_t& w, const double* backs,
                                          const float* in, float* left, float* right, int32_t k,
                                          int32_t frames, const RampedSettings& settings) {
    const RampedSettings s = settings;
    const bool wide = L::kWidth == N::kWidth || lanes::groupsAllowed(in, left, right, L::kWidth);
    int32_t slot = w;
    while (true) {
        int32_t ran =
            wide ? oneRampedGroup<L, outputs>(line, slot, backs, in, left, right, k, frames, s) : 0;
        if constexpr (L::kWidth != N::kWidth) {
            if (ran == 0) {
                ran = oneRampedGroup<N, outputs>(line, slot, backs, in, left, right, k, frames, s);
            }
        }
        if (ran == 0) break;
        k += ran;
        slot += ran;
    }
    w = slot;
    return k;
}

}  // namespace accumulating

}  // namespace tavrenix
