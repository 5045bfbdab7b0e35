#include "vst3/state.h"

#include <cstring>

namespace tavrenix {
namespace vst3 {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'X', '3'};
constexpr int32_t kHeaderBytes = 8;
constexpr int32_t kFirstBytes = kHeaderBytes + 4 * kNumParams;  // version 1's
constexpr int32_t kStateBytes = kFirstBytes + 4;                // the bypass after the values

void putWord(unsigned char* at, uint32_t word) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(word >> (8 * i));
}

uint32_t wordAt(const unsigned char* at) {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word |= uint32_t{at[i]} << (8 * i);
    return word;
}

// Reads exactly `bytes` bytes, asking again where a stream hands over fewer at a time; a stream
// that stops giving, fails, or claims more than was asked for has ended.
bool readExactly(IBStream* stream, unsigned char* buffer, int32_t bytes) {
    int32_t done = 0;
    while (done < bytes) {
        int32_t got = 0;
        if (stream->read(buffer + done, bytes - done, &got) != kResultOk) return false;
        if (got <= 0 || got > bytes - done) return false;
        done += got;
    }
    return true;
}

}  // namespace

bool writeState(IBStream* stream, const StateValues& state) {
    if (stream == nullptr) return false;
    unsigned char bytes[kStateBytes];
    std::memcpy(bytes, kMagic, sizeof kMagic);
    putWord(bytes + 4, kStateVersion);
    for (int32_t i = 0; i < kNumParams; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &state.values[i], sizeof bits);
        putWord(bytes + kHeaderBytes + 4 * i, bits);
    }
    uint32_t bypass;
    std::memcpy(&bypass, &state.bypass, sizeof bypass);
    putWord(bytes + kFirstBytes, bypass);
    int32_t done = 0;
    while (done < kStateBytes) {
        int32_t written = 0;
        if (stream->write(bytes + done, kStateBytes - done, &written) != kResultOk) return false;
        if (written <= 0 || written > kStateBytes - done) return false;
        done += written;
    }
    return true;
}

bool readState(IBStream* stream, StateValues& state) {
    if (stream == nullptr) return false;
    unsigned char bytes[kStateBytes];
    if (!readExactly(stream, bytes, kHeaderBytes)) return false;
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || wordAt(bytes + 4) == 0) return false;
    const int32_t length = wordAt(bytes + 4) == 1 ? kFirstBytes : kStateBytes;
    if (!readExactly(stream, bytes + kHeaderBytes, length - kHeaderBytes)) return false;
    StateValues read;
    float bypass = 0.0f;
    for (int32_t i = 0; i <= kNumParams; ++i) {
        if (i == kNumParams && length == kFirstBytes) break;
        const uint32_t bits = wordAt(bytes + kHeaderBytes + 4 * i);
        float& value = i < kNumParams ? read.values[i] : bypass;
        std::memcpy(&value, &bits, sizeof bits);
        // !(a && b) so that a NaN fails too.
        if (!(value >= 0.0f && value <= 1.0f)) return false;
    }
    read.bypass = bypass >= 0.5f ? 1.0f : 0.0f;
    state = read;
    return true;
}

}  // namespace vst3
}  // namespace tavrenix
