// Which form of the lanes the paths run, chosen once, when the library is loaded, from what the
// processor reports: AVX-512 or AVX2 where the processor (and its operating system) supports it
// and the build holds that form, the baseline otherwise. Every form gives the very same bits, so
// the choice changes only the cost.
//
// The setting TAVRENIX_LANES is a user's: "baseline" forces the baseline on any processor (for a
// user who suspects the processor's wide instructions, and for the tests, which run each form);
// "avx2" asks for AVX2 and "avx512" for AVX-512 where the processor has it, the next narrower
// form it has where it does not. Any other text names no form: the library says so in one line on
// standard error as it loads, and the processor chooses. No setting can make a processor run one
// instruction it lacks.
#pragma once

#include <cstdint>

namespace tavrenix {

namespace dispatch {

enum class Form : int32_t { kBaseline, kAvx2, kAvx512 };

constexpr const char* kSetting = "TAVRENIX_LANES";

// What the processor and its operating system support: AVX2 with the YMM state saved; AVX-512F,
// DQ, BW and VL with the opmask and ZMM state saved too.
struct Processor {
    bool avx2;
    bool avx512;
};

// This processor, from CPUID and XCR0 (none of either on other processors).
Processor thisProcessor();

// The choice for a processor under the setting's text (null when unset). An empty or unknown
// text forces nothing.
Form choose(Processor processor, const char* setting);

// Whether a setting's text names a form (an unset or empty one names none and asks for none).
bool namesAForm(const char* setting);

// The choice of this process: worked out once, at load, and the same ever after.
Form chosen();

// "AVX-512", "AVX2", or the baseline's name ("SSE2", "NEON" or "portable"), as tests and
// benchmarks report.
const char* nameOf(Form form);

// Whether this build holds the AVX2 form, and the AVX-512 form, at all.
bool builtWithAvx2();
bool builtWithAvx512();

// What a path calls for its groups in the form chosen, and which form that is.
template <typename Runner>
struct Chosen {
    Runner run;
    Form form;
};

template <typename Runner>
Chosen<Runner> pick(Runner baseline, Runner avx2, Runner avx512) {
    if (chosen() == Form::kAvx512 && avx512 != nullptr) return {avx512, Form::kAvx512};
    if (chosen() == Form::kAvx2 && avx2 != nullptr) return {avx2, Form::kAvx2};
    return {baseline, Form::kBaseline};
}

// A path's AVX2 or AVX-512 function where the build holds the form, no function where it does not.
#if defined(TAVRENIX_AVX2_LANES)
#define TAVRENIX_IF_AVX2(function) function
#else
#define TAVRENIX_IF_AVX2(function) nullptr
#endif
#if defined(TAVRENIX_AVX512_LANES)
#define TAVRENIX_IF_AVX512(function) function
#else
#define TAVRENIX_IF_AVX512(function) nullptr
#endif

}  // namespace dispatch

}  // namespace tavrenix
