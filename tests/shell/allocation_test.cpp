// Creation when memory runs out: the host gets null, nothing is leaked, nothing is thrown.
#include <gtest/gtest.h>

#include "shell/sweep_delay.h"
#include "support/failing_allocation.h"
#include "support/host_callbacks.h"

using namespace tavrenix;

namespace {

TEST(Allocation, EveryFailedAllocationMakesCreationReturnNull) {
    // The instance, its delay line and its bank: three allocations.
    for (int which = 0; which < 3; ++which) {
        failing::allocationsBeforeFailure = which;
        EXPECT_EQ(SweepDelay::create(testhost::versionHost), nullptr) << "allocation " << which;
        failing::allocationsBeforeFailure = -1;
    }
}

TEST(Allocation, CreationSucceedsWhenMemoryIsThere) {
    failing::allocationsBeforeFailure = 3;
    AEffect* effect = SweepDelay::create(testhost::versionHost);
    failing::allocationsBeforeFailure = -1;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST(Allocation, HostWithoutAVersionGetsNullAndNothingIsAllocated) {
    failing::allocationsBeforeFailure = 0;
    EXPECT_EQ(SweepDelay::create(testhost::silentHost), nullptr);
    EXPECT_EQ(failing::allocationsBeforeFailure, 0);  // not one allocation was tried
    failing::allocationsBeforeFailure = -1;
}

}  // namespace
