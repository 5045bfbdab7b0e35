// Which form of the lanes the paths run, chosen once, when the library is loaded, from what the
// processor reports: AVX2 where the processor (and its operating system) supports it and the
// build holds that form, the baseline otherwise. Every form gives the very same bits, so the
// choice changes only the cost.
//
// The setting TAVRENIX_LANES is a user's: "baseline" forces the baseline on any processor (for a
// user who suspects the processor's wide instructions, and for the tests, which run each form);
// "avx2" asks for AVX2 where the processor has it, as when unset. Any other text names no form:
// the library says so in one line on standard error as it loads, and the processor chooses. No
// setting can make a processor without AVX2 run one AVX2 instruction.
#pragma once

#include <cstdint>

namespace tavrenix {

namespace dispatch {

enum class Form : int32_t { kBaseline, kAvx2 };

constexpr const char* kSetting = "TAVRENIX_LANES";

// The choice for a processor that has AVX2 or not, under the setting's text (null when unset).
// An empty or unknown text forces nothing.
Form choose(bool processorHasAvx2, const char* setting);

// Whether a setting's text names a form (an unset or empty one names none and asks for none).
bool namesAForm(const char* setting);

// The choice of this process: worked out once, at load, and the same ever after.
Form chosen();

// "AVX2", or the baseline's name ("SSE2", "NEON" or "portable"), as tests and benchmarks report.
const char* nameOf(Form form);

// Whether this build holds the AVX2 form at all.
bool builtWithAvx2();

// What a path calls for its groups in the form chosen, and which form that is.
template <typename Runner>
struct Chosen {
    Runner run;
    Form form;
};

template <typename Runner>
Chosen<Runner> pick(Runner baseline, Runner avx2) {
    if (chosen() == Form::kAvx2 && avx2 != nullptr) return {avx2, Form::kAvx2};
    return {baseline, Form::kBaseline};
}

// A path's AVX2 function where the build holds the form, no function where it does not.
#if defined(TAVRENIX_AVX2_LANES)
#define TAVRENIX_IF_AVX2(function) function
#else
#define TAVRENIX_IF_AVX2(function) nullptr
#endif

}  // namespace dispatch

}  // namespace tavrenix
