// The sweep generator: moves the delay position sweepPos between sweepMin and sweepMax, one
// update on every second sample, as a triangle or by the raised cosine of CosTable. Every step is a
// function of the state it is handed: the fields (SweepControls), the generator's own motion and
// the instance's schedule.
#pragma once

#include <cassert>

#include "dsp/cos_table.h"
#include "dsp/delay_line.h"
#include "dsp/hints.h"
#include "dsp/relaxed.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

// After an update the next one runs two samples later at 44.1 kHz: the sweep works at half the
// sample rate there, and its rates count per update.
constexpr int32_t kCountdownAfterUpdate = 1;

// The countdown after an update on an instance's schedule: at a rate other than 44.1 kHz, a sample
// more whenever the fraction the schedule carries passes a whole one. Below 22.05 kHz it may be
// -1: the next update falls within the same sample.
inline int32_t countdownAfterUpdate(uint32_t& updatePhase, const SweepSchedule& schedule) {
    const uint32_t before = updatePhase;
    updatePhase = before + schedule.carryPerUpdate;
    return schedule.countdownAfter + (updatePhase < before ? 1 : 0);
}

inline int32_t countdownAfterUpdate(SweepMotion& m, const SweepSchedule& schedule) {
    return countdownAfterUpdate(m.updatePhase, schedule);
}

// Sin turns back down when tablePos reaches this. The interpolating variant reads entry i + 1,
// so it turns one entry lower and never reads past the table.
template <SweepVariant variant>
constexpr double kUpperTurn = variant == SweepVariant::Interpolating ? 510.0 : 511.0;
// Sin turns back up at or below this.
constexpr double kLowerTurn = 1.0;

// The highest entry i that a Sin update of the variant may start its read at.
template <SweepVariant variant>
constexpr int32_t kLastIndex =
    variant == SweepVariant::Interpolating ? kCosTableSize - 2 : kCosTableSize - 1;

// floor(p) for a table position, held to the entries the variant may read. The generator never
// makes p negative, so truncation is the floor; the hold matters only when a host alternates
// between the paths and shrinks the Sin rate, which can leave p just past the interpolating
// variant's last entry.
template <SweepVariant variant>
inline int32_t tableIndex(double p) {
    if (!(p >= 0.0)) return 0;
    if (p >= kLastIndex<variant>) return kLastIndex<variant>;
    return static_cast<int32_t>(p);
}

// Reads into m the entries a Sin update at table position p reads: entry floor(p), held to the
// entries the variant may read, and the one after it. Both variants share what m holds (a host may
// alternate between the paths), and at every index below the last both read the same two entries
// for the positions [i, i + 1). Only the plain variant reads the last entry, which has none after
// it: it is served without a range, so that the interpolating variant never takes it.
template <SweepVariant variant>
inline void readEntries(double p, SweepMotion& m) {
    const int32_t i = tableIndex<variant>(p);
    m.entryFrom = i;
    m.entryHere = CosTable[static_cast<std::size_t>(i)];
    if (i + 1 < kCosTableSize) {
        m.entryTo = i + 1;
        m.entryNext = CosTable[static_cast<std::size_t>(i) + 1];
    } else {
        m.entryTo = i;  // no p lies in [i, i): read again at the next update
    }
}

// The raised cosine at table position p, from the entries m holds, read afresh only when p has
// left the positions they serve. Inside [entryFrom, entryTo) either variant's index is entryFrom
// whatever p is, so the shape is exactly what reading the table at p gives; the rare positions
// that the index is held back from (past the variant's last entry) read the table every time.
template <SweepVariant variant>
inline double tableShape(double p, SweepMotion& m) {
    if (TAVRENIX_UNLIKELY(!(p >= m.entryFrom && p < m.entryTo))) readEntries<variant>(p, m);
    assert(m.entryFrom == tableIndex<variant>(p));
    if constexpr (variant == SweepVariant::Interpolating) {
        return m.entryHere * (m.entryTo - p) + m.entryNext * (p - m.entryFrom);
    } else {
        return m.entryHere;
    }
}

// A float plus a float step, rounded to float: the same bits as forming the sum in double
// precision and rounding that to float, because a double's 53 bits are more than twice a float's
// 24 plus 2, so the first rounding can never decide the second. The float addition keeps the two
// conversions off the chain that runs from one sweep update to the next.
inline float stepped(float value, float step) {
    const float sum = value + step;
    assert(bitsOf(sum) == bitsOf(static_cast<float>(static_cast<double>(value) + step)));
    return sum;
}

// The value a field holds now, given the value this thread last stored there or found there.
// The field is loaded on every call, so a host's change takes effect at once; the register copy
// is returned only when it has the very same bits, which makes the two indistinguishable.
inline float current(const Relaxed<float>& field, float seen) {
    const float stored = field.get();
    if (TAVRENIX_UNLIKELY(bitsOf(stored) != bitsOf(seen))) return stored;
    return seen;
}

// One update of the sweep in the given mode, holding a Triangle within reach.
template <SweepVariant variant>
TAVRENIX_ALWAYS_INLINE void update(SweepControls& c, int32_t mode, SweepMotion& m, float reach) {
    if (mode == kSweepTriangle) {
        // Both tests look at the position before this step, and the second wins when the bounds
        // meet or cross. Between the bounds the step keeps the size it took at the last turn.
        const float pos = current(c.sweepPos, m.positionSeen);
        if (pos <= c.sweepMin.get()) m.triangleStep = c.triangleRate.get();
        if (pos >= c.sweepMax.get()) m.triangleStep = -c.triangleRate.get();
        // Between inverted bounds (Range below 0) the Triangle never turns; it is held where
        // the delay line still reaches.
        m.positionSeen = holdWithinReach(stepped(pos, m.triangleStep), reach);
        c.sweepPos.set(m.positionSeen);
    } else {
        const float table = current(c.tablePos, m.tableSeen);
        if (table <= kLowerTurn) m.sineStep = c.sineRate.get();
        if (table >= kUpperTurn<variant>) m.sineStep = -c.sineRate.get();
        const double p = static_cast<double>(table) + m.sineStep;
        m.tableSeen = stepped(table, m.sineStep);  // float(p), without waiting for p
        c.tablePos.set(m.tableSeen);
        const double low = c.sweepMin.get();
        const double span = static_cast<double>(c.sweepMax.get()) - low;
        // The Sin never adds to sweepPos: the position follows from the table afresh.
        m.positionSeen = static_cast<float>(low + span * tableShape<variant>(p, m));
        c.sweepPos.set(m.positionSeen);
    }
}

// The sweep's step of one sample, the first step of every sample in both paths: counts down to
// the next update and makes it, on the design's schedule or on the one given (with the reach an
// instance at that rate has).
template <SweepVariant variant, SweepTiming timing>
TAVRENIX_ALWAYS_INLINE void advance(SweepControls& c, SweepMotion& m, const SweepSchedule& schedule,
                                    float reach) {
    const int32_t mode = c.sweepMode.get();
    if (mode != kSweepTriangle && mode != kSweepSin) {
        return;  // OFF, or a mode outside 0 to 2: nothing moves and the count stands still
    }
    const int32_t count = m.sweepCountdown;
    m.sweepCountdown = count - 1;
    if (count != 0) {
        return;
    }
    if constexpr (timing == SweepTiming::Designed) {
        update<variant>(c, mode, m, kSweepReach);
        m.sweepCountdown = kCountdownAfterUpdate;
    } else {
        for (;;) {
            update<variant>(c, mode, m, reach);
            const int32_t next = countdownAfterUpdate(m, schedule);
            if (TAVRENIX_UNLIKELY(next < 0)) continue;  // another update within this sample
            m.sweepCountdown = next;
            return;
        }
    }
}

}  // namespace sweep
}  // namespace tavrenix
