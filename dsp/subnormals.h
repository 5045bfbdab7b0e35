// Subnormal numbers stay out of the delay line and the outputs.
//
// A fading echo at high Feedback decays into the subnormal range, where many x86 processors
// take a slow assist on every operation that meets such a value. Hosts guard against that by
// switching flush-to-zero and denormals-are-zero on, but this effect runs every call with IEEE
// arithmetic so that its sound is the same in every host and on every processor (and aarch64's
// flush mode rounds differently at the edge of the normal range). So the rule is built into the
// arithmetic: what x86 computes with both modes on, made explicit.
//
// - A value read from the host (an input sample, an output sample the accumulating path adds
//   to) that is subnormal is read as a zero of its sign, as denormals-are-zero reads it; an input
//   sample that is not finite is read as +0.
// - A value stored as a float (a slot of the line, an output sample) that would be subnormal is
//   stored as a zero of its sign, as flush-to-zero stores it. x86 judges a result tiny after
//   rounding it to float precision with an unbounded exponent, so a double d is tiny when
//   |d| < 2^-126 - 2^-151: half a float step (at an unbounded exponent) below the smallest
//   normal float. At that very midpoint the tie rounds to even, which is 2^-126 itself.
//
// Every intermediate value is a double, far from double underflow, so nothing else changes: a
// sample whose computation meets no subnormal value has the same bits as without the rule.
#pragma once

#include <cmath>
#include <limits>

namespace tavrenix {

// The smallest magnitude a double may have and still be stored as a float.
constexpr double kSmallestStored = 0x1p-126 - 0x1p-151;

// A sample as the paths take it from the host's buffers.
inline float fromHost(float sample) {
    if (std::fabs(sample) < std::numeric_limits<float>::min()) return std::copysign(0.0f, sample);
    return sample;
}

// An input sample as the paths take it: as fromHost reads it, and a NaN or an infinity, which an
// upstream fault can hand over and which would otherwise stay in the line through the feedback
// for good, as +0 whatever its sign. Every finite input keeps its bits. (What a host leaves in
// the accumulating path's outputs is read by fromHost alone: those values are the host's.)
inline float inputFromHost(float sample) {
    if (!std::isfinite(sample)) return 0.0f;
    return fromHost(sample);
}

// A double as the paths store it: the float nearest it, or a zero of its sign when it is tiny.
// A value that is not a number is stored as the conversion gives it.
inline float stored(double value) {
    const auto rounded = static_cast<float>(value);
    if (std::fabs(value) < kSmallestStored) return std::copysign(0.0f, rounded);
    return rounded;
}

}  // namespace tavrenix
