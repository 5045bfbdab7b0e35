// One program of the bank, and the order in which selecting it applies its values.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/relaxed.h"

namespace tavrenix {

// The seven values exactly as the host sent them (never clamped: the floors and ceilings apply
// only to what the instance derives from them) and a name. A new program holds every
// parameter's program value (params/parameters.h).
struct SweepDelayProgram {
    static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminating zero

    SweepDelayProgram();

    Relaxed<float> fDelay;
    Relaxed<float> fFeedback;
    Relaxed<float> fEffect;
    Relaxed<float> fPan;
    Relaxed<float> fRange;
    Relaxed<float> fSweepTime;
    Relaxed<float> fSweep;
    char name[kNameSize];
};

}  // namespace tavrenix
