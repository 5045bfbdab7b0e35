// The replacing path's groups of four samples, for any form L of the lanes (dsp/lane_operations.h).
// Each form's translation unit instantiates them for its own instruction set.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/lanes.h"
#include "dsp/replacing.h"

namespace tavrenix {

namespace replacing {

// What groups of four samples run with: Feedback and Effect as each sample of a group must find
// them, one value for all four lanes.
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

// Four samples at once, writing the four slots after w, when their reads allow it: all four read
// the same distance back (the whole-sample delay changes rarely, even while the sweep moves), so
// their reads are one run of consecutive slots; the run lies inside the ring without a wrap, at
// least two groups back, which every delay of eight samples or more gives but for the few samples
// after the write slot wraps. Otherwise, and where a value lies at the edge of the normal range,
// nothing is written and the samples run one at a time.
template <typename L>
inline bool fourSamples(float* line, int32_t w, const int32_t* distances, const float* in,
                        float* left, float* right, const GroupSettings<L>& s) {
    if (w + lanes::kWidth > kRing - 1) return false;
    if (!L::allEqual(distances)) return false;
    const int32_t distance = distances[0];
    const int32_t r = w + 1 - distance;
    if (r < 0 || distance < kShortestGroupDistance) return false;
    assert(r + lanes::kWidth <= w + 1 && w + lanes::kWidth < kRing);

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

// Groups of four from sample k of a stretch on, for as long as each group can run at once: every
// sample of it finds Feedback and Effect as the settings hold them, and its reads allow it.
// Returns the first sample not done. Out of line, so that the loop has the registers to itself.
template <typename L>
TAVRENIX_NOINLINE int32_t runGroups(const MixControls& fields, float* line, int32_t& w,
                                    const int32_t* distances, const float* in, float* left,
                                    float* right, int32_t k, int32_t frames,
                                    const Settings& settings) {
    // Copies that the compiler can keep in registers: nothing the loop writes may alias them.
    const GroupSettings<L> s(settings);
    int32_t slot = w;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (!lanes::heldForGroup(fields.fFeedback, s.feedbackBits) ||
            !lanes::heldForGroup(fields.fEffect, s.effectBits) ||
            !fourSamples<L>(line, slot, distances + k, in + k, left + k, right + k, s)) {
            break;
        }
        slot += lanes::kWidth;
    }
    w = slot;
    return k;
}

}  // namespace replacing

}  // namespace tavrenix
