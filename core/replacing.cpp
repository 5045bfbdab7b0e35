// The core's replacing operation: one block of the replacing path (core/block.h), its
// whole-sample mix written to both outputs.
#include "core/block.h"
#include "core/sweep_delay_core.h"
#include "dsp/replacing_path.h"

namespace tavrenix {
namespace {

// The path as this file's own type, so that the block's functions made for it are this file's
// alone and the compiler may shape their calls as it sees fit.
struct Path : replacing::Path {};

}  // namespace

void SweepDelayCore::writeWholeSampleMix(const float* in, float* left, float* right,
                                         int32_t sampleFrames) {
    runBlock<Path>(in, left, right, sampleFrames);
}

}  // namespace tavrenix
