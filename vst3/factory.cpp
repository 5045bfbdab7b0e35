// The module's factory and its entry points: two classes, the mono effect and the stereo one,
// each of whose objects is the component, the processor and the controller at once.
#include "vst3/abi/factory.h"

#include "vst3/abi/iids.h"
#include "vst3/effect.h"
#include "vst3/effect_class.h"
#include "vst3/strings.h"

#ifndef TAVRENIX_VERSION
#define TAVRENIX_VERSION "0.0.0"
#endif

namespace tavrenix {
namespace vst3 {

namespace {

constexpr const char* kVendor = "Tavrenix";
// The category every audio processor's class is filed under, and the host's folders for it.
constexpr const char* kAudioModuleClass = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Modulation";
// The version of the interface the classes follow, as hosts show it.
constexpr const char* kInterfaceVersion = "VST 3.7";

// The classes in the order the factory lists them: the mono effect first, as hosts and tools
// that take a module's first class find it.
const EffectClass* const kClasses[] = {&kMonoClass, &kStereoClass};
constexpr int32_t kClassCount = 2;

const EffectClass* classAt(int32_t index) {
    return index >= 0 && index < kClassCount ? kClasses[index] : nullptr;
}

void describe(const EffectClass& kind, PClassInfo& info) {
    for (int i = 0; i < 16; ++i) info.cid[i] = kind.cid.bytes[i];
    info.cardinality = kManyInstances;
    copyBytes(info.category, sizeof info.category, kAudioModuleClass);
    copyBytes(info.name, sizeof info.name, kind.name);
}

// The factory lives as long as the module: counting references to it changes nothing.
class Factory final : public IPluginFactory3 {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIPluginFactory) ||
            sameUid(iid, iid::kIPluginFactory2) || sameUid(iid, iid::kIPluginFactory3)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override { return 1; }

    tresult TAVRENIX_VST3_API getFactoryInfo(PFactoryInfo* info) override {
        if (info == nullptr) return kInvalidArgument;
        copyBytes(info->vendor, sizeof info->vendor, kVendor);
        copyBytes(info->url, sizeof info->url, "");
        copyBytes(info->email, sizeof info->email, "");
        info->flags = PFactoryInfo::kUnicode;
        return kResultOk;
    }

    int32_t TAVRENIX_VST3_API countClasses() override { return kClassCount; }

    tresult TAVRENIX_VST3_API getClassInfo(int32_t index, PClassInfo* info) override {
        const EffectClass* kind = classAt(index);
        if (kind == nullptr || info == nullptr) return kInvalidArgument;
        describe(*kind, *info);
        return kResultOk;
    }

    tresult TAVRENIX_VST3_API getClassInfo2(int32_t index, PClassInfo2* info) override {
        const EffectClass* kind = classAt(index);
        if (kind == nullptr || info == nullptr) return kInvalidArgument;
        PClassInfo plain;
        describe(*kind, plain);
        for (int i = 0; i < 16; ++i) info->cid[i] = plain.cid[i];
        info->cardinality = plain.cardinality;
        copyBytes(info->category, sizeof info->category, plain.category);
        copyBytes(info->name, sizeof info->name, plain.name);
        info->classFlags = 0;
        copyBytes(info->subCategories, sizeof info->subCategories, kSubCategories);
        copyBytes(info->vendor, sizeof info->vendor, kVendor);
        copyBytes(info->version, sizeof info->version, TAVRENIX_VERSION);
        copyBytes(info->sdkVersion, sizeof info->sdkVersion, kInterfaceVersion);
        return kResultOk;
    }

    tresult TAVRENIX_VST3_API getClassInfoUnicode(int32_t index, PClassInfoW* info) override {
        const EffectClass* kind = classAt(index);
        if (kind == nullptr || info == nullptr) return kInvalidArgument;
        PClassInfo plain;
        describe(*kind, plain);
        for (int i = 0; i < 16; ++i) info->cid[i] = plain.cid[i];
        info->cardinality = plain.cardinality;
        copyBytes(info->category, sizeof info->category, plain.category);
        copyString(info->name, 64, plain.name);
        info->classFlags = 0;
        copyBytes(info->subCategories, sizeof info->subCategories, kSubCategories);
        copyString(info->vendor, 64, kVendor);
        copyString(info->version, 64, TAVRENIX_VERSION);
        copyString(info->sdkVersion, 64, kInterfaceVersion);
        return kResultOk;
    }

    tresult TAVRENIX_VST3_API setHostContext(FUnknown*) override { return kResultOk; }

    // The effect of the class named, handed out as whichever of its interfaces the host names.
    tresult TAVRENIX_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        if (obj == nullptr) return kInvalidArgument;
        *obj = nullptr;
        const EffectClass* kind = cid != nullptr ? classOf(cid) : nullptr;
        if (kind == nullptr) return kNoInterface;
        Effect* effect = Effect::create(*kind);
        if (effect == nullptr) return kOutOfMemory;
        const tresult result = effect->queryInterface(iid, obj);
        effect->release();  // the reference create gave; the host holds the one it asked for
        return result;
    }
};

Factory factory;

}  // namespace

IPluginFactory* theFactory() { return &factory; }

}  // namespace vst3
}  // namespace tavrenix

#if defined(_WIN32)
#define TAVRENIX_EXPORT extern "C" __declspec(dllexport)
#else
#define TAVRENIX_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// What every host looks up first; the factory is the module's own, never released.
TAVRENIX_EXPORT tavrenix::vst3::IPluginFactory* TAVRENIX_VST3_API GetPluginFactory() {
    return tavrenix::vst3::theFactory();
}

// What hosts call once after loading the module and before unloading it: the module holds
// nothing that needs setting up, so both succeed. Windows hosts call InitDll and ExitDll, with no
// argument; Linux hosts ModuleEntry, with the module's handle, and ModuleExit. The linker's lists
// (exports.def, exports.map) let nothing else out.
#if defined(_WIN32)
TAVRENIX_EXPORT bool InitDll() { return true; }
TAVRENIX_EXPORT bool ExitDll() { return true; }
#else
TAVRENIX_EXPORT bool ModuleEntry(void*) { return true; }
TAVRENIX_EXPORT bool ModuleExit() { return true; }
#endif
