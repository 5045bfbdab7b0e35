// A small host for VST 1.x/2.x effects: loads a plug-in library, creates instances through its
// entry point and drives them as a sequencer would. Used by the renderer, the tests and the
// benchmarks; it knows nothing of any particular plug-in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vst/aeffect.h"

namespace vsthost {

// The version this host reports to audioMasterVersion (2.4).
constexpr intptr_t kHostVersion = 2400;

// Answers audioMasterVersion and the few requests old plug-ins make; 0 for the rest.
intptr_t defaultHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt);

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
    static std::unique_ptr<PluginInstance> create(std::shared_ptr<PluginLibrary> library,
                                                  std::string& error,
                                                  audioMasterCallback callback = defaultHostCallback);
    // Creates one through a given entry point (which must belong to library).
    static std::unique_ptr<PluginInstance> create(std::shared_ptr<PluginLibrary> library,
                                                  PluginEntryProc entry, std::string& error,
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

    void open() const { dispatch(effOpen); }
    void setSampleRate(float rate) const { dispatch(effSetSampleRate, 0, 0, nullptr, rate); }
    void setBlockSize(int32_t size) const { dispatch(effSetBlockSize, 0, size); }
    void resume() const { dispatch(effMainsChanged, 0, 1); }
    void suspend() const { dispatch(effMainsChanged, 0, 0); }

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

}  // namespace vsthost
