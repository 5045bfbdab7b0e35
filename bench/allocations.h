// How often anything in the process has called the allocator: the hook in allocation_hook.cpp,
// linked into tavrenix-bench and its tests, counts every malloc, calloc, realloc and aligned
// allocation (operator new comes through malloc), so that a plug-in that allocates in its audio
// call shows in the table. A program built without the hook counts nothing and says so.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavrenix::bench {

struct AllocationCount {
    static std::atomic<uint64_t> calls;
    static std::atomic<bool> hooked;  // set by the hook when the program starts
};

inline uint64_t allocationsSoFar() {
    return AllocationCount::calls.load(std::memory_order_relaxed);
}
inline bool allocationsCounted() { return AllocationCount::hooked.load(std::memory_order_relaxed); }

}  // namespace tavrenix::bench
