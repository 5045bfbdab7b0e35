#include "dsp/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(TAVRENIX_AVX2_LANES)
#include <cpuid.h>
#endif

#include "dsp/baseline_lanes.h"

namespace tavrenix {

namespace dispatch {

namespace {

#if defined(TAVRENIX_AVX2_LANES)
// CPUID's feature bits: leaf 1's ECX, leaf 7's EBX.
constexpr unsigned kOsxsave = 1u << 27;
constexpr unsigned kAvx = 1u << 28;
constexpr unsigned kAvx2 = 1u << 5;
constexpr unsigned kAvx512F = 1u << 16;
constexpr unsigned kAvx512Dq = 1u << 17;
constexpr unsigned kAvx512Bw = 1u << 30;
constexpr unsigned kAvx512Vl = 1u << 31;
// XCR0's state components: SSE and YMM; the opmask registers, the upper halves of ZMM0 to 15,
// and ZMM16 to 31.
constexpr unsigned kYmmState = 0x6;
constexpr unsigned kZmmState = 0xE6;

// XCR0, read with XGETBV; only where CPUID reports OSXSAVE, which says the instruction is there.
unsigned enabledState() {
    unsigned low = 0;
    unsigned high = 0;
    __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    static_cast<void>(high);
    return low;
}
#endif

// The loader may run this before anything else in the library: it asks the processor itself.
Processor askTheProcessor() {
    Processor p{false, false};
#if defined(TAVRENIX_AVX2_LANES)
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (__get_cpuid_max(0, nullptr) < 7 || !__get_cpuid(1, &a, &b, &c, &d)) return p;
    if ((c & (kOsxsave | kAvx)) != (kOsxsave | kAvx)) return p;
    const unsigned state = enabledState();
    __cpuid_count(7, 0, a, b, c, d);
    p.avx2 = (state & kYmmState) == kYmmState && (b & kAvx2) != 0;
    constexpr unsigned kAvx512 = kAvx512F | kAvx512Dq | kAvx512Bw | kAvx512Vl;
    p.avx512 = p.avx2 && (state & kZmmState) == kZmmState && (b & kAvx512) == kAvx512;
#endif
    return p;
}

// The user hears of a setting that names no form, once, when the library loads: the host's
// standard error is the one place a plug-in can say so without a host's help.
Form chooseForThisProcess() {
    const char* setting = std::getenv(kSetting);
    if (setting != nullptr && *setting != '\0' && !namesAForm(setting)) {
        std::fprintf(stderr,
                     "tavrenix: %s=%s names no form of the lanes (baseline, avx2, avx512); the "
                     "processor chooses\n",
                     kSetting, setting);
    }
    return choose(thisProcessor(), setting);
}

bool is(const char* setting, const char* name) {
    return setting != nullptr && std::strcmp(setting, name) == 0;
}

}  // namespace

Processor thisProcessor() {
    static const Processor processor = askTheProcessor();
    return processor;
}

bool builtWithAvx2() {
#if defined(TAVRENIX_AVX2_LANES)
    return true;
#else
    return false;
#endif
}

bool builtWithAvx512() {
#if defined(TAVRENIX_AVX512_LANES)
    return true;
#else
    return false;
#endif
}

bool namesAForm(const char* setting) {
    return is(setting, "baseline") || is(setting, "avx2") || is(setting, "avx512");
}

Form choose(Processor processor, const char* setting) {
    const bool avx2 = processor.avx2 && builtWithAvx2();
    const bool avx512 = avx2 && processor.avx512 && builtWithAvx512();
    if (is(setting, "baseline") || !avx2) return Form::kBaseline;
    // "avx512", like no setting, takes the widest form there is.
    if (is(setting, "avx2")) return Form::kAvx2;
    return avx512 ? Form::kAvx512 : Form::kAvx2;
}

// First called while the library loads (each path fixes its groups then), before any host can
// reach an instance.
Form chosen() {
    static const Form form = chooseForThisProcess();
    return form;
}

const char* nameOf(Form form) {
    switch (form) {
        case Form::kAvx512:
            return "AVX-512";
        case Form::kAvx2:
            return "AVX2";
        case Form::kBaseline:
            break;
    }
    return lanes::kBaselineName;
}

}  // namespace dispatch

}  // namespace tavrenix
