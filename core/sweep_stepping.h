// The core's step of the sweep through a stretch of a block, before the line runs through it.
#pragma once

#include <cassert>
#include <cstdint>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/hints.h"
#include "dsp/lanes.h"
#include "dsp/sweep.h"
#include "dsp/sweep_ahead.h"

namespace tavrenix {

namespace sweep {

// The distances a stretch's trace may write: one more than the stretch's samples, as an update on
// its last sample writes the next sample's too, which spares the test in the loop.
constexpr int32_t kTracedDelays = lanes::kStretch + 1;

// The fields a stretch of the Sin sweep reads, as it found them.
struct SinFieldsSeen {
    float table;
    float position;
    float low;
    float high;

    static SinFieldsSeen in(const SweepControls& c) {
        return SinFieldsSeen{c.tablePos.get(), c.sweepPos.get(), c.sweepMin.get(),
                             c.sweepMax.get()};
    }

    // Whether every field, the mode too, still holds the very bits it was found with.
    bool stillIn(const SweepControls& c) const {
        return c.sweepMode.get() == kSweepSin && bitsOf(c.tablePos.get()) == bitsOf(table) &&
               bitsOf(c.sweepPos.get()) == bitsOf(position) &&
               bitsOf(c.sweepMin.get()) == bitsOf(low) && bitsOf(c.sweepMax.get()) == bitsOf(high);
    }
};

// Every sample from `from` up to `to` reads at the same distance.
template <typename Delay>
inline void holdDelay(Delay* delays, int32_t from, int32_t to, Delay delay) {
    for (int32_t k = from; k < to; ++k) delays[k] = delay;
}

}  // namespace sweep

// Steps the sweep through the first `frames` samples of a stretch and records how far behind the
// write slot each of them reads: the sweep's step of the sample, then sweepPos read afresh and
// turned into a delay by delayOf, again only when its bits have changed (most samples find it as
// the last update left it). A Sin stretch with no turn is worked out ahead instead (traceSinAhead),
// to the same bits. Out of line, so that the loop has the registers to itself.
template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
TAVRENIX_NOINLINE void SweepDelayCore::traceStretch(sweep::Trace<Delay>& trace, Delay* delays,
                                                    int32_t frames, DelayOf delayOf) {
    if (sweepMode.get() == kSweepSin &&
        traceSinAhead<variant, timing>(trace, delays, frames, delayOf)) {
        return;
    }
    SweepMotion m = motion;
    float position = trace.position;
    Delay delay = trace.delay;
    for (int32_t k = 0; k < frames; ++k) {
        sweep::advance<variant, timing>(*this, m, schedule, sweepReach);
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

// A stretch of the Sin sweep worked out ahead of its samples (dsp/sweep_ahead.h): when its updates
// come, the table positions they step from, the delay positions they give, then each sample's
// distance. The fields it reads are read once, and again at its end: where the host's other thread
// changed one meanwhile, the stretch is stepped afresh one sample at a time, each update reading
// the fields anew, so that a change still applies from the next update on. False, with nothing of
// the sweep changed, there, where an update would turn, or where two updates may fall within one
// sample (below half the design's rate): the samples then step one at a time.
template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
TAVRENIX_ALWAYS_INLINE bool SweepDelayCore::traceSinAhead(sweep::Trace<Delay>& trace, Delay* delays,
                                                          int32_t frames, DelayOf delayOf) {
    // Of the generator's own motion, a stretch without a turn moves only the countdown, the
    // schedule's carry, the cached entries and the positions last seen: each is written once the
    // stretch stands, the rest is never copied.
    const int32_t first = motion.sweepCountdown;
    if (first < 0) return false;
    if (timing == SweepTiming::AtRate && schedule.countdownAfter < 0) return false;
    // When the updates come: on every second sample on the design's schedule, at most one in each
    // sample on an instance's.
    int32_t at[lanes::kStretch];
    int32_t updates = 0;
    int32_t countdown = 0;
    uint32_t updatePhase = motion.updatePhase;
    if constexpr (timing == SweepTiming::Designed) {
        updates = first < frames ? (frames - first + 1) / 2 : 0;
        countdown = first + 2 * updates - frames;
    } else {
        int32_t k = first;
        for (; k < frames; ++updates) {
            assert(updates < lanes::kStretch);
            at[updates] = k;
            k += 1 + sweep::countdownAfterUpdate(updatePhase, schedule);
        }
        countdown = k - frames;
    }
    const float step = motion.sineStep;

    const sweep::SinFieldsSeen seen = sweep::SinFieldsSeen::in(*this);
    const float tableStart = seen.table;
    float tables[sweep::kAheadRoom];
    float tableAfter = tableStart;
    if (!sweep::tablePositionsAhead<variant>(tableStart, step, updates, tables, tableAfter)) {
        return false;
    }

    float position = trace.position;
    Delay delay = trace.delay;
    if (bitsOf(seen.position) != bitsOf(position)) {
        position = seen.position;
        delay = delayOf(position);
    }
    float positions[sweep::kAheadRoom];
    const double low = seen.low;
    sweep::chosenSinPositions().run(variant, tables, updates, step, low,
                                    static_cast<double>(seen.high) - low, positions);
    if constexpr (timing == SweepTiming::Designed) {
        // An update on every second sample: each gives the distance of its own sample and the next.
        sweep::holdDelay(delays, 0, updates > 0 ? first : frames, delay);
        for (int32_t j = 0; j < updates; ++j) {
            position = positions[j];
            delay = delayOf(position);
            const int32_t k = first + 2 * j;
            delays[k] = delay;
            delays[k + 1] = delay;
        }
    } else {
        int32_t from = 0;
        for (int32_t j = 0; j < updates; ++j) {
            sweep::holdDelay(delays, from, at[j], delay);
            position = positions[j];
            delay = delayOf(position);
            from = at[j];
        }
        sweep::holdDelay(delays, from, frames, delay);
    }

    if (!seen.stillIn(*this)) return false;
    motion.sweepCountdown = countdown;
    motion.updatePhase = updatePhase;
    if (updates > 0) {
        sweep::readEntries<variant>(static_cast<double>(tables[updates - 1]) + step, motion);
        motion.tableSeen = tableAfter;
        motion.positionSeen = position;
        tablePos.set(tableAfter);
        sweepPos.set(position);
    }
    trace = sweep::Trace<Delay>{position, delay};
    return true;
}

}  // namespace tavrenix
