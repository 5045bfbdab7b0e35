#include "vst3/sounds.h"

#include <algorithm>
#include <cmath>

#include "dsp/tail.h"
#include "params/spread.h"
#include "vst3/abi/processor.h"
#include "vst3/steps.h"

namespace tavrenix {
namespace vst3 {

uint32_t tailOf(const SweepDelayCore& core) {
    const SweepDelayState& line = core.view();
    const double farthest = std::max(
        {line.sweepMax.get(), line.sweepPos.get(), line.delayBase.get(), line.restDelay.get()});
    // A tap reads between two slots: the later of them, and one more for the rounding.
    const double longest = std::ceil(farthest * line.samplesPerPosition) + 2.0;
    const double ringing = ringingSamples(line.fFeedback.get(), longest);
    return ringing < static_cast<double>(kInfiniteTail) ? static_cast<uint32_t>(ringing)
                                                        : kInfiniteTail;
}

// PAN's place holds Spread's step; the stereo effect keeps PAN at its centre.
void StereoSound::set(int32_t index, float value) {
    if (index == kPan) {
        effect.setSpread(stepOf(value, kNumSpreadMarks));
    } else {
        effect.setParameter(index, value);
    }
}

void StereoSound::ramp(int32_t index, float value) {
    if (index == kPan) {
        effect.rampSpread(stepOf(value, kNumSpreadMarks));
    } else {
        effect.rampParameter(index, value);
    }
}

uint32_t StereoSound::tailSamples() const {
    return std::max(tailOf(effect.left()), tailOf(effect.right()));
}

}  // namespace vst3
}  // namespace tavrenix
