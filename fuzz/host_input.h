// What both fuzzers make of their input bytes besides the calls themselves: numbers read front to
// back, the signals a host might hand the plug-in, and the arithmetic modes a host's audio thread
// may run with.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace tavrenix::fuzzing {

// Reads the input front to back; past its end every read gives zeros, so any input is complete.
class Reader {
public:
    Reader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool done() const { return pos_ >= size_; }

    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }

    template <typename T>
    T raw() {
        uint8_t bytes[sizeof(T)] = {};
        for (auto& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

    // One byte below 0x80 gives b - 8 (so -8..119, every opcode and index that means something,
    // and a few that do not); a byte with the top bit set is followed by the full value.
    int32_t smallInt() {
        const uint8_t b = byte();
        if (b < 0x80) return static_cast<int32_t>(b) - 8;
        return raw<int32_t>();
    }

    intptr_t wideInt() {
        const uint8_t b = byte();
        if (b < 0x80) return static_cast<intptr_t>(b) - 8;
        return raw<intptr_t>();
    }

    // One byte below 0x80 gives b / 127, from 0 to 1 both included; otherwise any bit pattern.
    float value() {
        const uint8_t b = byte();
        if (b < 0x80) return static_cast<float>(b) / 127.0f;
        return raw<float>();
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// The per-sample helpers carry no coverage instrumentation: their loops would cost most of the
// run time and say nothing about the plug-in.
#define TAVRENIX_NO_COVERAGE __attribute__((no_sanitize("coverage")))

inline bool modest(float x) { return std::isfinite(x) && std::fabs(x) <= 1.0f; }

TAVRENIX_NO_COVERAGE inline bool allModest(const float* p, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (!modest(p[i])) return false;
    }
    return true;
}

TAVRENIX_NO_COVERAGE inline bool allFinite(const float* p, int64_t n) {
    for (int64_t i = 0; i < n; ++i) {
        if (!std::isfinite(p[i])) return false;
    }
    return true;
}

// The kinds of signal fillSignal makes: the first six for any buffer, the last, NaN throughout,
// for outputs, which keep it wherever the plug-in forgot to write. The VST fuzzer's corpus was
// grown with the first six alone.
constexpr uint8_t kSignalKinds = 6;
constexpr uint8_t kSignalKindsWithUnwritten = 7;

// Fills a buffer with one of a few kinds of signal; some are modest, some are not.
TAVRENIX_NO_COVERAGE inline void fillSignal(Reader& in, float* p, uint32_t n,
                                            uint8_t kinds = kSignalKindsWithUnwritten) {
    const uint8_t kind = in.byte();
    const uint8_t arg = in.byte();
    switch (kind % kinds) {
        case 0:
            std::fill(p, p + n, 0.0f);
            break;
        case 1:  // a constant from -1 to 1
            std::fill(p, p + n, static_cast<float>(arg) / 127.5f - 1.0f);
            break;
        case 2: {  // noise within -1..1
            uint32_t s = 0x9E3779B9u ^ arg;
            for (uint32_t i = 0; i < n; ++i) {
                s = s * 1664525u + 1013904223u;
                p[i] = static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
            }
            break;
        }
        case 3:  // a full-scale sine
            for (uint32_t i = 0; i < n; ++i) {
                p[i] = static_cast<float>(std::sin(i * (arg + 1) * 0.001));
            }
            break;
        case 4: {  // a short pattern of any bit patterns, repeated
            float pattern[8];
            const uint32_t count = 1 + arg % 8u;
            for (uint32_t i = 0; i < count; ++i) pattern[i] = in.raw<float>();
            for (uint32_t i = 0; i < n; ++i) p[i] = pattern[i % count];
            break;
        }
        case 5: {  // noise with the awkward values sprinkled in
            static const float kSpecial[] = {std::numeric_limits<float>::quiet_NaN(),
                                             std::numeric_limits<float>::infinity(),
                                             -std::numeric_limits<float>::infinity(),
                                             std::numeric_limits<float>::max(),
                                             -1e30f,
                                             std::numeric_limits<float>::denorm_min(),
                                             -0.0f,
                                             1.0000001f};
            uint32_t s = 0x85EBCA6Bu ^ arg;
            for (uint32_t i = 0; i < n; ++i) {
                s = s * 1664525u + 1013904223u;
                p[i] = (s >> 28) == 0 ? kSpecial[(s >> 8) % 8]
                                      : static_cast<float>(s >> 8) / 8388608.0f - 1.0f;
            }
            break;
        }
        default:
            std::fill(p, p + n, std::numeric_limits<float>::quiet_NaN());
            break;
    }
}

// Many hosts run their audio threads with flush-to-zero and denormals-are-zero on, some with
// another rounding mode: a call is made with the modes a byte picks, and must hand them back as
// it found them.
class HostModes {
public:
#if defined(__SSE2__)
    explicit HostModes(unsigned pick)
        : modes_(((pick & 1) ? kFlushToZero : 0u) | ((pick & 2) ? kDenormalsAreZero : 0u) |
                 (((pick >> 2) & 3u) << kRoundingShift)) {}

    void enter() {
        harness_ = _mm_getcsr();
        _mm_setcsr((harness_ & ~kModeBits) | modes_);
    }

    // False when the call left other modes than it was made with.
    bool leave() {
        const unsigned after = _mm_getcsr();
        _mm_setcsr(harness_);
        // The low six bits are sticky exception flags, which any arithmetic may raise.
        return (after & ~kStickyFlags) == (((harness_ & ~kModeBits) | modes_) & ~kStickyFlags);
    }

private:
    static constexpr unsigned kFlushToZero = 0x8000;
    static constexpr unsigned kDenormalsAreZero = 0x0040;
    static constexpr unsigned kRoundingShift = 13;
    static constexpr unsigned kModeBits = kFlushToZero | kDenormalsAreZero | (3u << kRoundingShift);
    static constexpr unsigned kStickyFlags = 0x3F;
    unsigned modes_;
    unsigned harness_ = 0;
#else
    explicit HostModes(unsigned) {}
    void enter() {}
    bool leave() { return true; }
#endif
};

}  // namespace tavrenix::fuzzing
