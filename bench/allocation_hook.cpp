// Counts the process's calls to the allocator by standing in for glibc's malloc family and
// handing each call on to glibc's own allocator (its __libc_ entry points), so that memory from
// either side can be freed by the other. The program's own definitions come first in symbol
// lookup, for the libraries dlopen loads too; operator new and the C++ library allocate through
// malloc, so they are counted with it. glibc only: other C libraries keep their allocator and
// the bench reports nothing counted.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

#include "bench/allocations.h"

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

void count() { tavrenix::bench::AllocationCount::calls.fetch_add(1, std::memory_order_relaxed); }

struct Hooked {
    Hooked() { tavrenix::bench::AllocationCount::hooked.store(true, std::memory_order_relaxed); }
};
const Hooked hooked;

bool validAlignment(std::size_t alignment) {
    return alignment != 0 && (alignment & (alignment - 1)) == 0;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) noexcept {
    count();
    return __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) noexcept {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* pointer, std::size_t size) noexcept {
    count();
    return __libc_realloc(pointer, size);
}

void free(void* pointer) noexcept { __libc_free(pointer); }

void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    count();
    if (!validAlignment(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return __libc_memalign(alignment, size);
}

void* memalign(std::size_t alignment, std::size_t size) noexcept {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) noexcept {
    count();
    if (!validAlignment(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    void* pointer = __libc_memalign(alignment, size);
    if (pointer == nullptr && size != 0) return ENOMEM;
    *out = pointer;
    return 0;
}

}  // extern "C"

#endif
