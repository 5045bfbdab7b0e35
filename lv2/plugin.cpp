// The LV2 edition: the same effect (core/sweep_delay_core.h) as the VST build, behind LV2's
// descriptor, and beside it in the bundle the stereo effect (core/stereo_sweep_delay.h). Both
// take their controls, ramps, Sync, tempo and transport the one way (lv2/adapter.h); the mono one
// plays the accumulating path's mix over its outputs, so that the pan and the interpolated sweep
// do what the controls say, the stereo one each side's mix over its own output.
#include <lv2/core/lv2.h>

#include "lv2/adapter.h"
#include "lv2/ports.h"
#include "lv2/sounds.h"

namespace tavrenix {
namespace {

constexpr LV2_Descriptor kDescriptors[] = {
    Lv2Entry<MonoSound>::descriptor(lv2port::kUri),
    Lv2Entry<StereoSound>::descriptor(lv2stereo::kUri),
};

constexpr uint32_t kDescriptorCount = sizeof kDescriptors / sizeof kDescriptors[0];

}  // namespace
}  // namespace tavrenix

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
    return index < tavrenix::kDescriptorCount ? &tavrenix::kDescriptors[index] : nullptr;
}
