// The core's accumulating operations: one block of the accumulating path (core/block.h), its
// panned mix added to the outputs or written over them.
#include "core/block.h"
#include "core/ramped_block.h"
#include "core/sweep_delay_core.h"
#include "dsp/accumulating_path.h"

namespace tavrenix {
namespace {

// The path as this file's own type, so that the block's functions made for it are this file's
// alone and the compiler may shape their calls as it sees fit.
template <accumulating::Outputs outputs>
struct Path : accumulating::Path<outputs> {};

}  // namespace

void SweepDelayCore::addPannedMix(const float* in, float* left, float* right,
                                  int32_t sampleFrames) {
    runBlock<Path<accumulating::Outputs::AddedTo>>(in, left, right, sampleFrames);
}

void SweepDelayCore::writePannedMix(const float* in, float* left, float* right,
                                    int32_t sampleFrames) {
    runBlock<Path<accumulating::Outputs::Written>>(in, left, right, sampleFrames);
}

}  // namespace tavrenix
