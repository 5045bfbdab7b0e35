#include "dsp/delay_line.h"

double foldIntoRing(double position, int32_t ring) {
    if (position >= ring && position < 2.0 * ring) return position - ring;
    if (position < 0.0 && position >= -static_cast<double>(ring)) return position + ring;
    // Not a number, or farther than the sweep's reach allows: read the oldest slot rather than
    // leave the ring.
    return 0.0;
}
