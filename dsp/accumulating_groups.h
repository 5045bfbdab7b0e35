// The accumulating path's groups of four samples, for any form L of the lanes
// (dsp/lane_operations.h). Each form's translation unit instantiates them for its own instruction
// set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/accumulating.h"
#include "dsp/lanes.h"

namespace tavrenix {

namespace accumulating {

// What groups of four samples run with: Feedback, Effect and PAN as each sample of a group must
// find them, and the gains they give, one value for all four lanes.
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

// The panned mix of four samples, added to the outputs or written over them. Left is written
// before right is read, as one sample at a time does: a host may hand the same buffer for both.
template <typename L, Outputs outputs>
inline void storeShares(float* left, float* right, typename L::Wide toLeft,
                        typename L::Wide toRight) {
    if constexpr (outputs == Outputs::AddedTo) {
        L::store(left, L::addedTo(left, toLeft));
        L::store(right, L::addedTo(right, toRight));
    } else {
        L::store(left, L::addedToZero(toLeft));
        L::store(right, L::addedToZero(toRight));
    }
}

// The line read for four samples writing the slots after w, at read positions r (each sample's
// w - back, in double precision): false, reading nothing, unless every read lies inside the ring
// without a wrap, in one run of consecutive slots, behind every slot the group writes.
template <typename L>
inline bool fourReads(const float* line, int32_t w, typename L::Wide r, typename L::Wide& delayed) {
    if (!L::noneBelowZero(r)) return false;  // a read that wraps, or a position not a number
    int32_t n0 = 0;
    typename L::Wide f{};
    if (!L::consecutiveSlots(r, n0, f)) return false;
    // The last lane reads slot n0 + 4, which must not be one that the group writes.
    if (n0 + lanes::kWidth > w) return false;
    assert(n0 >= 0 && n0 + lanes::kWidth < kRing && w + lanes::kWidth < kRing);
    delayed = L::interpolated(line + n0, f);
    return true;
}

// Four samples at once, writing the four slots after w, when their reads allow it: every read
// lies inside the ring without a wrap, in one run of consecutive slots, behind every slot the
// group writes. That holds for every delay of more than four samples but for the few samples
// after the write slot wraps; otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run one at a time.
template <typename L, Outputs outputs>
inline bool fourSamples(float* line, int32_t w, const double* backs, const float* in, float* left,
                        float* right, const GroupSettings<L>& s) {
    if (w + lanes::kWidth > kRing - 1) return false;
    typename L::Wide delayed{};
    if (!fourReads<L>(line, w, L::sub(L::slotsFrom(w + 1), L::load(backs)), delayed)) return false;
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

// Groups of four from sample k of a stretch on, for as long as each group can run at once: every
// sample of it finds Feedback, Effect and PAN as the settings hold them, and its reads allow it.
// Returns the first sample not done. Out of line, so that the loop has the registers to itself.
template <typename L, Outputs outputs = Outputs::AddedTo>
TAVRENIX_NOINLINE int32_t runGroups(const MixControls& fields, float* line, int32_t& w,
                                    const double* backs, const float* in, float* left, float* right,
                                    int32_t k, int32_t frames, const Settings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings<L> s(settings);
    int32_t slot = w;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (!lanes::heldForGroup(fields.fFeedback, s.feedbackBits) ||
            !lanes::heldForGroup(fields.fEffect, s.effectBits) ||
            !lanes::heldForGroup(fields.fPan, s.panBits) ||
            !fourSamples<L, outputs>(line, slot, backs + k, in + k, left + k, right + k, s)) {
            break;
        }
        slot += lanes::kWidth;
    }
    w = slot;
    return k;
}

// A gain for four samples, where its ramp has it at the shares still ahead.
template <typename L>
inline typename L::Wide gainsAt(const GainRamp& ramp, typename L::Wide remaining) {
    return L::sub(L::splat(ramp.to), L::mul(L::splat(ramp.delta), remaining));
}

// Four samples while ramps run, as the ramped one-sample form (dsp/accumulating_path.h) does them:
// the cross-fade's tap read as the sweep's is, both reads under the same conditions.
template <typename L, Outputs outputs>
inline bool fourRampedSamples(float* line, int32_t w, const double* backs, const float* in,
                              float* left, float* right, const RampedSettings& s, int32_t k) {
    if (w + lanes::kWidth > kRing - 1) return false;
    const typename L::Wide slots = L::slotsFrom(w + 1);
    typename L::Wide delayed{};
    if (!fourReads<L>(line, w, L::sub(slots, L::load(backs)), delayed)) return false;
    // The shares ahead after each of the four samples, as the one-sample form works them out:
    // (ahead - k - lane) exactly, then times 1 / length.
    const typename L::Wide lanesOn = L::slotsFrom(k);
    if (s.fading) {
        typename L::Wide faded{};
        if (!fourReads<L>(line, w, L::sub(slots, L::splat(s.fadingBack)), faded)) return false;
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

// Ramped groups from sample k of a stretch on, for as long as each group can run at once. The
// ramps hold every value the samples run with, so no field is read.
template <typename L, Outputs outputs = Outputs::AddedTo>
TAVRENIX_NOINLINE int32_t runRampedGroups(float* line, int32_t& w, const double* backs,
                                          const float* in, float* left, float* right, int32_t k,
                                          int32_t frames, const RampedSettings& settings) {
    const RampedSettings s = settings;
    int32_t slot = w;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (!fourRampedSamples<L, outputs>(line, slot, backs + k, in + k, left + k, right + k, s,
                                           k)) {
            break;
        }
        slot += lanes::kWidth;
    }
    w = slot;
    return k;
}

}  // namespace accumulating

}  // namespace tavrenix
