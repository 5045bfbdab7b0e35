#include "dsp/dispatch.h"

#include <cstdlib>
#include <cstring>

#include "dsp/baseline_lanes.h"

namespace tavrenix {

namespace dispatch {

namespace {

bool processorHasAvx2() {
#if defined(TAVRENIX_AVX2_LANES)
    // The loader may run this before libgcc's own initialisation has read the processor.
    __builtin_cpu_init();
    // True only where the operating system also saves the wide registers (libgcc checks XCR0).
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

Form chooseForThisProcess() { return choose(processorHasAvx2(), std::getenv(kSetting)); }

}  // namespace

bool builtWithAvx2() {
#if defined(TAVRENIX_AVX2_LANES)
    return true;
#else
    return false;
#endif
}

Form choose(bool hasAvx2, const char* setting) {
    if (!hasAvx2 || !builtWithAvx2()) return Form::kBaseline;
    if (setting != nullptr && std::strcmp(setting, "baseline") == 0) return Form::kBaseline;
    return Form::kAvx2;
}

// First called while the library loads (each path fixes its groups then), before any host can
// reach an instance.
Form chosen() {
    static const Form form = chooseForThisProcess();
    return form;
}

const char* nameOf(Form form) { return form == Form::kAvx2 ? "AVX2" : lanes::kBaselineName; }

}  // namespace dispatch

}  // namespace tavrenix
