#pragma once

#include <cstddef>

#include "shell/relaxed.h"

// One program of the bank: the seven values exactly as the host sent them (never clamped: the
// floors and ceilings apply only to what the instance derives from them) and a name.
struct SweepDelayProgram {
    static constexpr std::size_t kNameSize = 24;  // 23 characters and the terminating zero

    SweepDelayProgram();

    Relaxed<float> fDelay{0.1f};
    Relaxed<float> fFeedback{0.25f};
    Relaxed<float> fEffect{0.5f};
    Relaxed<float> fPan{0.5f};
    Relaxed<float> fRange{0.2f};
    Relaxed<float> fSweepTime{0.2f};
    Relaxed<float> fSweep{0.9f};  // 0.9 selects the Sin sweep
    char name[kNameSize];
};
