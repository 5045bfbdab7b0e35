// Where the sweep stands in its course, and moving it along: what an instance needs to run its
// sweep at a given distance ahead of another's (the stereo instance's right side, which follows
// its left). The course is the panned mix's, the interpolating variant's (dsp/sweep_course.h).
#include <algorithm>
#include <cmath>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/sweep.h"
#include "dsp/sweep_course.h"

namespace tavrenix {
namespace {

// What samplesBeforeTurn answers for a sweep that never turns: far more than any block.
constexpr int32_t kNoTurnWithin = 1 << 30;
// A float's significand below its leading bit.
constexpr int32_t kFloatFractionBits = 23;

// The spacing of floats at the magnitude of `value`.
double floatSpacing(double value) {
    return std::ldexp(1.0, std::ilogb(std::max(std::fabs(value), 1.0e-30)) - kFloatFractionBits);
}

// More than half a float step at any magnitude up to `reach`: the most a step rounded to float
// lands away from where its exact sum lies.
double roundingAbove(double reach) { return floatSpacing(2.0 * reach); }

}  // namespace

sweep::Course SweepDelayCore::sweepCourse() const {
    const int32_t mode = sweepMode.get();
    if (mode == kSweepTriangle) {
        const sweep::CourseEnds ends{sweepMin.get(), sweepMax.get()};
        const float pos = sweepPos.get();
        const float step = sweep::headingStep(pos, ends, motion.triangleStep, triangleRate.get());
        // A Triangle outside its bounds (Range just made smaller) walks back in: it is counted at
        // the end it walks back to.
        const double at = std::clamp<double>(pos, ends.low, std::max(ends.low, ends.high));
        return sweep::courseAt(mode, at, ends, step, pos);
    }
    if (mode == kSweepSin) {
        const double table = tablePos.get();
        const float step =
            sweep::headingStep(table, sweep::kSinEnds, motion.sineStep, sineRate.get());
        return sweep::courseAt(mode, table, sweep::kSinEnds, step, sweepPos.get());
    }
    return sweep::Course{};
}

void SweepDelayCore::placeSweep(const sweep::Course& at) {
    const sweep::Course here = sweepCourse();
    if (at.mode != here.mode || !(here.length > 0.0) || !(at.length > 0.0)) return;
    // The same bounds give the same course: the point is taken as it is, so that placing a sweep
    // where another stands gives it that one's very bits.
    const bool sameCourse = at.length == here.length;
    const double along = sameCourse ? at.along : at.along / at.length * here.length;
    const bool holds = at.positionHolds && sameCourse;
    if (here.mode == kSweepTriangle) {
        const sweep::Spot spot = sweep::spotOf(along, {sweepMin.get(), sweepMax.get()});
        const float pos = holds ? at.position : static_cast<float>(spot.at);
        motion.triangleStep = spot.rising ? at.step : -at.step;
        motion.positionSeen = pos;
        sweepPos.set(pos);
        return;
    }
    const sweep::Spot spot = sweep::spotOf(along, sweep::kSinEnds);
    const auto table = static_cast<float>(spot.at);
    motion.sineStep = spot.rising ? at.step : -at.step;
    motion.tableSeen = table;
    tablePos.set(table);
    if (holds) {
        motion.positionSeen = at.position;
    } else {
        // The delay position the table gives there, as an update works it out.
        const double low = sweepMin.get();
        const double span = static_cast<double>(sweepMax.get()) - low;
        const double shape = sweep::tableShape<SweepVariant::Interpolating>(table, motion);
        motion.positionSeen = static_cast<float>(low + span * shape);
    }
    sweepPos.set(motion.positionSeen);
}

bool SweepDelayCore::rampSweep(const sweep::Course& at) {
    const bool fresh = ramps.fadeLeft == ramps.length;
    if (ramps.waiting != 0 || (ramps.fadeLeft > 0 && !fresh)) return false;
    const float before = sweepPos.get();
    placeSweep(at);
    // A sweep already there moves no tap and needs no cross-fade.
    if (!fresh && bitsOf(sweepPos.get()) != bitsOf(before)) {
        startFade(samplesBehind(before, samplesPerPosition));
    }
    return true;
}

int32_t SweepDelayCore::samplesBeforeTurn() const {
    const sweep::Course c = sweepCourse();
    if (!(c.length > 0.0)) return kNoTurnWithin;
    // How far the sweep has to go to the end it heads for, and the most one update takes it.
    const double half = c.length * 0.5;
    const double distance = c.rising() ? half - c.along : c.length - c.along;
    const bool triangle = c.mode == kSweepTriangle;
    const double reach = triangle ? std::max(std::fabs(sweepMin.get()), std::fabs(sweepMax.get()))
                                  : sweep::kSinEnds.high;
    // At an end the update takes the rate afresh: the step may grow to it.
    const float rate = triangle ? triangleRate.get() : sineRate.get();
    const double largest = std::max<double>(c.step, std::fabs(rate));
    // A step under a quarter of the spacing at the position rounds back to it, whichever way it
    // goes: such a sweep stands still for good (a Range of a float step or two), and a caller
    // need not look for its turn sample by sample.
    const double at = triangle ? sweepPos.get() : tablePos.get();
    if (largest < 0.25 * floatSpacing(at)) return kNoTurnWithin;
    const double most = largest + roundingAbove(reach);
    // Updates that surely leave the sweep short of the end, and the samples they take at the
    // least: the countdown to the first, then each as far apart as the schedule puts them, the
    // fractions it carries counted whole only where they surely add up.
    const double updates = distance > 0.0 ? std::ceil(distance / most) - 1.0 : 0.0;
    const double samples = motion.sweepCountdown + updates * (schedule.countdownAfter + 1.0) +
                           std::floor(updates * schedule.carryPerUpdate * 0x1p-32);
    if (!(samples < kNoTurnWithin)) return kNoTurnWithin;
    return static_cast<int32_t>(samples);
}

void SweepDelayCore::takeUpWaitingChanges() {
    if (ramps.fadeLeft != 0 || ramps.waiting == 0) return;
    // From the tap the last sample read, as the ramped block begins them.
    const double back = samplesBehind(sweepPos.get(), samplesPerPosition);
    applyWaitingChanges();
    startFade(back);
}

}  // namespace tavrenix
