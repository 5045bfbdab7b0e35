// A VST 3 bundle's module, loaded as hosts load it: the folder X.vst3 holds
// Contents/<processor>-linux/X.so, which is opened with the system's loader, told ModuleEntry
// with its handle, and asked for its factory. Unloaded in reverse (the factory released,
// ModuleExit, dlclose) when the last holder lets go; instances keep it alive.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vst3/abi/factory.h"

namespace tavrenix::vst3host {

// The processor's part of the module's folder name: "x86_64", "aarch64".
const char* moduleArchitecture();

// Where a bundle's module is for this processor: <bundle>/Contents/<arch>-linux/<stem>.so.
std::string modulePath(const std::string& bundle);

// What a host shows of the class it makes: its factory's record and the vendor's.
struct ClassChoice {
    vst3::TUID cid{};
    std::string name, vendor, version, sdkVersion, subCategories;
    std::string factoryVendor, url, email;
};

// A CID as 32 hex digits, its bytes in order ("54617672...").
std::string cidText(const vst3::TUID cid);

class Module {
public:
    // Loads the bundle's module; null with one line in error if the folder has no module for
    // this processor, the loader refuses it, it has no GetPluginFactory, ModuleEntry says no or
    // the factory is null.
    static std::shared_ptr<Module> open(const std::string& bundle, std::string& error);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    vst3::IPluginFactory* factory() const { return factory_; }
    const std::string& bundle() const { return bundle_; }

    // Every class of category "Audio Module Class", in the factory's order, each with its texts
    // from the richest factory record the module offers.
    std::vector<ClassChoice> audioClasses() const;

    // The audio class wanted names: its name, in any case, or its CID in 32 hex digits; an empty
    // wanted is the first. False with one line in error if there is none, naming those there are.
    bool audioClass(const std::string& wanted, ClassChoice& choice, std::string& error) const;

private:
    Module(void* handle, std::string bundle) : handle_(handle), bundle_(std::move(bundle)) {}
    void* symbol(const char* name) const;

    void* handle_;
    std::string bundle_;
    vst3::IPluginFactory* factory_ = nullptr;
    bool entered_ = false;
};

}  // namespace tavrenix::vst3host
