// What a parameter change does to the instance: which fields it sets, in what order, from the
// mapping's arithmetic (params/mapping.h); and how the host reads the values back.
#include "params/parameters.h"

#include <cmath>
#include <cstddef>

#include "core/sweep_delay_core.h"
#include "params/mapping.h"

namespace tavrenix {

void SweepDelayCore::setParameter(int32_t index, float value) {
    // A NaN has no place on any scale: it changes nothing, neither the program nor the instance.
    if (index < 0 || index >= kNumParams || std::isnan(value)) {
        return;
    }
    (currentProgram().*kParameters[index].programField).set(value);

    switch (index) {
        case kDelay: {
            fDelay.set(value);
            const float base = mapping::delayPosition(value);
            delayBase.set(base);
            // A Delay change restarts the sweep from its low end, in every mode (as a table index,
            // 0.01 to 0.95 lies within the first interval of CosTable).
            tablePos.set(base);
            sweepPos.set(base);
            restDelay.set(base);
            sweepMin.set(base);
            sweepMax.set(mapping::sweepMaxAfterDelay(rangeSpan.get(), base, sweepReach));
            rateStep();
            break;
        }
        case kEffect:
            fEffect.set(mapping::effectGain(value));
            break;
        case kFeedback:
            fFeedback.set(value);
            break;
        case kSweepTime:
            fSweepTime.set(mapping::sweepTimeAfterFloor(value));
            rateStep();
            break;
        case kRange: {
            fGetRange.set(value);
            const mapping::RangeBounds bounds =
                mapping::rangeBounds(value, delayBase.get(), sweepReach);
            rangeSpan.set(bounds.span);
            sweepMin.set(bounds.min);
            sweepMax.set(bounds.max);
            rateStep();
            break;
        }
        case kSweep: {
            fSweep.set(value);
            const int32_t mode = sweepModeFor(value);
            sweepMode.set(mode);
            // Switching OFF (also when already OFF) puts the delay back at rest at once.
            if (mode == kSweepOff) {
                sweepPos.set(restDelay.get());
                tablePos.set(0.0f);
            }
            break;
        }
        case kPan:
            fPan.set(value);
            break;
        default:
            break;
    }
}

// Rate step shared by Delay, SweepTime and Range. The Triangle rate divides by the stored sweep
// time before its floor applies; once any SweepTime has been set the floor is already in place.
void SweepDelayCore::rateStep() {
    const float time = fSweepTime.get();
    triangleRate.set(mapping::triangleRate(sweepMax.get(), sweepMin.get(), time));
    const float held = mapping::sweepTimeAfterFloor(time);
    if (held != time) fSweepTime.set(held);
    sineRate.set(mapping::sineRate(held));
}

float SweepDelayCore::getParameter(int32_t index) const {
    const Parameter* row = rowFor(index);
    if (row == nullptr) return 0.0f;
    if (index == kSweep) return mapping::sweepReadBack(sweepMode.get());
    const Relaxed<float>* f = fieldFor(row->readBack);
    return f != nullptr ? f->get() : 0.0f;
}

// The field each StateField names, in the enumeration's order; kNone names none.
using Field = Relaxed<float> SweepDelayState::*;
constexpr Field kFields[] = {
    nullptr,
    &SweepDelayState::fDelay,
    &SweepDelayState::delayBase,
    &SweepDelayState::fEffect,
    &SweepDelayState::fFeedback,
    &SweepDelayState::fSweepTime,
    &SweepDelayState::rangeSpan,
    &SweepDelayState::fGetRange,
    &SweepDelayState::fSweep,
    &SweepDelayState::fPan,
};
static_assert(sizeof kFields / sizeof kFields[0] == static_cast<std::size_t>(StateField::kPan) + 1,
              "a field for every name");

Relaxed<float>* SweepDelayCore::fieldFor(StateField which) {
    const Field field = kFields[static_cast<std::size_t>(which)];
    return field != nullptr ? &(static_cast<SweepDelayState&>(*this).*field) : nullptr;
}

const Relaxed<float>* SweepDelayCore::fieldFor(StateField which) const {
    return const_cast<SweepDelayCore*>(this)->fieldFor(which);
}

}  // namespace tavrenix
