// The core's accumulating operations: one block of the accumulating path (core/block.h), its
// panned mix added to the outputs or written over them.
#include "core/block.h"
#include "core/ramped_block.h"
#include "core/sweep_delay_core.h"
#include "dsp/accumulating_path.h"

namespace tavrenix {

void SweepDelayCore::addPannedMix(const float* in, float* left, float* right,
                                  int32_t sampleFrames) {
    runBlock<accumulating::Path<accumulating::Outputs::AddedTo>>(in, left, right, sampleFrames);
}

void SweepDelayCore::writePannedMix(const float* in, float* left, float* right,
                                    int32_t sampleFrames) {
    runBlock<accumulating::Path<accumulating::Outputs::Written>>(in, left, right, sampleFrames);
}

}  // namespace tavrenix
