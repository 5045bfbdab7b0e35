// The arithmetic modes the audio paths are designed for, whatever the host has set.
#pragma once

#include <cstdint>

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define TAVRENIX_HAS_MXCSR 1
#elif defined(__aarch64__) && defined(__GNUC__)
#define TAVRENIX_HAS_FPCR 1
#endif

namespace tavrenix {

// Many hosts run their audio threads with flush-to-zero and denormals-are-zero switched on, and
// some plug-ins switch them on merely by being loaded; a host may even change the rounding mode.
// The sound of this effect is fixed to the last bit, tiny values included, and so are the delay
// positions and rates that a parameter change works out. So every call from the host runs with
// IEEE behaviour (no flushing, round to nearest) and gives the host its own modes back on the way
// out. Reading and writing the control register (MXCSR on x86-64, FPCR on aarch64) is a pair of
// instructions, nothing a block would notice. Subnormal numbers are kept out of what the paths
// store by their own arithmetic (dsp/subnormals.h), the same on every processor.
class DesignedFloatingPoint {
public:
#if defined(TAVRENIX_HAS_MXCSR)
    DesignedFloatingPoint() : hosts(_mm_getcsr()) {
        const unsigned designed = hosts & ~(kFlushToZero | kDenormalsAreZero | kRoundingMode);
        changed = designed != hosts;
        if (changed) _mm_setcsr(designed);
    }
    ~DesignedFloatingPoint() {
        if (changed) _mm_setcsr(hosts);
    }
#elif defined(TAVRENIX_HAS_FPCR)
    DesignedFloatingPoint() : hosts(__builtin_aarch64_get_fpcr64()) {
        const uint64_t designed =
            hosts & ~(kFlushToZero | kRoundingMode | kDefaultNaN | kAlternateHandling);
        changed = designed != hosts;
        if (changed) __builtin_aarch64_set_fpcr64(designed);
    }
    ~DesignedFloatingPoint() {
        if (changed) __builtin_aarch64_set_fpcr64(hosts);
    }
#else
    // WebAssembly and the processors without such a register always round to nearest and keep
    // subnormals. Not a defaulted constructor: a compiler would take each guard for an unused
    // variable.
    DesignedFloatingPoint() {}
#endif
    DesignedFloatingPoint(const DesignedFloatingPoint&) = delete;
    DesignedFloatingPoint& operator=(const DesignedFloatingPoint&) = delete;

private:
#if defined(TAVRENIX_HAS_MXCSR)
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kRoundingMode = 0x6000;  // 00: round to nearest
    unsigned hosts;
    bool changed;
#elif defined(TAVRENIX_HAS_FPCR)
    // FPCR: FZ flushes subnormal inputs and results, RMode 00 rounds to nearest, DN would replace
    // every NaN's payload with the default one.
    static constexpr uint64_t kFlushToZero = uint64_t{1} << 24;
    static constexpr uint64_t kRoundingMode = uint64_t{3} << 22;
    static constexpr uint64_t kDefaultNaN = uint64_t{1} << 25;
    // FIZ and AH (processors with the alternate floating-point behaviours): inputs flushed to
    // zero, and x86-like handling of NaNs and of tininess.
    static constexpr uint64_t kAlternateHandling = 0x3;
    uint64_t hosts;
    bool changed;
#endif
};

}  // namespace tavrenix
