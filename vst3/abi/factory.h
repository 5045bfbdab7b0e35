// The module's factory as a host reads it: the records describing the vendor and each class, and
// IPluginFactory with its two extensions. The records are plain C layouts with no padding inside
// (every field is bytes, UTF-16 units or 32-bit words, each at a multiple of its size); the
// static_asserts pin the sizes a host reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

struct PFactoryInfo {
    enum FactoryFlags : int32_t {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,  // the texts of the classes are best read through getClassInfoUnicode
    };
    char vendor[64];
    char url[256];
    char email[128];
    int32_t flags;
};

// Any number of instances may be made of a class.
constexpr int32_t kManyInstances = 0x7FFFFFFF;

struct PClassInfo {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
};

struct PClassInfo2 {
    TUID cid;
    int32_t cardinality;
    char category[32];
    char name[64];
    uint32_t classFlags;
    char subCategories[128];  // "Fx|Modulation": the host's folders, '|' between them
    char vendor[64];
    char version[64];
    char sdkVersion[64];
};

struct PClassInfoW {
    TUID cid;
    int32_t cardinality;
    char category[32];
    TChar name[64];
    uint32_t classFlags;
    char subCategories[128];
    TChar vendor[64];
    TChar version[64];
    TChar sdkVersion[64];
};

static_assert(sizeof(PFactoryInfo) == 452, "PFactoryInfo: 64 + 256 + 128 bytes and the flags");
static_assert(sizeof(PClassInfo) == 116, "PClassInfo: 16 + 4 + 32 + 64 bytes");
static_assert(sizeof(PClassInfo2) == 440, "PClassInfo2: PClassInfo and 4 + 128 + 3 x 64 bytes");
static_assert(sizeof(PClassInfoW) == 696, "PClassInfoW: the wide texts twice as long");
static_assert(offsetof(PClassInfoW, classFlags) == 180, "classFlags after the wide name");

class IPluginFactory : public FUnknown {
public:
    virtual tresult TAVRENIX_VST3_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32_t TAVRENIX_VST3_API countClasses() = 0;
    virtual tresult TAVRENIX_VST3_API getClassInfo(int32_t index, PClassInfo* info) = 0;
    // cid names the class, iid the interface the new instance is handed out as.
    virtual tresult TAVRENIX_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) = 0;

protected:
    ~IPluginFactory() = default;
};

class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult TAVRENIX_VST3_API getClassInfo2(int32_t index, PClassInfo2* info) = 0;

protected:
    ~IPluginFactory2() = default;
};

class IPluginFactory3 : public IPluginFactory2 {
public:
    virtual tresult TAVRENIX_VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) = 0;
    virtual tresult TAVRENIX_VST3_API setHostContext(FUnknown* context) = 0;

protected:
    ~IPluginFactory3() = default;
};

}  // namespace vst3
}  // namespace tavrenix
