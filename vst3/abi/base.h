// The VST 3 binary interface at its root, as a host sees it: the result codes, the 16-byte class
// and interface identifiers, the calling convention, UTF-16 strings, and FUnknown, IPluginBase
// and IBStream. Written from the published facts about the ABI; only what this edition speaks is
// named. Every interface is a C++ class of pure virtual functions and nothing else (no data, no
// virtual destructor), so that its vtable is the plain array of function pointers, in declaration
// order, that the host's side expects: FUnknown's three slots first, then each base's, then the
// interface's own.
#pragma once

#include <cstdint>
#include <cstring>

// 32-bit Windows calls interface functions with __stdcall (the callee pops its arguments); x86-64
// and aarch64 have one convention each, which both sides already use (on 64-bit Windows the
// Microsoft one, which mingw-w64 follows, and which ignores __stdcall).
//
// The records (the class infos, the buses, the parameter infos, ProcessData) take the compiler's
// own alignment. Hosts on 64-bit Windows read them with 16-byte packing and those on Linux with
// none asked for, which both leave every field where its natural alignment puts it; 32-bit Windows
// hosts pack to 8 bytes, the same again for these fields. The static_asserts beside each record
// pin the offsets either way.
#if defined(_WIN32) && !defined(_WIN64)
#define TAVRENIX_VST3_API __stdcall
#else
#define TAVRENIX_VST3_API
#endif

namespace tavrenix {
namespace vst3 {

// Results. On Windows the interface is COM-compatible and the failures are the HRESULTs of the
// same meaning; elsewhere they are small numbers, kNoInterface -1 among them. A host compares
// against the values of its own platform, so both sets must be right where they are built.
using tresult = int32_t;
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);      // E_NOINTERFACE
constexpr tresult kResultOk = 0;                                         // S_OK
constexpr tresult kResultFalse = 1;                                      // S_FALSE
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u);  // E_INVALIDARG
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);   // E_NOTIMPL
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);    // E_FAIL
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);   // E_UNEXPECTED
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);      // E_OUTOFMEMORY
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif
constexpr tresult kResultTrue = kResultOk;

using TBool = uint8_t;
// UTF-16 code units, as every wide text of the interface is (Windows hosts use wchar_t, of the
// same size and layout there).
using TChar = char16_t;
#if defined(_WIN32)
static_assert(sizeof(wchar_t) == sizeof(TChar), "Windows' wide characters are UTF-16 units");
#endif
using String128 = TChar[128];
// Interface and class names handed over as 16 bytes, compared byte for byte.
using TUID = char[16];
using FIDString = const char*;

// A class or interface identifier as four 32-bit words, laid out as the host compares it. On
// Windows it is a COM GUID in memory: the first word little-endian, the second word's halves as
// two little-endian 16-bit fields (high half first), the last eight bytes in order. Elsewhere the
// sixteen bytes are the four words big-endian, one after another.
struct Uid {
    char bytes[16];
};

constexpr char byteOf(uint32_t word, int shift) {
    return static_cast<char>(static_cast<unsigned char>((word >> shift) & 0xFFu));
}

constexpr Uid makeUid(uint32_t l1, uint32_t l2, uint32_t l3, uint32_t l4) {
#if defined(_WIN32)
    return {{byteOf(l1, 0), byteOf(l1, 8), byteOf(l1, 16), byteOf(l1, 24), byteOf(l2, 16),
             byteOf(l2, 24), byteOf(l2, 0), byteOf(l2, 8), byteOf(l3, 24), byteOf(l3, 16),
             byteOf(l3, 8), byteOf(l3, 0), byteOf(l4, 24), byteOf(l4, 16), byteOf(l4, 8),
             byteOf(l4, 0)}};
#else
    return {{byteOf(l1, 24), byteOf(l1, 16), byteOf(l1, 8), byteOf(l1, 0), byteOf(l2, 24),
             byteOf(l2, 16), byteOf(l2, 8), byteOf(l2, 0), byteOf(l3, 24), byteOf(l3, 16),
             byteOf(l3, 8), byteOf(l3, 0), byteOf(l4, 24), byteOf(l4, 16), byteOf(l4, 8),
             byteOf(l4, 0)}};
#endif
}

// Whether the 16 bytes a host passed name this identifier. A null pointer names none.
inline bool sameUid(const char* bytes, const Uid& uid) {
    return bytes != nullptr && std::memcmp(bytes, uid.bytes, sizeof uid.bytes) == 0;
}

// The interfaces below hold no data and are never deleted through: the destructor is protected
// and not virtual, so that it takes no vtable slot.
class FUnknown {
public:
    // Hands out the interface named by iid with a reference added, or sets *obj to null and
    // answers kNoInterface.
    virtual tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) = 0;
    virtual uint32_t TAVRENIX_VST3_API addRef() = 0;
    virtual uint32_t TAVRENIX_VST3_API release() = 0;

protected:
    ~FUnknown() = default;
};

class IPluginBase : public FUnknown {
public:
    // context: the host's own object (IHostApplication behind its FUnknown), or null.
    virtual tresult TAVRENIX_VST3_API initialize(FUnknown* context) = 0;
    virtual tresult TAVRENIX_VST3_API terminate() = 0;

protected:
    ~IPluginBase() = default;
};

// Where seek counts from.
enum SeekMode : int32_t { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };

// A host's byte stream, for the state. Either count pointer may be null.
class IBStream : public FUnknown {
public:
    virtual tresult TAVRENIX_VST3_API read(void* buffer, int32_t numBytes,
                                           int32_t* numBytesRead) = 0;
    virtual tresult TAVRENIX_VST3_API write(void* buffer, int32_t numBytes,
                                            int32_t* numBytesWritten) = 0;
    virtual tresult TAVRENIX_VST3_API seek(int64_t pos, int32_t mode, int64_t* result) = 0;
    virtual tresult TAVRENIX_VST3_API tell(int64_t* pos) = 0;

protected:
    ~IBStream() = default;
};

}  // namespace vst3
}  // namespace tavrenix
