// The LV2 edition's instantiation when memory runs out: the host gets null, nothing is leaked
// (the sanitizer builds' leak check would name it), nothing is thrown; with the memory there, the
// instance plays. The adapter is compiled into this program, so that its allocations go through
// the failing forms of new.
#include <gtest/gtest.h>
#include <lv2/core/lv2.h>

#include <cmath>
#include <utility>
#include <vector>

#include "lv2/ports.h"
#include "support/failing_allocation.h"

using namespace tavrenix;

extern "C" const LV2_Descriptor* lv2_descriptor(uint32_t index);

namespace {

// The adapter, the effect instance's delay line and bank, and the scratch block.
constexpr int kAllocations = 4;
// The stereo plug-in's: the adapter, each side's line and bank, and the stereo scratch.
constexpr int kStereoAllocations = 6;

LV2_Handle instantiate(uint32_t descriptor = 0) {
    const LV2_Descriptor* d = lv2_descriptor(descriptor);
    return d->instantiate(d, 44100.0, "", nullptr);
}

TEST(Lv2Allocation, EveryFailedAllocationMakesInstantiationReturnNull) {
    for (const auto& [descriptor, allocations] :
         {std::pair{0u, kAllocations}, std::pair{1u, kStereoAllocations}}) {
        for (int which = 0; which < allocations; ++which) {
            failing::allocationsBeforeFailure = which;
            EXPECT_EQ(instantiate(descriptor), nullptr)
                << "descriptor " << descriptor << ", allocation " << which;
            failing::allocationsBeforeFailure = -1;
        }
        failing::allocationsBeforeFailure = allocations;
        LV2_Handle handle = instantiate(descriptor);
        failing::allocationsBeforeFailure = -1;
        EXPECT_NE(handle, nullptr) << "descriptor " << descriptor;
        if (handle != nullptr) lv2_descriptor(descriptor)->cleanup(handle);
    }
}

TEST(Lv2Allocation, InstantiationSucceedsWhenMemoryIsThereAndPlays) {
    failing::allocationsBeforeFailure = kAllocations;
    LV2_Handle handle = instantiate();
    failing::allocationsBeforeFailure = -1;
    ASSERT_NE(handle, nullptr);
    const LV2_Descriptor* d = lv2_descriptor(0);
    std::vector<float> in(64, 0.0f), left(64, 1.0f), right(64, 1.0f);
    in[0] = 1.0f;
    d->connect_port(handle, lv2port::kInput, in.data());
    d->connect_port(handle, lv2port::kLeft, left.data());
    d->connect_port(handle, lv2port::kRight, right.data());
    d->activate(handle);
    d->run(handle, 64);
    EXPECT_EQ(left[0], 1.0f);  // the dry impulse, over outputs the run zeroed first
    EXPECT_EQ(left[1], 0.0f);  // nothing until its first echo, 6.66 samples on
    EXPECT_GT(left[7], 0.0f);
    d->deactivate(handle);
    d->cleanup(handle);
}

}  // namespace
