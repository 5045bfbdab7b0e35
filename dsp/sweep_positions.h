// The delay positions of a stretch's Sin updates in the widest form of the lanes this process runs
// (dsp/dispatch.h), for either variant of the sweep: dsp/sweep_lanes.h's arithmetic, built once in
// each form's own file as the groups are.
#pragma once

#include <cstdint>

#include "dsp/dispatch.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

using SinPositionsRunner = void (*)(SweepVariant variant, const float* tables, int32_t updates,
                                    float step, double low, double span, float* positions);
const dispatch::Chosen<SinPositionsRunner>& chosenSinPositions();

// The forms' own, where the build holds them (dsp/avx2_groups.cpp, dsp/avx512_groups.cpp).
void sinPositionsAvx2(SweepVariant variant, const float* tables, int32_t updates, float step,
                      double low, double span, float* positions);
void sinPositionsAvx512(SweepVariant variant, const float* tables, int32_t updates, float step,
                        double low, double span, float* positions);

}  // namespace sweep
}  // namespace tavrenix
