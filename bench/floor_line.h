// The line arithmetic both kinds of floor kernel share, with the delay held or swept: one sample,
// or four at once, reading a given distance behind the write slot, exactly as the paths do (the
// subnormal rule included). What differs between the kinds is only where the distance comes from.
#pragma once

#include <cstdint>

#include "dsp/accumulating.h"
#include "dsp/baseline_lanes.h"
#include "dsp/delay_line.h"
#include "dsp/replacing.h"
#if defined(TAVRENIX_FLOOR_AVX2) && TAVRENIX_FLOOR_AVX2
#include "dsp/lanes_avx2.h"
#endif

using namespace tavrenix;

namespace tavrenix::floorkernel {

// The form of the lanes the kernels run: the baseline, or AVX2 in the module built for it
// throughout (bench/CMakeLists.txt).
#if defined(TAVRENIX_FLOOR_AVX2) && TAVRENIX_FLOOR_AVX2
using L = lanes::Operations<lanes::Avx2Ops>;
#else
using L = lanes::Baseline;
#endif

// The replacing path: a whole-sample read, the mix written to both outputs.
struct ReplacingLine {
    static constexpr int32_t kRing = kReplacingRing;

    double feedback;
    double effect;
    int32_t w;  // the slot written last

    void sample(float* slots, const float* in, float* left, float* right, int32_t k,
                int32_t delay) {
        const float x = inputFromHost(in[k]);
        w = nextWriteSlot(w, kRing);
        const float delayed = slots[wrapReadSlot(w - delay, kRing)];
        slots[w] = feedbackWrite(x, feedback, delayed);
        const float y = stored(mix(x, effect, delayed));
        left[k] = y;
        right[k] = y;
    }

    // Four samples reading `delay` back, when the caller has found that the reads and writes need
    // no wrap and the reads lie behind the group's writes. False, with nothing written, where a
    // value lies at the edge of the normal range: those samples run one at a time.
    bool four(float* slots, const float* in, float* left, float* right, int32_t delay) {
        const L::Wide delayed = L::load(slots + w + 1 - delay);
        const L::Floats xs = L::loadFloats(in);
        const L::Wide x = L::widen(xs);
        const L::Floats written = L::narrow(L::add(x, L::mul(L::splat(feedback), delayed)));
        const L::Floats y = L::narrow(L::add(x, L::mul(L::splat(effect), delayed)));
        if (L::inputNearTheEdge(xs, written, y)) return false;
        L::store(slots + w + 1, written);
        L::store(left, y);
        L::store(right, y);
        w += lanes::kWidth;
        return true;
    }
};

// The accumulating path: an interpolated read, the panned mix added to both outputs.
struct AccumulatingLine {
    static constexpr int32_t kRing = kAccumulatingRing;

    double feedback;
    double effect;
    double leftGain;
    double rightGain;
    int32_t w;

    void sample(float* slots, const float* in, float* left, float* right, int32_t k, double back) {
        const float x = inputFromHost(in[k]);
        w = nextWriteSlot(w, kRing);
        const double r = wrapReadPosition(w - back, kRing);
        const auto n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n == kRing - 1 ? 0 : n + 1;
        const double delayed = slots[n] * (1.0 - f) + slots[b] * f;
        slots[w] = feedbackWrite(x, feedback, delayed);
        const double y = mix(x, effect, delayed);
        left[k] = stored(fromHost(left[k]) + leftGain * y);
        right[k] = stored(fromHost(right[k]) + rightGain * y);
    }

    // Four samples reading `backs` behind the slots they write, while the reads and writes need no
    // wrap, the reads are one run of consecutive slots and lie behind the group's writes, and no
    // value lies at the edge of the normal range; otherwise false, with nothing written.
    // The distances are one for all four lanes (a Splat) or one each (a Wide).
    template <typename Backs>
    bool four(float* slots, const float* in, float* left, float* right, Backs backs) {
        if (w + lanes::kWidth > kRing - 1) return false;
        const L::Wide r = L::sub(L::slotsFrom(w + 1), backs);
        if (!L::noneBelowZero(r)) return false;
        int32_t n0 = 0;
        L::Wide f{};
        if (!L::consecutiveSlots(r, n0, f) || n0 + lanes::kWidth > w) return false;
        const L::Wide delayed = L::interpolated(slots + n0, f);
        const L::Floats xs = L::loadFloats(in);
        const L::Wide x = L::widen(xs);
        const L::Floats written = L::narrow(L::add(x, L::mul(L::splat(feedback), delayed)));
        if (L::inputNearTheEdge(xs, written)) return false;
        L::store(slots + w + 1, written);
        const L::Wide y = L::add(x, L::mul(L::splat(effect), delayed));
        L::store(left, L::addedTo(left, L::mul(L::splat(leftGain), y)));
        L::store(right, L::addedTo(right, L::mul(L::splat(rightGain), y)));
        w += lanes::kWidth;
        return true;
    }
};

}  // namespace tavrenix::floorkernel
