// Allocations that fail on purpose: the effect allocates only through the non-throwing forms of
// new, and a test program that includes this (once) replaces them with forms that fail at the
// allocation it names. Everything else goes to the ordinary allocation, so that sanitizers still
// see it.
#pragma once

#include <new>

namespace failing {

// Counts down the non-throwing allocations; the one at which it reaches zero fails. Negative:
// none fails.
inline int allocationsBeforeFailure = -1;

inline bool failThisOne() {
    if (allocationsBeforeFailure < 0) return false;
    return allocationsBeforeFailure-- == 0;
}

}  // namespace failing

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failing::failThisOne()) return nullptr;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failing::failThisOne()) return nullptr;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
