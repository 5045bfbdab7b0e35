// The three texts per parameter from which the host draws its panel: name, unit label and the
// current value as text, each as the parameter's row (params/parameters.h) describes it. Names
// and labels keep every space; the host shows them as they stand.
#include <cstdio>
#include <cstring>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

namespace {

// The pan bar: 19 hyphens with a capital I at the position that fPan x 18 gives.
constexpr char kPanBar[] = "-------------------";
constexpr int32_t kPanBarLast = static_cast<int32_t>(sizeof kPanBar) - 2;

const Parameter* rowFor(int32_t index) {
    return (index >= 0 && index < kNumParams) ? &kParameters[index] : nullptr;
}

// Copies a fixed text whole, cut only where the host's buffer would end.
void copyText(char* destination, const char* text) {
    std::snprintf(destination, kTextSize, "%s", text);
}

void panBar(char* destination, float pan) {
    int32_t marker = truncateToInt(pan * static_cast<double>(kPanBarLast));
    // A PAN outside 0 to 1 puts the marker on the nearest end of the bar.
    if (marker < 0) marker = 0;
    if (marker > kPanBarLast) marker = kPanBarLast;
    char bar[sizeof kPanBar];
    std::memcpy(bar, kPanBar, sizeof kPanBar);
    bar[marker] = 'I';
    copyText(destination, bar);
}

// The mode's name; any mode outside the set shows its number with the format of its row.
void sweepModeText(char* text, const Parameter& row, float value) {
    const int32_t mode = sweepModeFor(value);
    if (mode >= 0 && mode < row.points.count) {
        copyText(text, row.points.points[mode].label);
    } else {
        std::snprintf(text, kTextSize, row.format, mode, static_cast<double>(value));
    }
}

}  // namespace

void SweepDelayCore::getParameterName(int32_t index, char* text) const {
    if (const Parameter* row = rowFor(index)) copyText(text, row->name);
}

void SweepDelayCore::getParameterLabel(int32_t index, char* label) const {
    if (const Parameter* row = rowFor(index)) copyText(label, row->label);
}

void SweepDelayCore::getParameterDisplay(int32_t index, char* text) const {
    const Parameter* row = rowFor(index);
    if (row == nullptr) return;
    const float value = (this->*(row->displayed)).get();
    switch (row->shown) {
        case Shown::Scaled:
            std::snprintf(text, kTextSize, row->format, value * row->scale);
            break;
        case Shown::Truncated:
            std::snprintf(text, kTextSize, row->format, truncateToInt(value * row->scale));
            break;
        case Shown::SweepMode:
            sweepModeText(text, *row, value);
            break;
        case Shown::PanBar:
            panBar(text, value);
            break;
    }
}
