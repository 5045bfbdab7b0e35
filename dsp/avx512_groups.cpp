// Both paths' groups in the AVX-512 form: groups of eight where the delay allows them, of four
// where only those fit. As in dsp/avx2_groups.cpp, everything that code outside this file shares
// is included first, for the baseline; the AVX2 operations that the groups of four use come next,
// compiled for AVX2 as that form's own file compiles them, so that whichever copy the linker keeps
// suits both; only then the templates of the groups and the AVX-512 operations, inside the
// AVX-512 region, and only the functions below are instantiated from them. The groups of four
// here run on a type of their own, so that none of their functions shares a name with the AVX2
// form's.
// GCC 12's own AVX-512 intrinsics start their conversions from a register deliberately left
// undefined, which its uninitialised-use analysis reports once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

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

#include "dsp/lanes_avx2.h"

#if defined(__clang__)
#pragma clang attribute pop
#pragma clang attribute push(__attribute__((target("avx2,avx512f,avx512dq,avx512bw,avx512vl"))), \
                             apply_to = function)
#else
#pragma GCC pop_options
#pragma GCC push_options
#pragma GCC target("avx2,avx512f,avx512dq,avx512bw,avx512vl")
#endif

#include "dsp/accumulating_groups.h"
#include "dsp/lane_operations.h"
#include "dsp/lanes_avx512.h"
#include "dsp/replacing_groups.h"
#include "dsp/sweep_lanes.h"

namespace tavrenix {
namespace lanes {
struct Avx512NarrowOps : Avx2Ops {};
using Avx512 = Operations<Avx512Ops>;
using Avx512Narrow = Operations<Avx512NarrowOps>;
}  // namespace lanes

using lanes::Avx512;
using lanes::Avx512Narrow;

int32_t accumulating::runGroupsAvx512(const MixControls& fields, float* line, int32_t& w,
                                      const double* backs, const float* in, float* left,
                                      float* right, int32_t k, int32_t frames,
                                      const Settings& settings) {
    return runGroups<Avx512, Outputs::AddedTo, Avx512Narrow>(fields, line, w, backs, in, left,
                                                             right, k, frames, settings);
}

int32_t accumulating::runWritingGroupsAvx512(const MixControls& fields, float* line, int32_t& w,
                                             const double* backs, const float* in, float* left,
                                             float* right, int32_t k, int32_t frames,
                                             const Settings& settings) {
    return runGroups<Avx512, Outputs::Written, Avx512Narrow>(fields, line, w, backs, in, left,
                                                             right, k, frames, settings);
}

int32_t accumulating::runRampedGroupsAvx512(float* line, int32_t& w, const double* backs,
                                            const float* in, float* left, float* right, int32_t k,
                                            int32_t frames, const RampedSettings& settings) {
    return runRampedGroups<Avx512, Outputs::AddedTo, Avx512Narrow>(line, w, backs, in, left, right,
                                                                   k, frames, settings);
}

int32_t accumulating::runWritingRampedGroupsAvx512(float* line, int32_t& w, const double* backs,
                                                   const float* in, float* left, float* right,
                                                   int32_t k, int32_t frames,
                                                   const RampedSettings& settings) {
    return runRampedGroups<Avx512, Outputs::Written, Avx512Narrow>(line, w, backs, in, left, right,
                                                                   k, frames, settings);
}

int32_t replacing::runGroupsAvx512(const MixControls& fields, float* line, int32_t& w,
                                   const int32_t* distances, const float* in, float* left,
                                   float* right, int32_t k, int32_t frames,
                                   const Settings& settings) {
    return runGroups<Avx512, Avx512Narrow>(fields, line, w, distances, in, left, right, k, frames,
                                           settings);
}

void sweep::sinPositionsAvx512(SweepVariant variant, const float* tables, int32_t updates,
                               float step, double low, double span, float* positions) {
    sinPositionsEither<8>(variant, tables, updates, step, low, span, positions);
}

}  // namespace tavrenix

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
