// Creation when memory runs out: the host gets null, nothing is leaked, nothing is thrown.
#include <gtest/gtest.h>

#include <new>

#include "shell/sweep_delay.h"
#include "support/host_callbacks.h"

namespace {

// Counts down the non-throwing allocations; the one at which it reaches zero fails.
int nothrowAllocationsBeforeFailure = -1;

bool failThisOne() {
    if (nothrowAllocationsBeforeFailure < 0) return false;
    return nothrowAllocationsBeforeFailure-- == 0;
}

}  // namespace

// The plug-in allocates only through the non-throwing forms; these stand in for the library's
// and hand everything else to the ordinary allocation, so that sanitizers still see it.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failThisOne()) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failThisOne()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

TEST(Allocation, EveryFailedAllocationMakesCreationReturnNull) {
    // The instance, its delay line and its bank: three allocations.
    for (int failing = 0; failing < 3; ++failing) {
        nothrowAllocationsBeforeFailure = failing;
        EXPECT_EQ(SweepDelay::create(testhost::versionHost), nullptr) << "allocation " << failing;
        nothrowAllocationsBeforeFailure = -1;
    }
}

TEST(Allocation, CreationSucceedsWhenMemoryIsThere) {
    nothrowAllocationsBeforeFailure = 3;
    AEffect* effect = SweepDelay::create(testhost::versionHost);
    nothrowAllocationsBeforeFailure = -1;
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST(Allocation, HostWithoutAVersionGetsNullAndNothingIsAllocated) {
    nothrowAllocationsBeforeFailure = 0;
    EXPECT_EQ(SweepDelay::create(testhost::silentHost), nullptr);
    EXPECT_EQ(nothrowAllocationsBeforeFailure, 0);  // not one allocation was tried
    nothrowAllocationsBeforeFailure = -1;
}

}  // namespace
