// Out of line, as the plug-in's paths are behind the host's call: no benchmark can fold a kernel
// into its own loop and gain what the plug-in cannot.
#include "bench/floor_kernels.h"

#include "bench/floor_line.h"

using namespace tavrenix;

namespace tavrenix::floorkernel {

Settings Settings::fromValues(float delay, float feedback, float effect, float pan) {
    float position = static_cast<float>(delay * 0.2);
    if (position < 0.01) position = static_cast<float>(0.01);
    return Settings{position, feedback, effect < 0.05 ? static_cast<float>(0.05) : effect, pan};
}

Line::Line() : slots(kDelayBufferSize, 0.0f) {}

namespace {

// The delay held where the sweep rests: every sample reads the same distance back.
struct Replacing : ReplacingLine {
    Replacing(const Line& line, const Settings& settings)
        : ReplacingLine{settings.feedback, settings.effect, line.writeIndex},
          // Held within the ring by every position the mapping gives (at most 0.95 x 333 samples).
          delay(replacing::delaySamples(settings.position)) {}

    void sample(float* slots, const float* in, float* left, float* right, int32_t k) {
        ReplacingLine::sample(slots, in, left, right, k, delay);
    }

    // Four samples at once while the reads and writes need no wrap and the reads lie behind the
    // group's writes.
    bool four(float* slots, const float* in, float* left, float* right) {
        if (w + lanes::kWidth > kRing - 1 || w + 1 - delay < 0 || delay < lanes::kWidth) {
            return false;
        }
        return ReplacingLine::four(slots, in, left, right, delay);
    }

    const int32_t delay;
};

struct Accumulating : AccumulatingLine {
    Accumulating(const Line& line, const Settings& settings)
        : AccumulatingLine{settings.feedback, settings.effect, accumulating::leftGain(settings.pan),
                           accumulating::rightGain(settings.pan), line.writeIndex},
          back(samplesBehind(settings.position)) {}

    void sample(float* slots, const float* in, float* left, float* right, int32_t k) {
        AccumulatingLine::sample(slots, in, left, right, k, back);
    }

    bool four(float* slots, const float* in, float* left, float* right) {
        return AccumulatingLine::four(slots, in, left, right, L::splat(back));
    }

    const double back;
};

template <typename Kernel>
void oneAtATime(Line& line, const Settings& settings, const float* in, float* left, float* right,
                int32_t frames) {
    Kernel kernel(line, settings);
    float* slots = line.slots.data();
    for (int32_t k = 0; k < frames; ++k) kernel.sample(slots, in, left, right, k);
    line.writeIndex = kernel.w;
}

template <typename Kernel>
void inLanes(Line& line, const Settings& settings, const float* in, float* left, float* right,
             int32_t frames) {
    Kernel kernel(line, settings);
    float* slots = line.slots.data();
    int32_t k = 0;
    for (; k + lanes::kWidth <= frames; k += lanes::kWidth) {
        if (kernel.four(slots, in + k, left + k, right + k)) continue;
        for (int32_t lane = 0; lane < lanes::kWidth; ++lane) {
            kernel.sample(slots, in, left, right, k + lane);
        }
    }
    for (; k < frames; ++k) kernel.sample(slots, in, left, right, k);
    line.writeIndex = kernel.w;
}

}  // namespace

void replacing(Line& line, const Settings& settings, const float* in, float* left, float* right,
               int32_t frames) {
    oneAtATime<Replacing>(line, settings, in, left, right, frames);
}

void accumulating(Line& line, const Settings& settings, const float* in, float* left, float* right,
                  int32_t frames) {
    oneAtATime<Accumulating>(line, settings, in, left, right, frames);
}

void replacingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                      float* right, int32_t frames) {
    inLanes<Replacing>(line, settings, in, left, right, frames);
}

void accumulatingInLanes(Line& line, const Settings& settings, const float* in, float* left,
                         float* right, int32_t frames) {
    inLanes<Accumulating>(line, settings, in, left, right, frames);
}

}  // namespace tavrenix::floorkernel
