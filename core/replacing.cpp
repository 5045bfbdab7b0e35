// The core's replacing operation: one block of the replacing path (core/block.h), its
// whole-sample mix written to both outputs.
#include "core/block.h"
#include "core/sweep_delay_core.h"
#include "dsp/replacing_path.h"

namespace tavrenix {

void SweepDelayCore::writeWholeSampleMix(const float* in, float* left, float* right,
                                         int32_t sampleFrames) {
    runBlock<replacing::Path>(in, left, right, sampleFrames);
}

}  // namespace tavrenix
