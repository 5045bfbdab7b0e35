#include "vst3/state.h"

#include <algorithm>
#include <cstring>

namespace tavrenix {
namespace vst3 {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'X', '3'};
constexpr int32_t kHeaderBytes = 8;
// Each version's length: version 1 the values, 2 the bypass after them, 3 Sync after that.
constexpr int32_t kLengths[] = {kHeaderBytes + 4 * kNumParams, kHeaderBytes + 4 * kNumParams + 4,
                                kHeaderBytes + 4 * kNumParams + 8};
constexpr int32_t kStateBytes = kLengths[kStateVersion - 1];
constexpr int32_t kWords = (kStateBytes - kHeaderBytes) / 4;

// The length a version's reader takes: a later version's is this build's, the rest unread.
int32_t lengthOf(uint32_t version) {
    return version >= kStateVersion ? kStateBytes : kLengths[version - 1];
}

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
    float words[kWords];
    std::memcpy(words, state.values, sizeof state.values);
    words[kNumParams] = state.bypass;
    words[kNumParams + 1] = state.sync;
    for (int32_t i = 0; i < kWords; ++i) {
        uint32_t bits;
        std::memcpy(&bits, &words[i], sizeof bits);
        putWord(bytes + kHeaderBytes + 4 * i, bits);
    }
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
    const int32_t length = lengthOf(wordAt(bytes + 4));
    if (!readExactly(stream, bytes + kHeaderBytes, length - kHeaderBytes)) return false;
    // What an earlier version has not: the bypass off, Sync Off.
    float words[kWords] = {};
    // Every version's words fit in this build's: held so, for the compiler to see it too.
    const int32_t count = std::min((length - kHeaderBytes) / 4, kWords);
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t bits = wordAt(bytes + kHeaderBytes + 4 * i);
        std::memcpy(&words[i], &bits, sizeof bits);
        // !(a && b) so that a NaN fails too.
        if (!(words[i] >= 0.0f && words[i] <= 1.0f)) return false;
    }
    StateValues read;
    std::memcpy(read.values, words, sizeof read.values);
    read.bypass = words[kNumParams] >= 0.5f ? 1.0f : 0.0f;
    read.sync = words[kNumParams + 1];
    state = read;
    return true;
}

}  // namespace vst3
}  // namespace tavrenix
