// The arithmetic modes the audio paths are designed for, whatever the host has set.
#pragma once

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define TAVRENIX_HAS_MXCSR 1
#endif

// Many hosts run their audio threads with flush-to-zero and denormals-are-zero switched on, and
// some plug-ins switch them on merely by being loaded; a host may even change the rounding mode.
// The sound of this effect is fixed to the last bit, tiny values included, and so are the delay
// positions and rates that a parameter change works out. So every call from the host runs with
// IEEE behaviour (no flushing, round to nearest) and gives the host its own modes back on the way
// out. Reading and writing the control register is a pair of instructions, nothing a block would
// notice.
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
#else
    DesignedFloatingPoint() = default;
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
#endif
};
