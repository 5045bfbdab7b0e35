#include "dsp/dispatch.h"

#include <cstdio>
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

// The user hears of a setting that names no form, once, when the library loads: the host's
// standard error is the one place a plug-in can say so without a host's help.
Form chooseForThisProcess() {
    const char* setting = std::getenv(kSetting);
    if (setting != nullptr && *setting != '\0' && !namesAForm(setting)) {
        std::fprintf(stderr,
                     "tavrenix: %s=%s names no form of the lanes (baseline, avx2); the "
                     "processor chooses\n",
                     kSetting, setting);
    }
    return choose(processorHasAvx2(), setting);
}

}  // namespace

bool builtWithAvx2() {
#if defined(TAVRENIX_AVX2_LANES)
    return true;
#else
    return false;
#endif
}

bool namesAForm(const char* setting) {
    return setting != nullptr &&
           (std::strcmp(setting, "baseline") == 0 || std::strcmp(setting, "avx2") == 0);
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
