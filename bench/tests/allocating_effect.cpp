// A stand-in for plug-ins that allocate in their audio call: every block takes a scratch buffer
// from malloc and gives it back. One input, one output, the input copied through the scratch.
// The allocation report must name it, and must find nothing for a plug-in beside it that does not.
#include <cstdlib>
#include <cstring>

#include "bench/tests/one_channel_effect.h"

using namespace tavrenix;

namespace {

// Where the scratch buffer is published, so that the compiler cannot drop the allocation.
float* volatile gScratch = nullptr;

void copy(AEffect*, float** inputs, float** outputs, int32_t frames) {
    const auto bytes = static_cast<std::size_t>(frames > 0 ? frames : 1) * sizeof(float);
    gScratch = static_cast<float*>(std::malloc(bytes));
    float* scratch = gScratch;
    if (scratch == nullptr) return;
    std::memcpy(scratch, inputs[0], bytes);
    std::memcpy(outputs[0], scratch, bytes);
    std::free(scratch);
}

AEffect gRecord = testeffect::oneChannelRecord(copy);

}  // namespace

TESTEFFECT_ENTRY(gRecord)
