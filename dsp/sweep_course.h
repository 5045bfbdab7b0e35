// Where a sweep stands in its course, and the way back from there to the generator's fields: the
// course runs from the low end up to the high end and back down. For the Triangle the ends are the
// sweep's bounds and the course is counted in delay positions; the Sin runs through CosTable
// between the table positions where it turns (dsp/sweep.h), and its course is counted in entries.
// A turn is where the course reaches one of its ends: the next update steps back.
#pragma once

#include <cmath>
#include <cstdint>

#include "dsp/sweep.h"
#include "dsp/sweep_motion.h"

namespace tavrenix {
namespace sweep {

// A point of a course: how far along it from the low end the sweep stands, heading up for
// `along` below half the length and down from there on, the size of the steps it moves by, and
// the delay position it stands at there. A mode other than the Triangle's and the Sin's, or
// bounds that leave no room between them, has no course: the length is 0 there.
struct Course {
    int32_t mode = kSweepOff;
    double along = 0.0;
    double length = 0.0;
    float step = 0.0f;
    // Where the tap reads, while the point is the one the sweep was read at. A point moved along
    // the course has its position worked out from the course by the instance placed there.
    float position = 0.0f;
    bool positionHolds = false;

    bool rising() const { return along < length * 0.5; }
};

// The ends of the course, as the generator's bounds or as the table positions where the Sin of
// the interpolating variant turns.
struct CourseEnds {
    double low;
    double high;
};

constexpr CourseEnds kSinEnds{kLowerTurn, kUpperTurn<SweepVariant::Interpolating>};

// The signed step the next update takes from `at`: the one it holds, unless `at` lies on or past
// an end, where the update takes the rate toward the other (the second test wins, as in update).
inline float headingStep(double at, const CourseEnds& ends, float step, float rate) {
    if (at <= ends.low) step = rate;
    if (at >= ends.high) step = -rate;
    return step;
}

// The point of the course at `at` heading as `step` says. On the way up `along` is `at` less
// the low end (a little below 0 where the Sin starts again below its lower turn); on the way down
// the half course plus what lies between `at` and the high end. Both are exact in double
// precision for float positions, so placing a sweep at the point it was read at gives it back
// its own bits.
inline Course courseAt(int32_t mode, double at, const CourseEnds& ends, float step,
                       float position) {
    const double half = ends.high - ends.low;
    if (!(half > 0.0)) return Course{};
    const double along = step > 0.0f ? at - ends.low : half + (ends.high - at);
    return Course{mode, along, 2.0 * half, std::fabs(step), position, true};
}

// Where a point of the course lies, and which way the sweep heads from there.
struct Spot {
    double at;
    bool rising;
};

inline Spot spotOf(double along, const CourseEnds& ends) {
    const double half = ends.high - ends.low;
    if (along < half) return Spot{ends.low + along, true};
    return Spot{ends.high - (along - half), false};
}

// The point `ahead` further along the course, brought back within one course.
inline Course aheadOf(Course c, double ahead) {
    if (!(c.length > 0.0) || ahead == 0.0) return c;
    c.along += ahead;
    while (c.along >= c.length) c.along -= c.length;
    c.positionHolds = false;
    return c;
}

}  // namespace sweep
}  // namespace tavrenix
