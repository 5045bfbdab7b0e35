// The seven automatable parameters: their indices and, one row each, every fact about them that
// the formats, the texts, the bank and the tools read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dsp/sweep_motion.h"
#include "params/program.h"

namespace tavrenix {

// The seven automatable parameters, by the index the host uses.
enum ParameterIndex : int32_t {
    kDelay = 0,
    kEffect = 1,
    kFeedback = 2,
    kSweepTime = 3,
    kRange = 4,
    kSweep = 5,
    kPan = 6,
    kNumParams = 7,
};

constexpr int32_t kNumPrograms = 16;

// Every text the effect hands over (names, labels, displays, program names) fits in this many
// bytes, terminator included.
constexpr std::size_t kTextSize = 64;

// How the display text shows a parameter's field.
enum class Shown {
    Scaled,     // the field times the scale, with the format
    Truncated,  // the field times the scale, truncated toward zero, with the format
    SweepMode,  // the name of the mode the field selects (the row's points, by mode)
    PanBar,     // a bar with a marker where the field puts the pan
};

// A value with a name of its own: SWEEP's modes (by mode, their names as the display shows
// them), PAN's ends and centre. LV2 hosts offer them as the control's marks, in its unit.
struct ScalePoint {
    const char* label;
    float value;      // normalised
    float unitValue;  // in the unit of the LV2 control
};

struct ScalePoints {
    const ScalePoint* points;
    int32_t count;

    const ScalePoint* begin() const { return points; }
    const ScalePoint* end() const { return points + count; }
};

// The parameter in the unit its VST display shows, as the LV2 edition's control offers it: its
// range, its default, and how a value in the unit becomes the normalised one the effect takes,
// ((value + offset) x factor) / divisor, formed in double and rounded once to float. The
// defaults are the floats that give program 0's values exactly. An enumeration (no unit) takes the
// mark nearest the value and hands on that mark's normalised value.
struct Units {
    const char* unit;  // the LV2 units: term (ms, pc), or null for an enumeration of the marks
    float minimum;
    float maximum;
    float defaultValue;
    double offset;
    double factor;
    double divisor;
};

// What a change moves in the accumulating path, and so how a change asked to ramp gets there
// without a click (SweepDelayCore::rampParameter): a gain, along a ramp; the delay's read
// position, by a cross-fade between the two taps; or only rates the sweep takes up at its next
// turn, which need nothing.
enum class Moves { Gain, Tap, Rates };

// The instance's fields that a row names: what a parameter is sent as, or what the instance
// derives from it. The core resolves each to its own field; kNone stands where a row names none.
enum class StateField {
    kNone,
    kDelaySent,  // Delay as sent
    kDelayBase,  // Delay as a delay position: the low end of the sweep
    kEffect,     // Effect after its floor
    kFeedback,   // Feedback as sent
    kSweepTime,  // SweepTime after its floor
    kRangeSpan,  // Range in delay-position units
    kRangeSent,  // Range as last sent
    kSweepSent,  // SWEEP as sent
    kPan,        // PAN as sent
};

using ProgramField = Relaxed<float> SweepDelayProgram::*;

struct Parameter {
    const char* name;    // as the VST host shows it, every space kept
    const char* label;   // the unit, likewise
    const char* symbol;  // the LV2 control port's symbol
    const char* title;   // as a VST 3 host lists it: plain words, no padding
    // The value every program of a new bank holds, and where a program keeps it.
    float programValue;
    ProgramField programField;
    // Where the instance keeps the parameter before program 0 is first applied (with the program
    // value, unscaled, even where the field later holds a scaled one), and where getParameter
    // reads it back (SWEEP reads back its mode instead, and names none).
    StateField startField;
    StateField readBack;
    // The display text: which field it shows, and how.
    Shown shown;
    const char* format;
    StateField displayed;
    double scale;
    ScalePoints points;
    Units units;
    Moves moves;
};

namespace parameter_table {

// 1 / 0.132: one delay position shown in the unit of the Delay and Range displays.
constexpr double kDisplayPerPosition = 7.575757575757575;
constexpr double kPercent = 100.0;
// SweepTime is shown as fSweepTime x 20000, truncated: about the length of one Triangle ramp in
// milliseconds at 44.1 kHz.
constexpr double kSweepTimeDisplay = 20000.0;

// SWEEP's marks: a value inside each mode's band (OFF below 0.345, Triangle below 0.690, Sin
// above), named as the display names the mode.
constexpr ScalePoint kSweepModes[] = {
    {"OFF      ", 0.0f, 0.0f}, {"Triangle ", 0.5f, 1.0f}, {"Sin      ", 0.9f, 2.0f}};
constexpr ScalePoint kPanMarks[] = {
    {"left", 0.0f, -100.0f}, {"centre", 0.5f, 0.0f}, {"right", 1.0f, 100.0f}};

// One delay position is 333 samples, 7.5757... ms at 44.1 kHz: a normalised Delay or Range of 1
// (0.2 positions) is 1.5151515 ms, and a millisecond is 0.66 of the normalised scale.
constexpr double kNormalisedPerMs = 0.66;
constexpr float kLongestMs = 1.5151515f;

template <std::size_t n>
constexpr ScalePoints pointsOf(const ScalePoint (&points)[n]) {
    return {points, static_cast<int32_t>(n)};
}
constexpr ScalePoints kNoPoints{nullptr, 0};

using F = StateField;
using P = SweepDelayProgram;

// One row per parameter, by index.
constexpr Parameter kParameters[kNumParams] = {
    // clang-format off
    // name, label, symbol, title, program value and field, start field, read back,
    // display (shown, format, field, scale), points,
    // units (unit, minimum, maximum, default, offset, factor, divisor), what a change moves
    {"Delay", " ms                ", "delay", "Delay",
     0.1f, &P::fDelay, F::kDelaySent, F::kDelaySent,
     Shown::Scaled, " %1.2f ", F::kDelayBase, kDisplayPerPosition, kNoPoints,
     {"ms", 0.0f, kLongestMs, 0.15151516f, 0.0, kNormalisedPerMs, 1.0}, Moves::Tap},
    {"Effect      ", "      ", "effect", "Effect", 0.5f, &P::fEffect, F::kEffect, F::kEffect,
     Shown::Scaled, "  %1.1f%%", F::kEffect, kPercent, kNoPoints,
     {"pc", 0.0f, 100.0f, 50.0f, 0.0, 1.0, kPercent}, Moves::Gain},
    {"Feedback", "      ", "feedback", "Feedback", 0.25f, &P::fFeedback, F::kFeedback, F::kFeedback,
     Shown::Scaled, " %1.1f %%", F::kFeedback, kPercent, kNoPoints,
     {"pc", 0.0f, 100.0f, 25.0f, 0.0, 1.0, kPercent}, Moves::Gain},
    {"SweepTime", "ms                    ", "sweep_time", "Sweep Time",
     0.2f, &P::fSweepTime, F::kSweepTime, F::kSweepTime,
     Shown::Truncated, "%d", F::kSweepTime, kSweepTimeDisplay, kNoPoints,
     {"ms", 300.0f, 20000.0f, 4000.0f, 0.0, 1.0, kSweepTimeDisplay}, Moves::Rates},
    {"Range    ", " ms                ", "range", "Range",
     0.2f, &P::fRange, F::kRangeSpan, F::kRangeSent,
     Shown::Scaled, "%1.2f   ", F::kRangeSpan, kDisplayPerPosition, kNoPoints,
     {"ms", 0.0f, kLongestMs, 0.30303031f, 0.0, kNormalisedPerMs, 1.0}, Moves::Tap},
    // 0.9 selects the Sin sweep.
    {"SWEEP", "    ", "sweep", "Sweep", 0.9f, &P::fSweep, F::kSweepSent, F::kNone,
     Shown::SweepMode, "i=%d f=%f", F::kSweepSent, 1.0, pointsOf(kSweepModes),
     {nullptr, 0.0f, 2.0f, 2.0f, 0.0, 1.0, 1.0}, Moves::Tap},
    // Left at -100 %, right at +100 %.
    {"      PAN   ", "l<------------>r", "pan", "Pan", 0.5f, &P::fPan, F::kPan, F::kPan,
     Shown::PanBar, nullptr, F::kPan, 1.0, pointsOf(kPanMarks),
     {"pc", -100.0f, 100.0f, 0.0f, 100.0f, 1.0, 2.0 * kPercent}, Moves::Gain},
    // clang-format on
};

}  // namespace parameter_table

using parameter_table::kParameters;

// The order in which selecting a program applies its values. It matters: Delay first restarts
// the sweep from its low end, Range after Delay and SweepTime computes the bounds and rates from
// this program's own values, and SWEEP last leaves the positions at rest when the program's sweep
// is OFF.
constexpr ParameterIndex kProgramApplyOrder[kNumParams] = {kDelay,     kFeedback, kEffect, kPan,
                                                           kSweepTime, kRange,    kSweep};

// The row of a parameter index, or null for an index outside the table.
constexpr const Parameter* rowFor(int32_t index) {
    return (index >= 0 && index < kNumParams) ? &kParameters[index] : nullptr;
}

// Float to integer, toward zero as the mapping and the texts convert, but saturating at the ends
// of the int range (and 0 for NaN) so that a wild value sent by a host can never make the
// conversion undefined. Values that fit convert exactly as a plain cast would.
int32_t truncateToInt(double value);

// The SWEEP mode that a normalised value selects: value x 2.9, truncated. Shared by the mapping
// and the display text, so the two always agree.
int32_t sweepModeFor(float value);

// A value in the parameter's unit (its row's units) as the normalised value the effect takes:
// held to the unit's range first, so that no host can send what the range leaves out. A NaN stays
// a NaN, which setParameter ignores.
float normalisedFromUnits(int32_t index, float value);

// The other way: a normalised value in the parameter's unit (an enumeration's: the mark of the
// mode it selects), formed in double. NaN for an index outside the table or a NaN value.
double unitsFromNormalised(int32_t index, double normalised);

// The unit as a panel writes it after a value ("ms", "%"), or "" for an enumeration and an index
// outside the table: the row's LV2 unit, spelled for people.
const char* unitText(int32_t index);

}  // namespace tavrenix
