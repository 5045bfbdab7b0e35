// The VST 3 fuzzer's side of the host: the module loaded from the built bundle, the calls made
// under the host's arithmetic modes, a state stream as an unruly host hands one over, and what
// the state's format (docs/vst3.md) makes of a stream's bytes, to hold the edition's answers to.
#pragma once

#include <dlfcn.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

#include "fuzz/guarded_audio.h"
#include "fuzz/host_input.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/factory.h"
#include "vst3/abi/iids.h"
#include "vst3/abi/processor.h"
#include "vst3/abi/units.h"

namespace tavrenix::fuzzing {

using namespace tavrenix::vst3;

[[noreturn]] inline void vst3Fail(const char* what) {
    std::fprintf(stderr, "vst3_fuzzer: invariant broken: %s\n", what);
    std::abort();
}

// The module, loaded and entered once per process and kept, as hosts keep it.
inline IPluginFactory* vst3Factory() {
    static IPluginFactory* factory = [] {
        void* module = dlopen(TAVRENIX_VST3_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            std::fprintf(stderr, "vst3_fuzzer: %s\n", dlerror());
            std::exit(1);
        }
        const auto entry = reinterpret_cast<bool (*)(void*)>(dlsym(module, "ModuleEntry"));
        const auto get = reinterpret_cast<IPluginFactory* (*)()>(dlsym(module, "GetPluginFactory"));
        IPluginFactory* found =
            entry != nullptr && get != nullptr && entry(module) ? get() : nullptr;
        if (found == nullptr) {
            std::fprintf(stderr, "vst3_fuzzer: %s has no factory\n", TAVRENIX_VST3_MODULE_PATH);
            std::exit(1);
        }
        return found;
    }();
    return factory;
}

// Every call into the plug-in is made under the modes a byte picked, which it must hand back.
template <typename F>
auto underModes(uint8_t pick, F call) {
    HostModes modes(pick);
    modes.enter();
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        if (!modes.leave()) vst3Fail("a call did not hand the host its arithmetic modes back");
    } else {
        auto result = call();
        if (!modes.leave()) vst3Fail("a call did not hand the host its arithmetic modes back");
        return result;
    }
}

// Bytes in memory, handed over at most `chunk` at a time, and from the `faultAt`-th call on one
// fault: the call fails, hands over nothing, or claims a byte more than was asked for.
class UnrulyStream final : public IBStream {
public:
    enum Fault : uint8_t { kNone, kFails, kGivesNothing, kClaimsMore, kFaultCount };

    UnrulyStream(std::vector<uint8_t> held, int32_t most, Fault how, int32_t at)
        : bytes(std::move(held)), chunk(most < 1 ? 1 : most), fault(how), faultAt(at) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        *obj = sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIBStream) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }
    tresult TAVRENIX_VST3_API read(void* buffer, int32_t numBytes, int32_t* numBytesRead) override {
        const auto left = static_cast<int32_t>(bytes.size() - position);
        const int32_t n = numBytes < 0 ? 0 : std::min({numBytes, chunk, left});
        if (n > 0) std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(n));
        return answer(n, numBytes, numBytesRead);
    }
    tresult TAVRENIX_VST3_API write(void* buffer, int32_t numBytes,
                                    int32_t* numBytesWritten) override {
        const int32_t n = numBytes < 0 ? 0 : std::min(numBytes, chunk);
        const auto* from = static_cast<const uint8_t*>(buffer);
        if (n > 0) bytes.insert(bytes.end(), from, from + n);
        position = bytes.size();
        return answer(n, numBytes, numBytesWritten);
    }
    tresult TAVRENIX_VST3_API seek(int64_t, int32_t, int64_t*) override { return kNotImplemented; }
    tresult TAVRENIX_VST3_API tell(int64_t* pos) override {
        if (pos != nullptr) *pos = static_cast<int64_t>(position);
        return kResultOk;
    }

    std::vector<uint8_t> bytes;
    bool misbehaved = false;  // a fault came before the plug-in stopped asking

private:
    tresult answer(int32_t n, int32_t asked, int32_t* count) {
        const bool faulty = fault != kNone && calls++ >= faultAt;
        misbehaved = misbehaved || faulty;
        if (faulty && fault == kFails) return kInternalError;
        if (faulty && fault == kGivesNothing) n = 0;
        if (fault != kClaimsMore || !faulty) position += static_cast<std::size_t>(n);
        if (count != nullptr) *count = faulty && fault == kClaimsMore ? asked + 1 : n;
        return kResultOk;
    }

    std::size_t position = 0;
    int32_t chunk;
    Fault fault;
    int32_t faultAt;
    int32_t calls = 0;
};

inline uint32_t wordAt(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

// The state a reader makes of the bytes, as version 3 writes it (the bypass 0 or 1), or nothing
// for bytes it refuses: the magic "TVX3", a version other than 0, the seven values, from version 2
// the bypass and from version 3 Sync, each from 0 to 1; what a later version adds is not read.
inline std::optional<std::vector<uint8_t>> readsAs(const std::vector<uint8_t>& b) {
    constexpr std::size_t kLengths[] = {36, 40, 44};
    if (b.size() < 8 || std::memcmp(b.data(), "TVX3", 4) != 0) return std::nullopt;
    const uint32_t version = wordAt(b, 4);
    if (version == 0) return std::nullopt;
    const std::size_t length = kLengths[std::min<uint32_t>(version, 3) - 1];
    if (b.size() < length) return std::nullopt;
    std::vector<uint8_t> state(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(length));
    state.resize(44, 0);  // the bypass off and Sync Off where the version has neither
    state[4] = 3;
    state[5] = state[6] = state[7] = 0;
    for (std::size_t at = 8; at < length; at += 4) {
        float value;
        const uint32_t bits = wordAt(b, at);
        std::memcpy(&value, &bits, sizeof value);
        if (!(value >= 0.0f && value <= 1.0f)) return std::nullopt;
        if (at == 36) {
            const uint8_t on[4] = {0x00, 0x00, 0x80, 0x3F};  // 1.0f
            for (int i = 0; i < 4; ++i) state[36 + i] = value >= 0.5f ? on[i] : 0;
        }
    }
    return state;
}

// The host's handler, told when a program sets the values.
class CountingHandler final : public IComponentHandler {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        *obj =
            sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIComponentHandler) ? this : nullptr;
        return *obj != nullptr ? kResultOk : kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return ++references; }
    uint32_t TAVRENIX_VST3_API release() override { return --references; }
    tresult TAVRENIX_VST3_API beginEdit(uint32_t) override { return kResultOk; }
    tresult TAVRENIX_VST3_API performEdit(uint32_t, double) override { return kResultOk; }
    tresult TAVRENIX_VST3_API endEdit(uint32_t) override { return kResultOk; }
    tresult TAVRENIX_VST3_API restartComponent(int32_t) override { return kResultOk; }

    uint32_t references = 0;
};

// One instance through the interfaces a host holds, each with a reference of its own, and which
// of the factory's classes it is.
struct Vst3Instance {
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    IUnitInfo* units = nullptr;
    bool stereoClass = false;  // Tavrenix Stereo: a stereo input only, Spread in PAN's place
};

constexpr int32_t kMaxFrames = 4100;
constexpr int kBuffers = 4;
constexpr uint32_t kMostShift = 3;
constexpr int32_t kDefaultLongest = 4096;  // the edition's own, before a setup names one

// An instance and what the host knows of it, with the buffers its blocks are laid out over.
struct Slot {
    Vst3Instance fx;
    bool active = false;
    bool stereo = false;  // the input bus is stereo (the stereo class's always is)
    bool clean = true;    // every input sample so far finite with |x| <= 1
    int32_t longest = kDefaultLongest;
    GuardedAudio buffers[kBuffers];
};

// The state, through a stream that takes every byte.
inline std::vector<uint8_t> stateOf(Slot& s, uint8_t modes) {
    UnrulyStream stream({}, INT32_MAX, UnrulyStream::kNone, 0);
    if (underModes(modes, [&] { return s.fx.component->getState(&stream); }) != kResultOk) {
        vst3Fail("getState failed on a stream that takes every byte");
    }
    return stream.bytes;
}

}  // namespace tavrenix::fuzzing
