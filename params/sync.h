// The Sync control of the modern editions (LV2, VST 3): the sweep's whole course (down and up,
// two SweepTimes) held to a number of beats at the host's tempo instead of the SweepTime
// control's milliseconds. Its marks, one row each, the arithmetic from a mark and a tempo to the
// SweepTime it stands for, and what the editions keep of the host's tempo and transport.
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

// What an edition keeps of Sync and of the host's tempo and transport, and the rules both modern
// editions follow with them, written once so that the two play the same bits: the SweepTime the
// sweep runs at is the tempo's while Sync is on, the control's while it is Off; a tempo is
// followed when it is usable; a transport that starts rolling starts a synced sweep's course
// afresh (with Sync Off a host's transport changes nothing).
struct TempoSync {
    int32_t mark = kSyncOff;
    double tempo = kDefaultTempo;  // the host's, until it gives one
    bool rolling = false;          // the host's transport, as it last said

    // The normalised SweepTime to play, given the one the control asks for.
    float sweepTime(float asked) const {
        return mark == kSyncOff ? asked : syncedSweepTime(mark, tempo);
    }
    // Takes a tempo the host gives: true where it is usable and another than the one followed.
    bool takeTempo(double beatsPerMinute) {
        if (!usableTempo(beatsPerMinute) || beatsPerMinute == tempo) return false;
        tempo = beatsPerMinute;
        return true;
    }
    // Takes the transport's state: true where a synced sweep is to start its course afresh.
    bool takeTransport(bool nowRolling) {
        const bool starts = nowRolling && !rolling && mark != kSyncOff;
        rolling = nowRolling;
        return starts;
    }
};

}  // namespace tavrenix
