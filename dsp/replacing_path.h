// The replacing path: reads the line a whole number of samples back, without interpolation, and
// writes one and the same mix to both outputs, without a pan. What it does with one sample is
// oneSample below; the block around it is the one both paths share (core/block.h).
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/delay_line.h"
#include "dsp/dispatch.h"
#include "dsp/hints.h"
#include "dsp/mix_controls.h"
#include "dsp/replacing.h"
#include "dsp/subnormals.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace replacing {

// Nothing is carried from sample to sample but the write slot: there is no pan.
struct NoPan {};

struct Path {
    static constexpr SweepVariant kVariant = SweepVariant::Plain;
    // Only the accumulating path, the LV2 edition's, ramps its changes.
    static constexpr bool kRamps = false;

    // How far back the read slot lies, in whole samples (see readDistance).
    using Delay = int32_t;
    static int32_t delayOf(double perPosition, float position) {
        return readDistance(position, perPosition);
    }

    using Mix = NoPan;
    static NoPan startMix(const MixControls&) { return {}; }

    using Settings = replacing::Settings;
    static Settings settings(const MixControls& fields, const NoPan&) {
        return Settings{fields.fFeedback.get(), fields.fEffect.get()};
    }

    static bool tooNearForGroups(int32_t distance) { return distance < kShortestGroupDistance; }

    // The rest of one sample, reading `distance` behind the slot after w: returns the slot it
    // wrote.
    static TAVRENIX_ALWAYS_INLINE int32_t oneSample(const MixControls& fields, float* line,
                                                    int32_t w, int32_t distance, float x, NoPan&,
                                                    float& left, float& right) {
        w = nextWriteSlot(w, kRing);
        const int32_t r = wrapReadSlot(w - distance, kRing);
        assert(r >= 0 && r < kRing && w >= 0 && w < kRing);
        const float delayed = line[r];

        line[w] = feedbackWrite(x, fields.fFeedback.get(), delayed);
        const float y = stored(mix(x, fields.fEffect.get(), delayed));
        left = y;
        right = y;
        return w;
    }

    static const dispatch::Chosen<GroupRunner>& groups() { return chosenGroups(); }
};

}  // namespace replacing
}  // namespace tavrenix
