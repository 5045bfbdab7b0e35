// The core's step of the sweep through a stretch of a block, before the line runs through it.
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/hints.h"
#include "dsp/sweep.h"

namespace tavrenix {

// Steps the sweep through the first `frames` samples of a stretch and records how far behind the
// write slot each of them reads: the sweep's step of the sample, then sweepPos read afresh and
// turned into a delay by delayOf, again only when its bits have changed (most samples find it as
// the last update left it). Out of line, so that the loop has the registers to itself.
template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
TAVRENIX_NOINLINE void SweepDelayCore::traceStretch(sweep::Trace<Delay>& trace, Delay* delays,
                                                    int32_t frames, DelayOf delayOf) {
    SweepMotion m = motion;
    float position = trace.position;
    Delay delay = trace.delay;
    for (int32_t k = 0; k < frames; ++k) {
        sweep::advance<variant, timing>(*this, m, schedule, sweepReach);
        const float positionNow = sweepPos.get();
        if (TAVRENIX_UNLIKELY(bitsOf(positionNow) != bitsOf(position))) {
            position = positionNow;
            delay = delayOf(position);
        }
        delays[k] = delay;
    }
    motion = m;
    trace = sweep::Trace<Delay>{position, delay};
}

}  // namespace tavrenix
