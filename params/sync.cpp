// A Sync mark and a tempo as the SweepTime they stand for.
#include "params/sync.h"

#include <cmath>

#include "params/parameters.h"

namespace tavrenix {

namespace {

constexpr double kMsPerMinute = 60000.0;
// The sweep's course is two SweepTimes: from the low end up and back down.
constexpr double kSweepTimesPerCourse = 2.0;

}  // namespace

int32_t syncMarkFor(float value) {
    if (std::isnan(value)) return -1;
    if (!(value > 0.0f)) return kSyncOff;
    if (value >= static_cast<float>(kLastSyncMark)) return kLastSyncMark;
    return static_cast<int32_t>(std::lround(value));
}

bool usableTempo(double beatsPerMinute) {
    return std::isfinite(beatsPerMinute) && beatsPerMinute > 0.0;
}

double syncedSweepTimeMs(int32_t mark, double beatsPerMinute) {
    if (mark <= kSyncOff || mark > kLastSyncMark || !usableTempo(beatsPerMinute)) return NAN;
    const Units& range = kParameters[kSweepTime].units;
    const double ms = kSyncMarks[mark].beats * kMsPerMinute / beatsPerMinute / kSweepTimesPerCourse;
    return std::fmin(std::fmax(ms, static_cast<double>(range.minimum)),
                     static_cast<double>(range.maximum));
}

float syncedSweepTime(int32_t mark, double beatsPerMinute) {
    const double ms = syncedSweepTimeMs(mark, beatsPerMinute);
    if (std::isnan(ms)) return NAN;
    return normalisedFromUnits(kSweepTime, static_cast<float>(ms));
}

}  // namespace tavrenix
