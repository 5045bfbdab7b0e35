// The stereo instance when memory runs out: incomplete, as the mono instance is, with nothing
// leaked or thrown, whichever of its allocations fails.
#include <gtest/gtest.h>

#include "core/stereo_sweep_delay.h"
#include "support/failing_allocation.h"

using namespace tavrenix;

namespace {

// Each side's delay line and bank, and the scratch: five allocations.
constexpr int kAllocations = 5;

TEST(StereoAllocation, EveryFailedAllocationLeavesTheInstanceIncomplete) {
    for (int which = 0; which < kAllocations; ++which) {
        failing::allocationsBeforeFailure = which;
        const StereoSweepDelay fx(48000.0);
        failing::allocationsBeforeFailure = -1;
        EXPECT_FALSE(fx.isComplete()) << "allocation " << which;
    }
    failing::allocationsBeforeFailure = kAllocations;
    const StereoSweepDelay fx(48000.0);
    failing::allocationsBeforeFailure = -1;
    EXPECT_TRUE(fx.isComplete());
}

}  // namespace
