// Sync: the SweepTime the core plays is the one the host's tempo gives (params/sync.h) while Sync
// is on, and the SweepTime parameter's while it is Off; and the host's process context, where the
// tempo and the transport come from. The same rules as the LV2 edition's (lv2/plugin.cpp), so
// that the two play the same bits for the same tempo and transport.
#include <cmath>

#include "dsp/delay_line.h"
#include "vst3/effect.h"

namespace tavrenix {
namespace vst3 {

// A SweepTime change only sets the sweep's rates, which the sweep takes up at its next turn, so
// a tempo change is heard as a SweepTime change is. The same value again changes nothing.
void Effect::sendSweepTime() {
    const float value = sync.sweepTime(applied[kSweepTime]);
    if (std::isnan(value) || bitsOf(value) == bitsOf(sweepTimeSent)) return;
    sweepTimeSent = value;
    if (played) {
        sound->ramp(kSweepTime, value);
    } else {
        sound->set(kSweepTime, value);
    }
}

// A tempo the host does not mark valid, or one that is none (NaN, infinite, zero, below), leaves
// the tempo as it was; the transport starts when a context says playing after one that said
// stopped, or in the first block since switching on.
void Effect::followContext(const ProcessContext* context) {
    if (context == nullptr) return;
    const uint32_t state = context->state;
    if ((state & ProcessContext::kTempoValid) != 0 && sync.takeTempo(context->tempo)) {
        sendSweepTime();
    }
    if (sync.takeTransport((state & ProcessContext::kPlaying) != 0)) sound->restartSweep();
}

}  // namespace vst3
}  // namespace tavrenix
