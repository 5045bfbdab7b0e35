// Both paths' groups in the AVX2 form. Everything that code outside this file shares (the paths'
// common headers, the sweep, the fields, the standard library) is included first, for the
// baseline, so that no inline function the baseline calls is ever compiled here for AVX2: the
// linker could otherwise hand the baseline that copy. Only the templates of the groups and the
// AVX2 operations follow, inside the target region, and only the two functions below are
// instantiated from them.
#include <immintrin.h>

#include <cassert>
#include <cstdint>
#include <cstring>

#include "dsp/accumulating.h"
#include "dsp/cos_table.h"
#include "dsp/delay_line.h"
#include "dsp/lanes.h"
#include "dsp/lanes_sse2.h"
#include "dsp/mix_controls.h"
#include "dsp/ramps.h"
#include "dsp/replacing.h"
#include "dsp/subnormals.h"
#include "dsp/sweep_positions.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

#include "dsp/accumulating_groups.h"
#include "dsp/lane_operations.h"
#include "dsp/lanes_avx2.h"
#include "dsp/replacing_groups.h"
#include "dsp/sweep_lanes.h"

namespace tavrenix {
namespace lanes {
using Avx2 = Operations<Avx2Ops>;
}

int32_t accumulating::runGroupsAvx2(const MixControls& fields, float* line, int32_t& w,
                                    const double* backs, const float* in, float* left, float* right,
                                    int32_t k, int32_t frames, const Settings& settings) {
    return runGroups<lanes::Avx2>(fields, line, w, backs, in, left, right, k, frames, settings);
}

int32_t accumulating::runWritingGroupsAvx2(const MixControls& fields, float* line, int32_t& w,
                                           const double* backs, const float* in, float* left,
                                           float* right, int32_t k, int32_t frames,
                                           const Settings& settings) {
    return runGroups<lanes::Avx2, Outputs::Written>(fields, line, w, backs, in, left, right, k,
                                                    frames, settings);
}

int32_t accumulating::runRampedGroupsAvx2(float* line, int32_t& w, const double* backs,
                                          const float* in, float* left, float* right, int32_t k,
                                          int32_t frames, const RampedSettings& settings) {
    return runRampedGroups<lanes::Avx2>(line, w, backs, in, left, right, k, frames, settings);
}

int32_t accumulating::runWritingRampedGroupsAvx2(float* line, int32_t& w, const double* backs,
                                                 const float* in, float* left, float* right,
                                                 int32_t k, int32_t frames,
                                                 const RampedSettings& settings) {
    return runRampedGroups<lanes::Avx2, Outputs::Written>(line, w, backs, in, left, right, k,
                                                          frames, settings);
}

int32_t replacing::runGroupsAvx2(const MixControls& fields, float* line, int32_t& w,
                                 const int32_t* distances, const float* in, float* left,
                                 float* right, int32_t k, int32_t frames,
                                 const Settings& settings) {
    return runGroups<lanes::Avx2>(fields, line, w, distances, in, left, right, k, frames, settings);
}

void sweep::sinPositionsAvx2(SweepVariant variant, const float* tables, int32_t updates, float step,
                             double low, double span, float* positions) {
    sinPositionsEither<4>(variant, tables, updates, step, low, span, positions);
}

}  // namespace tavrenix

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
