/*
 * Defines the allocation counter and its flag, ready before dynamic initialisation.
 */
#include "bench/allocations.h"

namespace tavrenix::bench {

std::atomic<uint64_t> AllocationCount::calls{0};
std::atomic<bool> AllocationCount::hooked{false};

}  // namespace tavrenix::bench
