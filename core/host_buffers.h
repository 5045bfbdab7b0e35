// The panned mix over the buffers a host hands an adapter, however they lie: what the LV2 and
// VST 3 editions both need, so that they cannot disagree on a layout.
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"

namespace tavrenix {

// Plays `frames` samples of writePannedMix's sound from `in` over `left` and `right`. The usual
// host keeps the input apart from the outputs, or works in place on one of them: the mix is
// written straight over the outputs, the input read where it lies (each sample's input is read
// before its outputs are written). Anything else (outputs that share memory, an input shifted
// against an output) has the input copied to `scratch` first, the outputs cleared and the mix
// added, as the VST call does it, in pieces of `scratchFrames`: within one piece that is the mix
// added to cleared outputs for a copy of the input. No frames, or fewer than none, do nothing.
void playOverHostBuffers(SweepDelayCore& core, const float* in, float* left, float* right,
                         int32_t frames, float* scratch, int32_t scratchFrames);

}  // namespace tavrenix
