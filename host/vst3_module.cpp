/*
 * Turns a plug-in bundle's folder into a loaded library with a live factory, and lists or picks
 * the audio effect classes that factory offers. Opening runs in a fixed order: path, loader, entry
 * points, ModuleEntry, factory; the class queries then ask the factory afresh on each call. The
 * loader handle, the factory and the record that ModuleEntry succeeded live in the shared Module,
 * whose destructor undoes them in reverse, also when opening stops halfway.
 */
#include "host/vst3_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/vst3_objects.h"
#include "host/vst_host.h"
#include "vst3/abi/iids.h"

namespace tavrenix::vst3host {

namespace {

namespace fs = std::filesystem;

// The category every audio effect's processor class is filed under.
constexpr char kAudioModuleClass[] = "Audio Module Class";
// Far more classes than any module makes: a count beyond it is damage, read no further.
constexpr int32_t kMaxClasses = 1024;

using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();
using FactoryProc = IPluginFactory* (*)();

template <typename Proc>
Proc procOf(void* symbol) {
    // dlsym gives an object pointer, so its bits are copied into a function pointer instead of
    // cast; a missing symbol stays null, which callers test.
    Proc proc = nullptr;
    static_assert(sizeof proc == sizeof symbol, "function and data pointers differ in size");
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

// The bundle's folder without a trailing separator, so that its name is its last part.
fs::path folderOf(const std::string& bundle) {
    fs::path folder = fs::path(bundle).lexically_normal();
    // A trailing separator leaves the last part empty: "/fx/Echo.vst3/" becomes "/fx/Echo.vst3".
    // Only the text is worked on, so symbolic links are not resolved.
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder;
}

// ASCII letters in lower case, so that a class's name and a CID match in any case.
std::string folded(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::string cidText(const TUID cid) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < sizeof(TUID); ++i) {
        // Without the unsigned cast a byte of 0x80 or more could be negative and index before the
        // table. A byte of 0xA7 gives "A", then "7".
        const auto byte = static_cast<unsigned char>(cid[i]);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0f];
    }
    return text;
}

// Fixed when the host is compiled, since a process can only load a library built for its own
// processor.
const char* moduleArchitecture() {
#if defined(__x86_64__)
    return "x86_64";
#elif defined(__aarch64__)
    return "aarch64";
#else
#error "No VST 3 module folder known for this processor"
#endif
}

// On x86-64, "/fx/Echo.vst3" gives "/fx/Echo.vst3/Contents/x86_64-linux/Echo.so". Only the last
// extension is dropped, so "Echo.2.vst3" looks for "Echo.2.so".
std::string modulePath(const std::string& bundle) {
    const fs::path folder = folderOf(bundle);
    return (folder / "Contents" / (std::string(moduleArchitecture()) + "-linux") /
            (folder.stem().string() + ".so"))
        .string();
}

std::shared_ptr<Module> Module::open(const std::string& bundle, std::string& error) {
    const std::string path = modulePath(bundle);
    std::error_code fsError;
    if (!fs::is_regular_file(path, fsError)) {
        error = "plug-in " + bundle + " has no module for this processor (no " + path + ")";
        return nullptr;
    }
    // Whatever the module's initialisers and ModuleEntry do to the thread's modes.
    const vsthost::FloatingPointModesKept modes;
    // A relative path with no separator would send the loader along the library path.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_NOW makes an unresolved symbol fail here with a message, not later in the middle of a
    // call; RTLD_LOCAL keeps one module's symbols from resolving those of libraries loaded after
    // it.
    void* handle = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load plug-in " + bundle + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
    // From here the Module owns the handle, so every early return below closes the library through
    // the destructor.
    std::shared_ptr<Module> module(new Module(handle, bundle));
    const auto getFactory = procOf<FactoryProc>(module->symbol("GetPluginFactory"));
    if (getFactory == nullptr) {
        error = "plug-in " + bundle + ": its module " + path + " has no GetPluginFactory";
        return nullptr;
    }
    // ModuleEntry is the Linux module's own initialiser; a module without it needs none.
    if (const auto entry = procOf<EntryProc>(module->symbol("ModuleEntry"))) {
        if (!entry(handle)) {
            error = "plug-in " + bundle + ": its ModuleEntry failed";
            return nullptr;
        }
        // Set only after success, so that ModuleExit is never called for a ModuleEntry that
        // failed.
        module->entered_ = true;
    }
    // Asked for only once ModuleEntry has run; the reference it returns is released by the
    // destructor.
    module->factory_ = getFactory();
    if (module->factory_ == nullptr) {
        error = "plug-in " + bundle + ": its GetPluginFactory returned no factory (null)";
        return nullptr;
    }
    return module;
}

// The factory's release and ModuleExit both run code inside the library, so dlclose must come
// last. Effects and sources hold the Module by shared_ptr, which keeps that code mapped while they
// live.
Module::~Module() {
    const vsthost::FloatingPointModesKept modes;
    if (factory_ != nullptr) factory_->release();
    if (entered_) {
        if (const auto exit = procOf<ExitProc>(symbol("ModuleExit"))) exit();
    }
    dlclose(handle_);
}

void* Module::symbol(const char* name) const { return dlsym(handle_, name); }

std::vector<ClassChoice> Module::audioClasses() const {
    const vsthost::FloatingPointModesKept modes;
    ClassChoice common;
    PFactoryInfo info{};
    if (factory_->getFactoryInfo(&info) == kResultOk) {
        common.factoryVendor = narrow(info.vendor, sizeof info.vendor);
        common.url = narrow(info.url, sizeof info.url);
        common.email = narrow(info.email, sizeof info.email);
    }
    void* obj = nullptr;
    IPluginFactory2* factory2 = nullptr;
    if (factory_->queryInterface(iid::kIPluginFactory2.bytes, &obj) == kResultOk) {
        factory2 = static_cast<IPluginFactory2*>(obj);
    }
    std::vector<ClassChoice> classes;
    // A negative count becomes 0 and one of 5000 becomes 1024.
    const int32_t count = std::clamp(factory_->countClasses(), 0, kMaxClasses);
    for (int32_t i = 0; i < count; ++i) {
        PClassInfo plain{};
        if (factory_->getClassInfo(i, &plain) != kResultOk) continue;
        if (narrow(plain.category, sizeof plain.category) != kAudioModuleClass) continue;
        // Each class starts from the factory's own details; if the richer query below fails, its
        // vendor stays empty and Vst3Effect falls back on factoryVendor.
        ClassChoice choice = common;
        std::memcpy(choice.cid, plain.cid, sizeof choice.cid);
        choice.name = narrow(plain.name, sizeof plain.name);
        PClassInfo2 rich{};
        if (factory2 != nullptr && factory2->getClassInfo2(i, &rich) == kResultOk) {
            choice.vendor = narrow(rich.vendor, sizeof rich.vendor);
            choice.version = narrow(rich.version, sizeof rich.version);
            choice.sdkVersion = narrow(rich.sdkVersion, sizeof rich.sdkVersion);
            choice.subCategories = narrow(rich.subCategories, sizeof rich.subCategories);
        }
        classes.push_back(std::move(choice));
    }
    // Gives back the reference queryInterface added; the Module's own remains.
    if (factory2 != nullptr) factory2->release();
    return classes;
}

// Leaves choice untouched on failure. Where two classes share a name the first listed wins, and
// the other can still be reached by its CID.
bool Module::audioClass(const std::string& wanted, ClassChoice& choice, std::string& error) const {
    const std::vector<ClassChoice> classes = audioClasses();
    if (classes.empty()) {
        error = "plug-in " + bundle_ + " has no audio effect (no class of category \"" +
                kAudioModuleClass + "\" among its " +
                std::to_string(std::max(factory_->countClasses(), 0)) + ")";
        return false;
    }
    if (wanted.empty()) {
        choice = classes.front();
        return true;
    }
    // Both sides are folded because cidText writes capitals, while wanted may come in any case.
    const std::string key = folded(wanted);
    for (const ClassChoice& c : classes) {
        if (folded(c.name) == key || folded(cidText(c.cid)) == key) {
            choice = c;
            return true;
        }
    }
    std::string names;
    for (const ClassChoice& c : classes) names += (names.empty() ? "\"" : ", \"") + c.name + "\"";
    error = "plug-in " + bundle_ + " has no audio class \"" + wanted +
            "\"; its audio classes: " + names;
    return false;
}

}  // namespace tavrenix::vst3host
