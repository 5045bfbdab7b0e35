/*
 * Loads VST libraries, creates instances through their entry point and talks to each through its
 * effect record. Calls to the plug-in go out through the record's function pointers; its questions
 * come back through the host callback, possibly while such a call is still running. In
 * defaultHostCallback the two directions meet in one mutex-guarded table of rates and block sizes
 * keyed by record, so the mutex must not be held while plug-in code runs. An entry starts with the
 * first rate or size set and ends after the instance has closed.
 */
#include "host/vst_host.h"

#include <array>
#include <cfenv>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tavrenix::vsthost {

namespace {

// Hosts hand plug-ins text buffers without a size; this one gives them room well beyond what any
// plug-in writes, and keeps a terminator at the end whatever the plug-in does.
constexpr std::size_t kHostTextBuffer = 256;

// What the host has told each live instance, so that the callback can give a plug-in back the
// sample rate and block size it was set to. Keyed by record: the callback gets nothing else, and
// the record's own host fields may hold anything before the plug-in hands it over.
struct InstanceSettings {
    // These are also the answer for a record with no entry, as when a plug-in asks from inside its
    // entry point.
    float sampleRate = kDefaultSampleRate;
    int32_t blockSize = kDefaultBlockSize;
};

std::mutex& settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::unordered_map<const AEffect*, InstanceSettings>& settingsByEffect() {
    static std::unordered_map<const AEffect*, InstanceSettings> settings;
    return settings;
}

// Returns a copy because a reference would outlive the lock, and another thread could then erase
// the entry.
InstanceSettings settingsOf(const AEffect* effect) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    const auto& all = settingsByEffect();
    const auto found = all.find(effect);
    return found != all.end() ? found->second : InstanceSettings{};
}

template <typename Change>
void changeSettings(const AEffect* effect, Change change) {
    std::lock_guard<std::mutex> lock(settingsMutex());
    // operator[] makes a missing entry from the defaults, so setting just the block size leaves
    // the default rate in place.
    change(settingsByEffect()[effect]);
}

// Vendor and product requests hand the host a buffer of the interface's usual text capacity.
intptr_t answerText(void* ptr, const char* text) {
    if (ptr == nullptr) return 0;
    std::size_t length = std::strlen(text);
    // Cuts to leave room for the zero: a text of exactly kTextCapacity characters loses its last
    // one.
    if (length >= kTextCapacity) length = kTextCapacity - 1;
    std::memcpy(ptr, text, length);
    static_cast<char*>(ptr)[length] = '\0';
    return 1;
}

}  // namespace

intptr_t defaultHostCallback(AEffect* effect, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    switch (opcode) {
        case audioMasterVersion:
            return kHostVersion;
        case audioMasterGetSampleRate:
            // The callback's result is an integer, so a fraction is dropped: 44100.5 is reported
            // as 44100.
            return static_cast<intptr_t>(settingsOf(effect).sampleRate);
        case audioMasterGetBlockSize:
            return settingsOf(effect).blockSize;
        case audioMasterGetVendorString:
            return answerText(ptr, kHostVendor);
        case audioMasterGetProductString:
            return answerText(ptr, kHostProduct);
        case audioMasterGetVendorVersion:
            return kHostVendorVersion;
        default:
            // Among the rest: audioMasterPinConnected, whose 0 means "connected";
            // audioMasterGetTime, whose 0 means "no time information"; audioMasterCanDo, whose 0
            // means "don't know".
            return 0;
    }
}

// Saves the calling thread's whole floating-point environment, rounding mode and exception flags
// included, so the destructor must run on the same thread to put it back.
FloatingPointModesKept::FloatingPointModesKept() { std::fegetenv(&saved_); }

FloatingPointModesKept::~FloatingPointModesKept() { std::fesetenv(&saved_); }

std::shared_ptr<PluginLibrary> PluginLibrary::open(const std::string& path, std::string& error) {
#if defined(_WIN32)
    HMODULE handle = LoadLibraryA(path.c_str());
    if (handle == nullptr) {
        error = "cannot load plug-in " + path + ": error " + std::to_string(GetLastError());
        return nullptr;
    }
#else
    // RTLD_NOW makes unresolved functions fail the load here instead of at a first call in the
    // middle of audio; RTLD_LOCAL keeps this plug-in's symbols from serving libraries loaded
    // later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read once and kept, since dlerror clears its message: a second call would give null.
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
    // Copied as bytes because standard C++ does not promise a cast between data and function
    // pointers; a name not found stays null.
    std::memcpy(&proc, &symbol, sizeof proc);
    return proc;
}

PluginEntryProc PluginLibrary::defaultEntry() const {
    for (const char* name : kEntryPointNames) {
        // The first name found wins, so the order of kEntryPointNames is the order of preference.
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
    // proc was looked up beforehand: within one call's arguments the library could be moved away
    // before it is used.
    return create(std::move(library), proc, error, callback);
}

std::unique_ptr<PluginInstance> PluginInstance::create(std::shared_ptr<PluginLibrary> library,
                                                       PluginEntryProc entry, std::string& error,
                                                       audioMasterCallback callback) {
    AEffect* effect = entry(callback);
    if (effect == nullptr) {
        error = "plug-in " + library->path() + ": its entry point returned no instance (null)";
        return nullptr;
    }
    // Checked before the function pointers, as without the magic nothing says that the rest of the
    // record is laid out as an effect.
    if (effect->magic != kEffectMagic) {
        error = "plug-in " + library->path() + " returned a record that is not a VST effect";
        return nullptr;
    }
    // Without these the host could not even close the instance; it is safer to leave it open.
    if (effect->dispatcher == nullptr || effect->setParameter == nullptr ||
        effect->getParameter == nullptr ||
        (effect->process == nullptr && effect->processReplacing == nullptr)) {
        error = "plug-in " + library->path() + " returned a record without its entry functions";
        return nullptr;
    }
    return std::unique_ptr<PluginInstance>(new PluginInstance(std::move(library), effect));
}

PluginInstance::~PluginInstance() {
    effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0.0f);
    // Forgotten only now: a plug-in may still ask for its settings while it closes.
    std::lock_guard<std::mutex> lock(settingsMutex());
    // After effClose the pointer serves only as a key and is not followed. Leaving the entry would
    // hand these settings to a later record at the same address.
    settingsByEffect().erase(effect_);
}

void PluginInstance::setSampleRate(float rate) const {
    // Stored before the plug-in is told, so that a question asked from within the dispatch gets
    // the new rate. The lock is released by then, or that question would deadlock.
    changeSettings(effect_, [rate](InstanceSettings& s) { s.sampleRate = rate; });
    dispatch(effSetSampleRate, 0, 0, nullptr, rate);
}

void PluginInstance::setBlockSize(int32_t size) const {
    changeSettings(effect_, [size](InstanceSettings& s) { s.blockSize = size; });
    dispatch(effSetBlockSize, 0, size);
}

float PluginInstance::sampleRate() const { return settingsOf(effect_).sampleRate; }

int32_t PluginInstance::blockSize() const { return settingsOf(effect_).blockSize; }

int32_t PluginInstance::canDo(const std::string& feature) const {
    // The dispatcher takes a writable pointer, so it gets a zero-ended copy and the caller's
    // string cannot be altered.
    std::vector<char> buffer(feature.begin(), feature.end());
    buffer.push_back('\0');
    return static_cast<int32_t>(dispatch(effCanDo, 0, 0, buffer.data()));
}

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
    // Zeroed first, so a plug-in that ignores the opcode yields an empty text.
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
    // Names are read by selecting each program, so the plug-in really changes while this runs.
    // With 3 programs and 1 current, it selects 0, 1, 2 and then 1 again.
    const int32_t current = program();
    for (int32_t p = 0; p < numPrograms(); ++p) {
        setProgram(p);
        names.push_back(programName());
    }
    setProgram(current);
    return names;
}

void PluginInstance::process(float* const* inputs, float* const* outputs, int32_t frames) const {
    // create accepts a record with just one of the two audio functions, so the caller must know
    // that this one is there. The cast only drops const from the channel table.
    effect_->process(effect_, const_cast<float**>(inputs), const_cast<float**>(outputs), frames);
}

void PluginInstance::processReplacing(float* const* inputs, float* const* outputs,
                                      int32_t frames) const {
    effect_->processReplacing(effect_, const_cast<float**>(inputs), const_cast<float**>(outputs),
                              frames);
}

std::vector<std::string> flagNames(int32_t flags) {
    static constexpr std::pair<int32_t, const char*> kNames[] = {
        {effFlagsHasEditor, "HasEditor"},
        {effFlagsHasClip, "HasClip"},
        {effFlagsHasVu, "HasVu"},
        {effFlagsCanMono, "CanMono"},
        {effFlagsCanReplacing, "CanReplacing"},
        {effFlagsProgramChunks, "ProgramChunks"},
        {effFlagsIsSynth, "IsSynth"},
        {effFlagsNoSoundInStop, "NoSoundInStop"},
        {effFlagsCanDoubleReplacing, "CanDoubleReplacing"},
    };
    std::vector<std::string> names;
    // Unsigned, so that bit 31 can be tested and compared like the others.
    const auto bits = static_cast<uint32_t>(flags);
    for (int bit = 0; bit < 32; ++bit) {
        const uint32_t mask = uint32_t{1} << bit;
        if ((bits & mask) == 0) continue;
        const char* name = nullptr;
        for (const auto& [value, text] : kNames) {
            if (static_cast<uint32_t>(value) == mask) name = text;
        }
        names.push_back(name != nullptr ? std::string(name) : "bit " + std::to_string(bit));
    }
    return names;
}

std::string uniqueIdText(int32_t id) {
    const auto u = static_cast<uint32_t>(id);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((u >> shift) & 0xFFu);
        // Works whether char is signed or not, since bytes from 0x80 up fail one of the two tests.
        // 0x41620043 gives "Ab?C".
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

}  // namespace tavrenix::vsthost
