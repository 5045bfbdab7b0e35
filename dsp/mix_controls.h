// The gains that the host's parameter thread sets and every sample of either path reads afresh.
#pragma once

#include "dsp/relaxed.h"

namespace tavrenix {

struct MixControls {
    Relaxed<float> fFeedback;  // Feedback as sent: the feedback gain
    Relaxed<float> fEffect;    // Effect after its floor: the gain of the delayed signal
    Relaxed<float> fPan;       // PAN as sent (the accumulating path only)
};

}  // namespace tavrenix
