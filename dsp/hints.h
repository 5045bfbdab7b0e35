// Hints to the compiler for the audio paths' hot loops.
#pragma once

// Branches that hosts take only when they change a parameter, or signals only near the edge of
// the normal range: the compiler keeps the common path straight.
#if defined(__GNUC__)
#define TAVRENIX_UNLIKELY(condition) __builtin_expect(!!(condition), 0)
#define TAVRENIX_ALWAYS_INLINE inline __attribute__((always_inline))
#define TAVRENIX_NOINLINE __attribute__((noinline))
#else
#define TAVRENIX_UNLIKELY(condition) (condition)
#define TAVRENIX_ALWAYS_INLINE inline
#define TAVRENIX_NOINLINE
#endif
