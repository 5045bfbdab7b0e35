// The accumulating path's groups of four samples, for any form L of the lanes
// (dsp/lane_operations.h). Each form's translation unit instantiates them for its own instruction
// set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/accumulating.h"
#include "dsp/lanes.h"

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

// Four samples at once, writing the four slots after w, when their reads allow it: every read
// lies inside the ring without a wrap, in one run of consecutive slots, behind every slot the
// group writes. That holds for every delay of more than four samples but for the few samples
// after the write slot wraps; otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run one at a time.
template <typename L, Outputs outputs>
inline bool fourSamples(float* line, int32_t w, const double* backs, const float* in, float* left,
                        float* right, const GroupSettings<L>& s) {
    if (w + lanes::kWidth > kRing - 1) return false;
    // Each sample's read position as it works out its own, w - back in double precision.
    const typename L::Wide r = L::sub(L::slotsFrom(w + 1), L::load(backs));
    if (!L::noneBelowZero(r)) return false;  // a read that wraps, or a position not a number
    int32_t n0 = 0;
    typename L::Wide f{};
    if (!L::consecutiveSlots(r, n0, f)) return false;
    // The last lane reads slot n0 + 4, which must not be one that the group writes.
    if (n0 + lanes::kWidth > w) return false;
    assert(n0 >= 0 && n0 + lanes::kWidth < kRing && w + lanes::kWidth < kRing);

    const typename L::Wide delayed = L::interpolated(line + n0, f);
    const typename L::Floats xs = L::loadFloats(in);
    const typename L::Wide x = L::widen(xs);
    const typename L::Floats written = L::narrow(L::add(x, L::mul(s.feedback, delayed)));
    if (L::inputNearTheEdge(xs, written)) return false;
    // Stored at once: at short delays the next group reads these slots.
    L::store(line + w + 1, written);
    const typename L::Wide y = L::add(x, L::mul(s.effect, delayed));
    // Left is written before right is read, as one sample at a time does: a host may hand the same
    // buffer for both outputs.
    if constexpr (outputs == Outputs::AddedTo) {
        L::store(left, L::addedTo(left, L::mul(s.gainLeft, y)));
        L::store(right, L::addedTo(right, L::mul(s.gainRight, y)));
    } else {
        L::store(left, L::addedToZero(L::mul(s.gainLeft, y)));
        L::store(right, L::addedToZero(L::mul(s.gainRight, y)));
    }
    return true;
}

// Groups of four from sample k of a stretch on, for as long as each group can run at once: every
// sample of it finds Feedback, Effect and PAN as the settings hold them, and its reads allow it.
// Returns the first sample not done. Out of line, so that the loop has the registers to itself.
template <typename L, Outputs outputs = Outputs::AddedTo>
TAVRENIX_NOINLINE int32_t runGroups(const SweepDelayState& fields, float* line, int32_t& w,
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

}  // namespace accumulating
