#include "bench/allocations.h"

namespace bench {

std::atomic<uint64_t> AllocationCount::calls{0};
std::atomic<bool> AllocationCount::hooked{false};

}  // namespace bench
