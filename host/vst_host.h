// A small host for VST 1.x/2.x effects: loads a plug-in library, creates instances through its
// entry point and drives them as a sequencer would. Used by the renderer, the tests and the
// benchmarks; it knows nothing of any particular plug-in.
#pragma once

#include <cfenv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst/aeffect.h"

namespace tavrenix::vsthost {

// The version this host reports to audioMasterVersion (2.4).
constexpr intptr_t kHostVersion = 2400;

// What the host tells a plug-in about itself, and the settings it reports for an instance that
// has not been given its own yet (a plug-in may ask from inside its entry point).
constexpr const char* kHostVendor = "Tavrenix";
constexpr const char* kHostProduct = "Tavrenix host";
constexpr intptr_t kHostVendorVersion = 1000;
constexpr float kDefaultSampleRate = 44100.0f;
constexpr int32_t kDefaultBlockSize = 512;

// Answers audioMasterVersion and the few requests old plug-ins make: the sample rate and block
// size last set on the asking instance, the host's vendor, product and version, and 0 (true)
// for "is this pin connected"; 0 for the rest (no time info, no MIDI, no canDo).
intptr_t defaultHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

// Puts the thread's floating-point environment back as it was when this was made. Loading a
// library runs its static initialisers, and some plug-ins switch the thread's modes there or in
// their entry point (flush-to-zero, denormals-are-zero, rounding) and never switch them back;
// every plug-in loaded after one of them, and the host itself, would then compute differently. A
// host that wants its own modes kept holds one of these across opening and creating.
class FloatingPointModesKept {
public:
    FloatingPointModesKept();
    ~FloatingPointModesKept();
    FloatingPointModesKept(const FloatingPointModesKept&) = delete;
    FloatingPointModesKept& operator=(const FloatingPointModesKept&) = delete;

private:
    std::fenv_t saved_;
};

// A loaded plug-in library. Unloaded when the last holder lets go; instances keep it alive.
class PluginLibrary {
public:
    // Loads the library at path; on failure returns null and says why in error.
    static std::shared_ptr<PluginLibrary> open(const std::string& path, std::string& error);
    ~PluginLibrary();

    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // The entry point of the given name, or null.
    PluginEntryProc entry(const char* name) const;
    // VSTPluginMain if the library has it, otherwise main; null if it has neither.
    PluginEntryProc defaultEntry() const;
    const std::string& path() const { return path_; }

private:
    PluginLibrary(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
    void* handle_;
    std::string path_;
};

// One instance of an effect, closed (effClose) exactly once when this goes.
class PluginInstance {
public:
    // Creates an instance through the library's default entry point.
    static std::unique_ptr<PluginInstance> create(
        std::shared_ptr<PluginLibrary> library, std::string& error,
        audioMasterCallback callback = defaultHostCallback);
    // Creates one through a given entry point (which must belong to library).
    static std::unique_ptr<PluginInstance> create(
        std::shared_ptr<PluginLibrary> library, PluginEntryProc entry, std::string& error,
        audioMasterCallback callback = defaultHostCallback);
    ~PluginInstance();

    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    AEffect* effect() const { return effect_; }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                      float opt = 0.0f) const;

    int32_t numInputs() const { return effect_->numInputs; }
    int32_t numOutputs() const { return effect_->numOutputs; }
    int32_t numParams() const { return effect_->numParams; }
    int32_t numPrograms() const { return effect_->numPrograms; }
    bool canReplace() const { return (effect_->flags & effFlagsCanReplacing) != 0; }

    int32_t flags() const { return effect_->flags; }
    int32_t uniqueId() const { return effect_->uniqueID; }
    int32_t version() const { return effect_->version; }
    int32_t initialDelay() const { return effect_->initialDelay; }
    bool hasProcess() const { return effect_->process != nullptr; }
    bool hasProcessReplacing() const { return effect_->processReplacing != nullptr; }

    void open() const { dispatch(effOpen); }
    // Both also become what the host callback answers this instance's audioMasterGetSampleRate
    // and audioMasterGetBlockSize with.
    void setSampleRate(float rate) const;
    void setBlockSize(int32_t size) const;
    float sampleRate() const;
    int32_t blockSize() const;
    void resume() const { dispatch(effMainsChanged, 0, 1); }
    void suspend() const { dispatch(effMainsChanged, 0, 0); }

    // The 2.x identity requests; empty texts and 0 from a plug-in that does not answer them.
    std::string effectName() const { return text(effGetEffectName, 0); }
    std::string vendorString() const { return text(effGetVendorString, 0); }
    std::string productString() const { return text(effGetProductString, 0); }
    int32_t vendorVersion() const { return static_cast<int32_t>(dispatch(effGetVendorVersion)); }
    int32_t vstVersion() const { return static_cast<int32_t>(dispatch(effGetVstVersion)); }
    // The plug-in's answer to effCanDo: 1 yes, -1 no, 0 does not know.
    int32_t canDo(const std::string& feature) const;

    void setParameter(int32_t index, float value) const;
    float getParameter(int32_t index) const;
    std::string parameterName(int32_t index) const { return text(effGetParamName, index); }
    std::string parameterLabel(int32_t index) const { return text(effGetParamLabel, index); }
    std::string parameterDisplay(int32_t index) const { return text(effGetParamDisplay, index); }

    void setProgram(int32_t program) const { dispatch(effSetProgram, 0, program); }
    int32_t program() const { return static_cast<int32_t>(dispatch(effGetProgram)); }
    std::string programName() const { return text(effGetProgramName, 0); }
    void setProgramName(const std::string& name) const;
    // The name of each program, found by selecting it in turn; the current program is restored.
    std::vector<std::string> programNames() const;

    // The two audio calls over channel buffers: inputs holds numInputs() channels and outputs
    // numOutputs(), each at least frames long.
    void process(float* const* inputs, float* const* outputs, int32_t frames) const;
    void processReplacing(float* const* inputs, float* const* outputs, int32_t frames) const;

private:
    PluginInstance(std::shared_ptr<PluginLibrary> library, AEffect* effect)
        : library_(std::move(library)), effect_(effect) {}
    std::string text(int32_t opcode, int32_t index) const;

    std::shared_ptr<PluginLibrary> library_;
    AEffect* effect_;
};

// A unique identifier as its four characters, first one first; "?" for any not printable.
std::string uniqueIdText(int32_t id);

// The names of the effFlags bits set in flags ("HasEditor", "CanReplacing"...), lowest bit
// first; a set bit without a name shows as "bit N".
std::vector<std::string> flagNames(int32_t flags);

}  // namespace tavrenix::vsthost
