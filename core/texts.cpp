// The three texts per parameter from which the host draws its panel: name, unit label and the
// current value as text (params/texts.h).
#include "params/texts.h"

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

namespace tavrenix {

void SweepDelayCore::getParameterName(int32_t index, char* text) const {
    if (const Parameter* row = rowFor(index)) copyText(text, row->name);
}

void SweepDelayCore::getParameterLabel(int32_t index, char* label) const {
    if (const Parameter* row = rowFor(index)) copyText(label, row->label);
}

void SweepDelayCore::getParameterDisplay(int32_t index, char* text) const {
    const Parameter* row = rowFor(index);
    if (row == nullptr) return;
    if (const Relaxed<float>* shown = fieldFor(row->displayed)) {
        displayText(*row, shown->get(), text);
    }
}

}  // namespace tavrenix
