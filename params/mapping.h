// The arithmetic by which a normalised parameter value becomes the delay positions, sweep bounds,
// rates and gains that the audio paths read, and by which the host reads SWEEP back. The instance
// (SweepDelayCore::setParameter) decides which of these a change works out, and in what order.
#pragma once

#include <cstdint>

namespace tavrenix {
namespace mapping {

// Delay as a delay position: 0..1 maps to 0..0.2, held to 0.01..0.95.
float delayPosition(float value);

// The upper sweep bound after a Delay change: the Range span above the new position, under its
// ceiling and within the reach of the line.
float sweepMaxAfterDelay(float span, float base, float reach);

// Effect and SweepTime after their floors.
float effectGain(float value);
float sweepTimeAfterFloor(float value);

// The sweep's span and bounds after a Range change, above the delay position `base`.
struct RangeBounds {
    float span;
    float min;
    float max;
};
RangeBounds rangeBounds(float value, float base, float reach);

// The rates of the sweep between its bounds at a sweep time: the Triangle's step per update,
// worked out from the time as stored (before its floor, which only a fresh instance lacks), and
// the Sin's step in table entries from the time after its floor.
float triangleRate(float max, float min, float time);
float sineRate(float time);

// getParameter(SWEEP): the mode, not the value sent, scaled so that the read-back selects the
// same mode again.
float sweepReadBack(int32_t mode);

}  // namespace mapping
}  // namespace tavrenix
