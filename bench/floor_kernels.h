// The arithmetic floor of the two audio paths: the least code that computes, sample for sample
// and bit for bit, what the plug-in computes with its sweep OFF, the delay held where the sweep
// rests, subnormal values kept out of the line and the outputs as the plug-in keeps them. Plain
// floats in locals, nothing atomic, nothing read back from memory per sample but the
// audio and the line itself. The paths cannot do less than this work; the benchmarks show how
// close they come to it.
#pragma once

#include <cstdint>
#include <vector>

namespace tavrenix::floorkernel {

// The values the paths read, as the plug-in derives them from normalised parameter values.
struct Settings {
    float position;  // delay position (sweepPos at rest)
    float feedback;
    float effect;
    float pan;

    // As the plug-in maps Delay, Feedback, Effect and PAN values from 0 to 1 (Delay's and Effect's
    // floors included).
    static Settings fromValues(float delay, float feedback, float effect, float pan);
};

// The delay line and its write slot, zeroed as a fresh or suspended instance holds it.
struct Line {
    Line();
    std::vector<float> slots;
    int32_t writeIndex = 0;
};

// The replacing path: whole-sample read, the mix written to both outputs. The input may be the
// left or the right output (a host working in place).
void replacing(Line& line, const Settings& settings, const float* in, float* left, float* right,
               int32_t frames);

// The accumulating path: interpolated read, the panned mix added to both outputs.
void accumulating(Line& line, const Settings& settings, const float* in, float* left, float* right,
                  int32_t frames);

// The same two, four samples at a time on SSE2 lanes as the plug-in runs them where the reads
// allow it: the floor for paths that use the lanes. The same bits; the buffers may be shared as
// above, but not shifted against each other.
void replacingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                      float* right, int32_t frames);
void accumulatingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                         float* right, int32_t frames);

}  // namespace tavrenix::floorkernel
