// The Sync control of the LV2 edition: the sweep's whole course (down and up, two SweepTimes) held
// to a number of beats at the host's tempo instead of the SweepTime control's milliseconds. Its
// marks, one row each, and the arithmetic from a mark and a tempo to the SweepTime it stands for.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrenix {

struct SyncMark {
    const char* label;  // as hosts list the mark
    double beats;       // the sweep's whole course, in beats; 0 for Off
};

namespace sync_table {

// One row per mark, by the control's value (an integer from 0).
constexpr SyncMark kSyncMarks[] = {
    {"Off", 0.0},     {"1/4 beat", 0.25}, {"1/2 beat", 0.5},  {"1 beat", 1.0},    {"2 beats", 2.0},
    {"4 beats", 4.0}, {"8 beats", 8.0},   {"16 beats", 16.0}, {"32 beats", 32.0},
};

}  // namespace sync_table

using sync_table::kSyncMarks;

constexpr int32_t kSyncOff = 0;
constexpr int32_t kSyncMarkCount = static_cast<int32_t>(sizeof kSyncMarks / sizeof kSyncMarks[0]);
constexpr int32_t kLastSyncMark = kSyncMarkCount - 1;

// The LV2 control's symbol and name.
constexpr const char* kSyncSymbol = "sync";
constexpr const char* kSyncName = "Sync";

// The tempo a synced sweep follows where the host gives none, in beats per minute.
constexpr double kDefaultTempo = 120.0;

// The mark a control value selects: the nearest, held to the marks there are; -1 for a NaN, which
// selects nothing.
int32_t syncMarkFor(float value);

// Whether a host's tempo is one to follow: finite and above zero.
bool usableTempo(double beatsPerMinute);

// Half of a mark's course at a tempo, in ms: the SweepTime it stands for (the sweep's course is
// two of them), held to the SweepTime control's range. NaN for Off, a mark outside the table or a
// tempo that is not usable.
double syncedSweepTimeMs(int32_t mark, double beatsPerMinute);

// The same as the normalised SweepTime the effect takes, formed as the SweepTime control's value
// is (normalisedFromUnits). NaN where syncedSweepTimeMs is.
float syncedSweepTime(int32_t mark, double beatsPerMinute);

}  // namespace tavrenix
