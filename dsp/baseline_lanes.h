// The form of the lanes that every processor of its kind runs: SSE2 on x86-64, NEON on aarch64,
// WebAssembly's SIMD where the module is built with it (-msimd128), plain C++ anywhere else, or
// everywhere when the build asks for TAVRENIX_PORTABLE_LANES.
#pragma once

#include "dsp/lane_operations.h"

#if defined(TAVRENIX_PORTABLE_LANES)
#include "dsp/lanes_portable.h"
#elif defined(__SSE2__) || defined(_M_X64)
#include "dsp/lanes_sse2.h"
#elif defined(__aarch64__) && defined(__ARM_NEON)
#include "dsp/lanes_neon.h"
#elif defined(__wasm_simd128__)
#include "dsp/lanes_wasm.h"
#else
#include "dsp/lanes_portable.h"
#endif

namespace tavrenix {

namespace lanes {

#if defined(TAVRENIX_PORTABLE_LANES) ||                                                        \
    !(defined(__SSE2__) || defined(_M_X64) || (defined(__aarch64__) && defined(__ARM_NEON)) || \
      defined(__wasm_simd128__))
using Baseline = Operations<PortableOps>;
constexpr const char* kBaselineName = "portable";
#elif defined(__wasm_simd128__)
using Baseline = Operations<WasmSimdOps>;
constexpr const char* kBaselineName = "WebAssembly SIMD";
#elif defined(__SSE2__) || defined(_M_X64)
using Baseline = Operations<Sse2Ops>;
constexpr const char* kBaselineName = "SSE2";
#else
using Baseline = Operations<NeonOps>;
constexpr const char* kBaselineName = "NEON";
#endif

}  // namespace lanes

}  // namespace tavrenix
