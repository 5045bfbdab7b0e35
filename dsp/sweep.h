// The sweep generator: moves the delay position sweepPos between sweepMin and sweepMax, one
// update on every second sample, as a triangle or by the raised cosine of CosTable.
#pragma once

#include <cassert>

#include "core/sweep_delay_core.h"
#include "dsp/cos_table.h"
#include "dsp/delay_line.h"
#include "dsp/sweep_motion.h"
#include "params/parameters.h"

namespace sweep {

// After an update the next one runs two samples later at 44.1 kHz: the sweep works at half the
// sample rate there, and its rates count per update.
constexpr int32_t kCountdownAfterUpdate = 1;

// The countdown after an update on an instance's schedule: at a rate other than 44.1 kHz, a sample
// more whenever the fraction the schedule carries passes a whole one. Below 22.05 kHz it may be
// -1: the next update falls within the same sample.
inline int32_t countdownAfterUpdate(SweepMotion& m, const SweepSchedule& schedule) {
    const uint32_t before = m.updatePhase;
    m.updatePhase = before + schedule.carryPerUpdate;
    return schedule.countdownAfter + (m.updatePhase < before ? 1 : 0);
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

}  // namespace sweep

template <SweepVariant variant>
TAVRENIX_ALWAYS_INLINE void SweepDelayCore::updateSweep(int32_t mode, SweepMotion& m, float reach) {
    if (mode == kSweepTriangle) {
        // Both tests look at the position before this step, and the second wins when the bounds
        // meet or cross. Between the bounds the step keeps the size it took at the last turn.
        const float pos = sweep::current(sweepPos, m.positionSeen);
        if (pos <= sweepMin.get()) m.triangleStep = triangleRate.get();
        if (pos >= sweepMax.get()) m.triangleStep = -triangleRate.get();
        // Between inverted bounds (Range below 0) the Triangle never turns; it is held where
        // the delay line still reaches.
        m.positionSeen = holdWithinReach(sweep::stepped(pos, m.triangleStep), reach);
        sweepPos.set(m.positionSeen);
    } else {
        const float table = sweep::current(tablePos, m.tableSeen);
        if (table <= sweep::kLowerTurn) m.sineStep = sineRate.get();
        if (table >= sweep::kUpperTurn<variant>) m.sineStep = -sineRate.get();
        const double p = static_cast<double>(table) + m.sineStep;
        m.tableSeen = sweep::stepped(table, m.sineStep);  // float(p), without waiting for p
        tablePos.set(m.tableSeen);
        const double low = sweepMin.get();
        const double span = static_cast<double>(sweepMax.get()) - low;
        // The Sin never adds to sweepPos: the position follows from the table afresh.
        m.positionSeen = static_cast<float>(low + span * sweep::tableShape<variant>(p, m));
        sweepPos.set(m.positionSeen);
    }
}

template <SweepVariant variant, SweepTiming timing>
TAVRENIX_ALWAYS_INLINE void SweepDelayCore::advanceSweep(SweepMotion& m) {
    const int32_t mode = sweepMode.get();
    if (mode != kSweepTriangle && mode != kSweepSin) {
        return;  // OFF, or a mode outside 0 to 2: nothing moves and the count stands still
    }
    const int32_t count = m.sweepCountdown;
    m.sweepCountdown = count - 1;
    if (count != 0) {
        return;
    }
    if constexpr (timing == SweepTiming::Designed) {
        updateSweep<variant>(mode, m, kSweepReach);
        m.sweepCountdown = sweep::kCountdownAfterUpdate;
    } else {
        for (;;) {
            updateSweep<variant>(mode, m, sweepReach);
            const int32_t next = sweep::countdownAfterUpdate(m, schedule);
            if (TAVRENIX_UNLIKELY(next < 0)) continue;  // another update within this sample
            m.sweepCountdown = next;
            return;
        }
    }
}

// Steps the sweep through the first `frames` samples of a stretch and records how far behind the
// write slot each of them reads: the sweep's step of the sample, then sweepPos read afresh and
// turned into a delay by delayOf, again only when its bits have changed (most samples find it as
// the last update left it). Out of line, so that the loop has the registers to itself.
template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
TAVRENIX_NOINLINE void SweepDelayCore::traceStretch(sweep::Trace<Delay>& trace, Delay* delays,
                                                    int32_t frames, DelayOf delayOf) {
    SweepMotion m = motion;
    float position = trace.position;
    Delay delay = trace.delay;
    for (int32_t k = 0; k < frames; ++k) {
        advanceSweep<variant, timing>(m);
        const float positionNow = sweepPos.get();
        if (TAVRENIX_UNLIKELY(bitsOf(positionNow) != bitsOf(position))) {
            position = positionNow;
            delay = delayOf(position);
        }
        delays[k] = delay;
    }
    motion = m;
    trace = sweep::Trace<Delay>{position, delay};
}
