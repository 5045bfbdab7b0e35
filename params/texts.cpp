// The three texts per parameter from which the host draws its panel: name, unit label and the
// current value as text. Names and labels keep every space; the host shows them as they stand.
#include <cstdio>
#include <cstring>

#include "shell/sweep_delay.h"

namespace {

// 1 / 0.132: one delay position shown in the unit of the Delay and Range displays.
constexpr double kDisplayPerPosition = 7.575757575757575;
constexpr double kPercent = 100.0;
// SweepTime is shown as fSweepTime x 20000, truncated: about the length of one Triangle ramp in
// milliseconds at 44.1 kHz.
constexpr double kSweepTimeDisplay = 20000.0;

enum class Shown {
    Scaled,     // the field times the scale, with the format
    Truncated,  // the field times the scale, truncated toward zero, with the format
    SweepMode,  // the name of the mode the field selects
    PanBar,     // a bar with a marker where the field puts the pan
};

struct ParameterText {
    const char* name;
    const char* label;
    const char* format;
    Shown shown;
    Relaxed<float> SweepDelay::*field;
    double scale;
};

constexpr ParameterText kParameterTexts[kNumParams] = {
    {"Delay", " ms                ", " %1.2f ", Shown::Scaled, &SweepDelay::delayBase,
     kDisplayPerPosition},
    {"Effect      ", "      ", "  %1.1f%%", Shown::Scaled, &SweepDelay::fEffect, kPercent},
    {"Feedback", "      ", " %1.1f %%", Shown::Scaled, &SweepDelay::fFeedback, kPercent},
    {"SweepTime", "ms                    ", "%d", Shown::Truncated, &SweepDelay::fSweepTime,
     kSweepTimeDisplay},
    {"Range    ", " ms                ", "%1.2f   ", Shown::Scaled, &SweepDelay::rangeSpan,
     kDisplayPerPosition},
    {"SWEEP", "    ", "i=%d f=%f", Shown::SweepMode, &SweepDelay::fSweep, 1.0},
    {"      PAN   ", "l<------------>r", nullptr, Shown::PanBar, &SweepDelay::fPan, 1.0},
};

// Mode names by sweepMode; any other mode shows its number with the format of its row.
constexpr const char* kSweepModeNames[] = {"OFF      ", "Triangle ", "Sin      "};

// The pan bar: 19 hyphens with a capital I at the position that fPan x 18 gives.
constexpr char kPanBar[] = "-------------------";
constexpr int32_t kPanBarLast = static_cast<int32_t>(sizeof kPanBar) - 2;

const ParameterText* textsFor(int32_t index) {
    return (index >= 0 && index < kNumParams) ? &kParameterTexts[index] : nullptr;
}

// Copies a fixed text whole, cut only where the host's buffer would end.
void copyText(char* destination, const char* text) {
    std::snprintf(destination, kTextCapacity, "%s", text);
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

}  // namespace

void SweepDelay::getParameterName(int32_t index, char* text) {
    if (const ParameterText* t = textsFor(index)) copyText(text, t->name);
}

void SweepDelay::getParameterLabel(int32_t index, char* label) {
    if (const ParameterText* t = textsFor(index)) copyText(label, t->label);
}

void SweepDelay::getParameterDisplay(int32_t index, char* text) {
    const ParameterText* t = textsFor(index);
    if (t == nullptr) return;
    const float value = (this->*(t->field)).get();
    switch (t->shown) {
        case Shown::Scaled:
            std::snprintf(text, kTextCapacity, t->format, value * t->scale);
            break;
        case Shown::Truncated:
            std::snprintf(text, kTextCapacity, t->format, truncateToInt(value * t->scale));
            break;
        case Shown::SweepMode: {
            const int32_t mode = sweepModeFor(value);
            if (mode >= kSweepOff && mode <= kSweepSin) {
                copyText(text, kSweepModeNames[mode]);
            } else {
                std::snprintf(text, kTextCapacity, t->format, mode, static_cast<double>(value));
            }
            break;
        }
        case Shown::PanBar:
            panBar(text, value);
            break;
    }
}
