// The display texts, each as the parameter's row (params/parameters.h) describes it. Names and
// labels keep every space; the host shows them as they stand.
#include "params/texts.h"

#include <cstdio>
#include <cstring>

namespace tavrenix {
namespace {

// The pan bar: 19 hyphens with a capital I at the position that fPan x 18 gives.
constexpr char kPanBar[] = "-------------------";
constexpr int32_t kPanBarLast = static_cast<int32_t>(sizeof kPanBar) - 2;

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

void copyText(char* destination, const char* text) {
    std::snprintf(destination, kTextSize, "%s", text);
}

void displayText(const Parameter& row, float value, char* text) {
    switch (row.shown) {
        case Shown::Scaled:
            std::snprintf(text, kTextSize, row.format, value * row.scale);
            break;
        case Shown::Truncated:
            std::snprintf(text, kTextSize, row.format, truncateToInt(value * row.scale));
            break;
        case Shown::SweepMode:
            sweepModeText(text, row, value);
            break;
        case Shown::PanBar:
            panBar(text, value);
            break;
    }
}

}  // namespace tavrenix
