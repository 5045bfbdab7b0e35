#include "host/vst_host.h"

#include <array>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vsthost {

namespace {

// Hosts hand plug-ins text buffers without a size; this one gives them room well beyond what any
// plug-in writes, and keeps a terminator at the end whatever the plug-in does.
constexpr std::size_t kHostTextBuffer = 256;

}  // namespace

intptr_t defaultHostCallback(AEffect*, int32_t opcode, int32_t, intptr_t, void*, float) {
    switch (opcode) {
        case audioMasterVersion:
            return kHostVersion;
        default:
            return 0;
    }
}

std::shared_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
#if defined(_WIN32)
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = "cannot load plug-in " + path + ": error " + std::to_string(GetLastError());
        return nullptr;
    }
#else
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = "cannot load plug-in " + path + ": " + (why != nullptr ? why : "unknown error");
        return nullptr;
    }
#endif
    return std::shared_ptr<PluginLibrary>(new PluginLibrary(reinterpret_cast<void*>(handle), path));
}

PluginLibrary::~PluginLibrary() {
#if defined(_WIN32)
    FreeLibrary(reinterpret_cast<HMODULE>(handle_));
#else
    dlclose(handle_);
#endif
}

PluginEntryProc PluginLibrary::entry(const char* name) const {
#if defined(_WIN32)
    FARPROC symbol = GetProcAddress(reinterpret_cast<HMODULE>(handle_), name);
#else
    void* symbol = dlsym(handle_, name);
#endif
    PluginEntryProc proc = nullptr;
    static_assert(sizeof proc == sizeof symbol, "function and data pointers differ in size");
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

PluginEntryProc PluginLibrary::defaultEntry() const {
    for (const char* name : kEntryPointNames) {
        if (PluginEntryProc proc = entry(name)) return proc;
    }
    return nullptr;
}

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<PluginLibrary> library,
                                                       std::string& error,
                                                       audioMasterCallback callback) {
    PluginEntryProc proc = library->defaultEntry();
    if (proc == nullptr) {
        error = "plug-in " + library->path() + " has no entry point (VSTPluginMain or main)";
        return nullptr;
    }
    return create(std::move(library), proc, error, callback);
}

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<PluginLibrary> library,
                                                       PluginEntryProc entry, std::string& error,
                                                       audioMasterCallback callback) {
    AEffect* effect = entry(callback);
    if (effect == nullptr) {
        error = "plug-in " + library->path() + " returned no instance";
        return nullptr;
    }
    if (effect->magic != kEffectMagic) {
        error = "plug-in " + library->path() + " returned a record that is not a VST effect";
        return nullptr;
    }
    return std::unique_ptr<PluginInstance>(new PluginInstance(std::move(library), effect));
}

PluginInstance::~PluginInstance() { effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f); }

intptr_t PluginInstance::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                  float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void PluginInstance::setParameter(int32_t index, float value) const {
    effect_->setParameter(effect_, index, value);
}

float PluginInstance::getParameter(int32_t index) const {
    return effect_->getParameter(effect_, index);
}

std::string PluginInstance::text(int32_t opcode, int32_t index) const {
    std::array<char, kHostTextBuffer> buffer{};
    dispatch(opcode, index, 0, buffer.data());
    buffer.back() = '\0';
    return std::string(buffer.data());
}

void PluginInstance::setProgramName(const std::string& name) const {
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    dispatch(effSetProgramName, 0, 0, buffer.data());
}

std::vector<std::string> PluginInstance::programNames() const {
    std::vector<std::string> names;
    const int32_t current = program();
    for (int32_t p = 0; p < numPrograms(); ++p) {
        setProgram(p);
        names.push_back(programName());
    }
    setProgram(current);
    return names;
}

void PluginInstance::process(float* const* inputs, float* const* outputs, int32_t frames) const {
    effect_->process(effect_, const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
}

void PluginInstance::processReplacing(float* const* inputs, float* const* outputs,
                                      int32_t frames) const {
    effect_->processReplacing(effect_, const_cast<float**>(inputs), const_cast<float**>(outputs),
                              frames);
}

std::string uniqueIdText(int32_t id) {
    const auto u = static_cast<uint32_t>(id);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((u >> shift) & 0xFFu);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace vsthost
