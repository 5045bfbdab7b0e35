#pragma once

#include <atomic>

namespace tavrenix {

// One 32-bit value that the host's parameter thread writes whole and the audio thread reads
// afresh on every sample. A relaxed atomic is enough: nothing orders one field against another,
// and on x86 the load and store are plain moves, so the audio path pays nothing for it.
template <typename T>
class Relaxed {
public:
    static_assert(std::atomic<T>::is_always_lock_free, "the audio path must never take a lock");

    // Implicit, so that a field declaration reads like a plain one with its starting value.
    constexpr Relaxed(T initial = T{}) noexcept : value(initial) {}  // NOLINT
    Relaxed(const Relaxed&) = delete;
    Relaxed& operator=(const Relaxed&) = delete;

    T get() const noexcept { return value.load(std::memory_order_relaxed); }
    void set(T v) noexcept { value.store(v, std::memory_order_relaxed); }

private:
    std::atomic<T> value;
};

}  // namespace tavrenix
