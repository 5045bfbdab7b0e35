// Out of line, as the plug-in's paths are behind the host's call (see floor_kernels.cpp).
#include "bench/floor_sweep_kernels.h"

#include <algorithm>
#include <cassert>

#include "bench/floor_line.h"
#include "dsp/cos_table.h"
#include "dsp/sweep_ahead.h"
#include "dsp/sweep_lanes.h"

using namespace tavrenix;

namespace tavrenix::floorkernel {

SinSweep SinSweep::fromValues(float delay, float sweepTime, float range) {
    const double d = delay * 0.2;
    float base = static_cast<float>(d);
    if (d > 0.95) base = static_cast<float>(0.95);
    if (base < 0.01) base = static_cast<float>(0.01);
    float high = static_cast<float>(range * 0.2 + base);
    if (high > 0.95) high = static_cast<float>(0.95);
    // Delay's floor of 0.01 lies above sweepMin's own of 0.002, which never applies.
    SinSweep sweep{};
    sweep.low = base;
    sweep.high = high;
    sweep.rate = rateFor(sweepTime);
    sweep.table = base;
    sweep.position = base;
    return sweep;
}

float SinSweep::rateFor(float sweepTime) {
    const float time = sweepTime < 0.015 ? static_cast<float>(0.015) : sweepTime;
    return static_cast<float>(0.0005792185 / time);
}

namespace {

// The Sin updates worked out at once: four doubles in the module built for AVX2 throughout, as the
// plug-in's AVX2 form works them out, two in the baseline's.
#if defined(__AVX2__)
constexpr int32_t kSweepLanes = 4;
#else
constexpr int32_t kSweepLanes = 2;
#endif

// The delays a stretch's trace may write: one more than its samples, as an update on its last
// sample writes the next one's too, which spares a test in the loop.
constexpr int32_t kTracedDelays = lanes::kStretch + 1;

// The Sin sweep of a block in locals. An update runs on every second sample; a turn tests the
// table position before the step, and the upper test wins. The bounds are the block's own, so the
// lower bound and the span are worked out once, to the bits each update would give them.
template <SweepVariant variant>
struct Sweep {
    static constexpr bool kInterpolating = variant == SweepVariant::Interpolating;

    explicit Sweep(const SinSweep& s)
        : low(s.low),
          span(static_cast<double>(s.high) - s.low),
          rate(s.rate),
          table(s.table),
          position(s.position),
          step(s.step),
          countdown(s.countdown) {}

    void storeTo(SinSweep& s) const {
        s.table = table;
        s.position = position;
        s.step = step;
        s.countdown = countdown;
    }

    // One sample's step: true when the position has moved.
    bool advance() {
        if (countdown != 0) {
            --countdown;
            return false;
        }
        countdown = 1;
        // The interpolating shape reads the entry after floor(p), so it turns one entry lower.
        constexpr float kUpperTurn = kInterpolating ? 510.0f : 511.0f;
        // The turns behind one rare branch: as selects, which GCC makes of them otherwise, they
        // would lengthen the chain from one update to the next.
        if (TAVRENIX_UNLIKELY(!(table > 1.0f && table < kUpperTurn))) {
            if (table <= 1.0f) step = rate;
            if (table >= kUpperTurn) step = -rate;
        }
        const double p = static_cast<double>(table) + step;
        // float(p) to the bit: a double's 53 bits are more than twice a float's 24 plus 2, so
        // rounding the exact sum once or twice gives the same float. The float sum keeps the
        // conversions off the chain from one update to the next.
        table = table + step;
        // p stays within a step of the turns, so it never falls below 0 nor passes the last
        // entry the shape may read: the cast is the floor, and no entry needs holding.
        const auto i = static_cast<int32_t>(p);
        assert(i >= 0 && i + (kInterpolating ? 1 : 0) < kCosTableSize);
        const auto at = static_cast<std::size_t>(i);
        double shape = CosTable[at];
        if constexpr (kInterpolating) {
            shape = CosTable[at] * ((i + 1) - p) + CosTable[at + 1] * (p - i);
        }
        position = static_cast<float>(low + span * shape);
        return true;
    }

    // The delays of a stretch's n samples (at most lanes::kStretch), from the delay the sample
    // before it read. Where no update within it turns, the updates are worked out ahead of the
    // samples (dsp/sweep_ahead.h), to the bits advance() gives: the table positions one after the
    // other, the one serial chain, then the delay positions in vector lanes, as many as the
    // module's instructions hold (kSweepLanes), which hang on nothing but their table positions.
    // With a turn, the samples step one at a time.
    template <typename Delay, typename DelayOf>
    void trace(Delay* delays, int32_t n, Delay& delay, DelayOf delayOf) {
        const int32_t first = countdown;
        const int32_t updates = first < n ? (n - first + 1) / 2 : 0;
        float tables[sweep::kAheadRoom];
        float after = table;
        if (TAVRENIX_UNLIKELY(
                !sweep::tablePositionsAhead<variant>(table, step, updates, tables, after))) {
            for (int32_t k = 0; k < n; ++k) {
                if (advance()) delay = delayOf(position);
                delays[k] = delay;
            }
            return;
        }
        float positions[sweep::kAheadRoom];
        sweep::sinPositionsInLanes<kSweepLanes, variant>(tables, updates, step, low, span,
                                                         positions);
        std::fill_n(delays, updates > 0 ? first : n, delay);
        // Each update gives the delay of its own sample and the next.
        for (int32_t j = 0; j < updates; ++j) {
            delay = delayOf(positions[j]);
            delays[first + 2 * j] = delay;
            delays[first + 2 * j + 1] = delay;
        }
        if (updates > 0) position = positions[updates - 1];
        table = after;
        countdown = first + 2 * updates - n;
    }

    const double low;
    const double span;
    const float rate;
    float table;
    float position;
    float step;
    int32_t countdown;
};

// The whole-sample delay, truncated toward zero. Every position the mapping gives lies between
// 0.01 and 0.95, so the delay is 3 to 316 samples and needs no wrap of its own.
inline int32_t delayOf(float position) { return replacing::delaySamples(position); }

struct Replacing : ReplacingLine {
    using Delay = int32_t;

    Replacing(const Line& line, const Settings& settings, const SinSweep& s)
        : ReplacingLine{settings.feedback, settings.effect, line.writeIndex},
          sweep(s),
          delay(delayOf(s.position)) {}

    Delay next() {
        if (sweep.advance()) delay = delayOf(sweep.position);
        return delay;
    }

    void trace(Delay* delays, int32_t n) { sweep.trace(delays, n, delay, delayOf); }

    // Four samples at once while all four read the same distance back, the reads and writes
    // need no wrap, and the reads lie two groups back: nearer, each group would read slots the
    // group before it has just written with one wide store, which the processor cannot hand on
    // from the store, and would wait for it to reach the cache.
    bool four(float* slots, const float* in, float* left, float* right, const Delay* d) {
        if (w + lanes::kWidth > kRing - 1 || !L::allEqual(d)) return false;
        if (w + 1 - d[0] < 0 || d[0] < 2 * lanes::kWidth) return false;
        return ReplacingLine::four(slots, in, left, right, d[0]);
    }

    Sweep<SweepVariant::Plain> sweep;
    Delay delay;
};

struct Accumulating : AccumulatingLine {
    using Delay = double;

    Accumulating(const Line& line, const Settings& settings, const SinSweep& s)
        : AccumulatingLine{settings.feedback, settings.effect, accumulating::leftGain(settings.pan),
                           accumulating::rightGain(settings.pan), line.writeIndex},
          sweep(s),
          back(samplesBehind(s.position)) {}

    Delay next() {
        if (sweep.advance()) back = samplesBehind(sweep.position);
        return back;
    }

    void trace(Delay* delays, int32_t n) {
        sweep.trace(delays, n, back, [](float position) { return samplesBehind(position); });
    }

    bool four(float* slots, const float* in, float* left, float* right, const Delay* d) {
        return AccumulatingLine::four(slots, in, left, right, L::load(d));
    }

    Sweep<SweepVariant::Interpolating> sweep;
    Delay back;
};

template <typename Kernel>
void oneAtATime(Line& line, const Settings& settings, SinSweep& sweep, const float* in, float* left,
                float* right, int32_t frames) {
    Kernel kernel(line, settings, sweep);
    float* slots = line.slots.data();
    for (int32_t k = 0; k < frames; ++k) kernel.sample(slots, in, left, right, k, kernel.next());
    line.writeIndex = kernel.w;
    kernel.sweep.storeTo(sweep);
}

// The sweep is traced through a stretch of samples, worked out ahead where no update turns
// (Sweep::trace), before the line runs through it four at a time. A group loads its four delays at
// once, which the processor cannot take from the four stores that have only just written them:
// traced group by group, each group would wait for them to reach the cache.
template <typename Kernel>
void inLanes(Line& line, const Settings& settings, SinSweep& sweep, const float* in, float* left,
             float* right, int32_t frames) {
    Kernel kernel(line, settings, sweep);
    float* slots = line.slots.data();
    for (int32_t start = 0; start < frames; start += lanes::kStretch) {
        const int32_t n = frames - start < lanes::kStretch ? frames - start : lanes::kStretch;
        typename Kernel::Delay delays[kTracedDelays];
        kernel.trace(delays, n);
        const float* x = in + start;
        float* l = left + start;
        float* r = right + start;
        int32_t k = 0;
        for (; k + lanes::kWidth <= n; k += lanes::kWidth) {
            if (kernel.four(slots, x + k, l + k, r + k, delays + k)) continue;
            for (int32_t lane = 0; lane < lanes::kWidth; ++lane) {
                kernel.sample(slots, x, l, r, k + lane, delays[k + lane]);
            }
        }
        for (; k < n; ++k) kernel.sample(slots, x, l, r, k, delays[k]);
    }
    line.writeIndex = kernel.w;
    kernel.sweep.storeTo(sweep);
}

}  // namespace

void replacingSwept(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                    float* left, float* right, int32_t frames) {
    oneAtATime<Replacing>(line, settings, sweep, in, left, right, frames);
}

void accumulatingSwept(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                       float* left, float* right, int32_t frames) {
    oneAtATime<Accumulating>(line, settings, sweep, in, left, right, frames);
}

void replacingSweptInLanes(Line& line, const Settings& settings, SinSweep& sweep, const float* in,
                           float* left, float* right, int32_t frames) {
    inLanes<Replacing>(line, settings, sweep, in, left, right, frames);
}

void accumulatingSweptInLanes(Line& line, const Settings& settings, SinSweep& sweep,
                              const float* in, float* left, float* right, int32_t frames) {
    inLanes<Accumulating>(line, settings, sweep, in, left, right, frames);
}

}  // namespace tavrenix::floorkernel
