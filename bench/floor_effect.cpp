// The floor kernels as a VST effect of their own, so that tavrenix-bench can time them beside the
// plug-in through the same binary interface, block for block and call for call. One input, two
// outputs, program 0's values with the sweep held; parameter 2 (Feedback) can be set, as for the
// tail of Tavrenix. Not an effect for use: it exists to be measured.
//
// Each path runs the faster form of its kernel at program 0's delay of 6.66 samples: the
// accumulating kernel four samples at a time, the replacing kernel one at a time. The replacing
// kernel's work is so slight that the feedback through the line sets its pace: at a delay under
// two groups every group waits for the one before it to write the line, where one sample at a time
// waits only for the sample 6 before it.
//
// Built a second time with TAVRENIX_FLOOR_SWEEP=1 as tavrenix_floor_sweep: the sweep floors
// (floor_sweep_kernels.h), program 0's Sin sweep moving the delay from 6.66 to 19.98 samples as
// the plug-in's does, from a fresh instance's start; parameter 3 (SweepTime) can be set as well.
// Built once more with TAVRENIX_FLOOR_AVX2=1 as tavrenix_floor_sweep_avx2, the same in the AVX2
// form of the lanes. There both kernels run in lanes: one sample at a time, the sweep's long chain
// from the table to each read's slot fills the processor's window, and the replacing kernel's
// groups run only at delays of two groups or more, where they no longer wait for each other.
#include <algorithm>
#include <cstring>
#include <new>

#include "bench/floor_kernels.h"
#include "bench/floor_sweep_kernels.h"
#include "vst/aeffect.h"

using namespace tavrenix;

namespace {

constexpr bool kSweeps = TAVRENIX_FLOOR_SWEEP != 0;
constexpr int32_t kFeedbackIndex = 2;
constexpr int32_t kSweepTimeIndex = 3;
constexpr int32_t kNumParams = 7;
#if TAVRENIX_FLOOR_AVX2
constexpr const char* kName = "Sweep floor kernels (AVX2)";
#else
constexpr const char* kName = kSweeps ? "Sweep floor kernels" : "Floor kernels";
#endif

// Program 0's values.
constexpr float kDelay = 0.1f;
constexpr float kSweepTime = 0.2f;
constexpr float kRange = 0.2f;

struct FloorEffect {
    AEffect record{};
    floorkernel::Settings settings = floorkernel::Settings::fromValues(kDelay, 0.25f, 0.5f, 0.5f);
    floorkernel::SinSweep sweep = floorkernel::SinSweep::fromValues(kDelay, kSweepTime, kRange);
    floorkernel::Line line;
    float sweepTime = kSweepTime;
};

FloorEffect* of(AEffect* effect) { return static_cast<FloorEffect*>(effect->object); }

intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t, intptr_t value, void* ptr, float) {
    switch (opcode) {
        case effClose:
            delete of(effect);
            return 1;
        case effMainsChanged:
            if (value == 0) {
                floorkernel::Line& line = of(effect)->line;
                std::fill(line.slots.begin(), line.slots.end(), 0.0f);
            }
            return 0;
        case effGetEffectName:
            if (ptr != nullptr) std::memcpy(ptr, kName, std::strlen(kName) + 1);
            return 1;
        default:
            return 0;
    }
}

void accumulating(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    FloorEffect* fx = of(effect);
    if constexpr (kSweeps) {
        floorkernel::accumulatingSweptInLanes(fx->line, fx->settings, fx->sweep, inputs[0],
                                              outputs[0], outputs[1], frames);
    } else {
        floorkernel::accumulatingInLanes(fx->line, fx->settings, inputs[0], outputs[0], outputs[1],
                                         frames);
    }
}

void replacing(AEffect* effect, float** inputs, float** outputs, int32_t frames) {
    FloorEffect* fx = of(effect);
    if constexpr (kSweeps) {
        floorkernel::replacingSweptInLanes(fx->line, fx->settings, fx->sweep, inputs[0], outputs[0],
                                           outputs[1], frames);
    } else {
        floorkernel::replacing(fx->line, fx->settings, inputs[0], outputs[0], outputs[1], frames);
    }
}

// Values outside 0 to 1 are taken as they come: the module is only ever given modest ones.
void setParameter(AEffect* effect, int32_t index, float value) {
    FloorEffect* fx = of(effect);
    if (index == kFeedbackIndex) fx->settings.feedback = value;
    if (kSweeps && index == kSweepTimeIndex) {
        fx->sweepTime = value;
        fx->sweep.rate = floorkernel::SinSweep::rateFor(value);
    }
}

float getParameter(AEffect* effect, int32_t index) {
    const FloorEffect* fx = of(effect);
    if (index == kFeedbackIndex) return fx->settings.feedback;
    if (kSweeps && index == kSweepTimeIndex) return fx->sweepTime;
    return 0.0f;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) AEffect* VSTPluginMain(audioMasterCallback host) {
    if (host == nullptr) return nullptr;
    auto* fx = new (std::nothrow) FloorEffect;
    if (fx == nullptr) return nullptr;
    AEffect& e = fx->record;
    e.magic = kEffectMagic;
    e.dispatcher = dispatch;
    e.process = accumulating;
    e.processReplacing = replacing;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numParams = kNumParams;
    e.numInputs = 1;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.ioRatio = 1.0f;
    e.object = fx;
    return &e;
}
