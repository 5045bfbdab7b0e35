// What every form of the lanes builds from its processor's operations (dsp/lanes.h lists them):
// the reads and stores by the subnormal rule and the line's interpolation, written once for all
// forms. A template, so that each form's translation unit compiles it for that form's
// instruction set: the AVX2 form includes this header only inside its target region.
#pragma once

#include "dsp/delay_line.h"
#include "dsp/lanes.h"

namespace tavrenix {

namespace lanes {

template <typename Ops>
struct Operations : Ops {
    using Ops::load;
    using typename Ops::EdgeMask;
    using typename Ops::Floats;
    using typename Ops::Wide;

    // Samples per group: as many as the form's Floats hold.
    static constexpr int32_t kWidth = static_cast<int32_t>(sizeof(Floats) / sizeof(float));

    static Wide load(const float* p) { return Ops::widen(Ops::loadFloats(p)); }

    // A group's samples from the host's buffers, each read as fromHost reads it. A value that is
    // not a number is kept.
    static Wide loadFromHost(const float* p) {
        return Ops::widen(Ops::flushed(Ops::loadFloats(p)));
    }
    // A group's doubles as stored() stores each: the nearest float, or a zero of its sign when
    // tiny.
    static Floats narrowStored(Wide v) { return Ops::narrow(Ops::flushed(v)); }

    // The quick test that spares nearly every group the two above: whether any lane of the
    // given floats is subnormal or a smallest normal float, not zero. A read that finds none
    // holds no subnormal number; a store, rounded to float, that finds none is either away from
    // the edge of the normal range or a zero that the rounding already gave the value's sign, so
    // the rule changes nothing. A group that finds one runs one sample at a time instead, where
    // each sample applies the rule exactly.
    template <typename... More>
    static bool nearTheEdge(Floats first, More... rest) {
        EdgeMask mask = Ops::nearTheEdgeMask(first);
        ((mask = Ops::either(mask, Ops::nearTheEdgeMask(rest))), ...);
        return TAVRENIX_UNLIKELY(Ops::any(mask));
    }

    // The same quick test with a group's input samples first, which also finds an input that is not
    // finite: one sample at a time reads it as +0.
    template <typename... More>
    static bool inputNearTheEdge(Floats input, More... rest) {
        EdgeMask mask = Ops::either(Ops::nearTheEdgeMask(input), Ops::notFiniteMask(input));
        ((mask = Ops::either(mask, Ops::nearTheEdgeMask(rest))), ...);
        return TAVRENIX_UNLIKELY(Ops::any(mask));
    }

    // What an output buffer of a group's samples holds, read as the host's, plus a share of the
    // mix, stored by the rule: quickly where no value lies at the edge, exactly where one does.
    static Floats addedTo(const float* out, Wide share) {
        const Floats held = Ops::loadFloats(out);
        const Floats sum = Ops::narrow(Ops::add(Ops::widen(held), share));
        if (!nearTheEdge(held, sum)) return sum;
        return narrowStored(Ops::add(loadFromHost(out), share));
    }

    // What addedTo gives for outputs that hold +0 throughout, without reading them, for both sides
    // at once: +0 plus each share (which turns a share of -0 into +0, as the sum does), stored by
    // the rule, with one quick test for the two. A side that lies away from the edge comes out the
    // same from the exact rule as from the quick one.
    static void addedToZero(Wide toLeft, Wide toRight, Floats& left, Floats& right) {
        const Wide sumLeft = Ops::add(Ops::splat(0.0), toLeft);
        const Wide sumRight = Ops::add(Ops::splat(0.0), toRight);
        left = Ops::narrow(sumLeft);
        right = Ops::narrow(sumRight);
        if (!nearTheEdge(left, right)) return;
        left = narrowStored(sumLeft);
        right = narrowStored(sumRight);
    }

    // The line between each of a group's consecutive slots from `at` and the slot after it, as the
    // one-sample form interpolates: line[n] * (1 - f) + line[n + 1] * f.
    static Wide interpolated(const float* at, Wide f) {
        return Ops::add(Ops::mul(load(at), Ops::sub(Ops::splat(1.0), f)),
                        Ops::mul(load(at + 1), f));
    }
};

}  // namespace lanes

}  // namespace tavrenix
