// One plug-in instance as a tool sees it, whatever its format: what it is (ports, controls,
// features), its controls, switching it on and off and running it block by block. The VST side
// (vst_effect.cpp) wraps the project's VST host; the LV2 side (lv2_*.cpp) goes through lilv; the
// VST 3 side (vst3_*.cpp) is the project's own VST 3 host. A tool that keeps to this face needs
// no switch on the format in its audio loop.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrenix::vsthost {
class PluginInstance;
}

namespace tavrenix::fxhost {

enum class Format { Vst, Lv2, Vst3 };

// The host calls an instance offers for its audio: a VST effect has a replacing and an
// accumulating one, an LV2 plug-in and a VST 3 processor their one run (VST 3 replaces its
// outputs).
enum class AudioPath { Replacing, Accumulating, Run };

struct ScalePoint {
    float value;
    std::string label;
};

// A value the host sets (a VST or VST 3 parameter, an LV2 control input) or reads back (an LV2
// control output). VST parameters run from 0 to 1 and have no symbol; a VST 3 parameter's
// values are in its plain unit, as the controller converts them.
struct Control {
    int32_t index = 0;  // among the controls of its direction: what a user gives as INDEX
    uint32_t port = 0;  // the LV2 port's index; for VST, the parameter's; for VST 3, its ID
    std::string symbol;
    std::string name;
    std::optional<float> minimum, maximum, defaultValue;
    std::string unit;                     // the unit's symbol ("dB", "ms"); the VST label
    std::string unitUri;                  // LV2 only, empty without a unit
    std::vector<ScalePoint> scalePoints;  // in the order of their values
    std::vector<std::string> properties;  // "enumeration", "integer", "toggled", ...
    int32_t steps = 0;                    // VST 3: the step count (0 for a continuous one)
    bool latency = false;                 // the output that reports the plug-in's latency
};

// An audio port, or an LV2 port of another kind (its kind says which).
struct Port {
    uint32_t port = 0;
    std::string symbol;
    std::string name;
    std::string kind;  // "audio", "atom", "cv (not connected)"
    bool output = false;
};

// A VST 3 audio bus: its channels are among the audio ports, in bus order.
struct Bus {
    std::string name;
    int32_t channels = 0;
    bool output = false;
    bool main = true;    // a main bus, not an auxiliary (side-chain) one
    bool active = true;  // switched on for the instance, as the plug-in's default has it
};

// One of a VST 3 module's audio effect classes.
struct ModuleClass {
    std::string name;
    std::string cid;  // 32 hex digits, its bytes in order
};

struct Description {
    Format format = Format::Vst;
    std::string id;  // the VST library's or VST 3 bundle's path, or the LV2 plug-in's URI
    std::string name;
    std::string vendor, version;  // VST 3: the class's, else its factory's vendor
    std::string pluginClass;      // LV2: the class's label and URI; VST 3: its category
    std::string classUri;
    std::string bundle;                      // LV2: the bundle's folder; VST 3: its module
    std::vector<std::string> bundlePlugins;  // LV2: every plug-in's URI in its bundle, sorted
    std::string subCategories;               // VST 3: "Fx|Delay", as the factory gives them
    std::vector<Port> audioInputs, audioOutputs, otherPorts;
    std::vector<Bus> buses;                  // VST 3's audio buses, inputs first
    std::string classId;                     // VST 3: the class's CID, as ModuleClass has it
    std::vector<ModuleClass> moduleClasses;  // VST 3: every audio class of its module, in order
    std::vector<Control> controls;           // inputs, by index
    std::vector<Control> controlOutputs;     // by index
    std::vector<std::string> requiredFeatures, optionalFeatures;
    std::vector<AudioPath> paths;  // the audio calls it offers, the usual one first
    int32_t programs = 0;
    bool normalised = false;    // every control takes 0 to 1 (VST)
    bool followsTempo = false;  // LV2: an atom input supports time:Position; every VST 3 one
    double sampleRate = 0.0;    // what the instance was made for
};

// A stored setting of a plug-in's controls: for LV2, a pset:Preset that applies to it.
struct Preset {
    std::string label;  // rdfs:label, empty if it has none
    std::string uri;
};

// What an instance is made for: LV2 plug-ins learn both when they are made.
struct OpenSettings {
    double sampleRate = 44100.0;
    int32_t maxBlock = 512;
};

class Effect {
public:
    virtual ~Effect() = default;
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const Description& description() const { return description_; }
    int32_t numInputs() const { return static_cast<int32_t>(description_.audioInputs.size()); }
    int32_t numOutputs() const { return static_cast<int32_t>(description_.audioOutputs.size()); }
    bool offers(AudioPath path) const;

    // Control inputs by index (Description::controls); a VST effect's parameters.
    virtual void setControl(int32_t index, float value) = 0;
    virtual float control(int32_t index) const = 0;
    // Control outputs by index, as the last block left them.
    virtual float controlOutput(int32_t index) const = 0;
    // VST programs; a format without them ignores this (Description::programs is 0).
    virtual void selectProgram(int32_t program) = 0;

    // The presets stored for this plug-in, by label: an LV2 plug-in's, from its own bundle or
    // any other installed one. A VST effect's stored settings are its programs, so none.
    virtual std::vector<Preset> presets() const { return {}; }
    // Restores the preset of this URI (one of presets()): each control input it holds a value
    // for is set through setControl, so a later setControl wins over it, and a plug-in that
    // keeps state of its own is given the rest. False, with one line in error, if the preset
    // cannot be read.
    virtual bool applyPreset(const std::string& uri, std::string& error);

    // Hands the plug-in a tempo, in beats per minute, with the transport rolling from the first
    // block after each activate(): for an LV2 plug-in that follows a tempo, a time:Position on
    // each atom input that supports it, at the first block; for a VST 3 effect, a process context
    // with every block (playing, the tempo valid, the timeline's position in samples from 0).
    // Others ignore it.
    virtual void setTempo(double) {}

    virtual void activate() = 0;
    virtual void deactivate() = 0;
    // One block: inputs holds numInputs() channels and outputs numOutputs(), each at least frames
    // long and apart from each other. The path must be one the instance offers; an accumulating
    // call adds to what outputs hold.
    virtual void run(AudioPath path, float* const* inputs, float* const* outputs,
                     int32_t frames) = 0;

    // The VST instance beneath, for what only VST has (program names, displays, flags); null for
    // other formats.
    virtual const vsthost::PluginInstance* vstInstance() const { return nullptr; }

protected:
    Effect() = default;
    Description description_;
};

// What a plug-in choice names, loaded once: a VST library, or an LV2 plug-in together with the
// lilv world it was found in. Each make() gives a fresh instance, the same as openEffect() would,
// without loading the library or reading the installed metadata again, so that a tool running
// many instances of one plug-in loads it once. The instances share what the source loaded: make(),
// an LV2 instance's presets() and applyPreset() and the destruction of an LV2 instance each read
// or change the source's world, so no two of these may run at the same time; everything else an
// instance does touches only that instance and may run beside them on a thread of its own.
class PluginSource {
public:
    virtual ~PluginSource() = default;
    PluginSource(const PluginSource&) = delete;
    PluginSource& operator=(const PluginSource&) = delete;

    // A new instance for settings, with the thread's floating-point modes kept; null with one
    // line in error if it cannot be made.
    virtual std::unique_ptr<Effect> make(const OpenSettings& settings, std::string& error) = 0;

protected:
    PluginSource() = default;
};

// Loads what choice names (see openEffect) without making an instance; null with one line in
// error on failure.
std::unique_ptr<PluginSource> openSource(const std::string& choice,
                                         const std::vector<std::string>& lv2Folders,
                                         std::string& error);

// Why a source was not opened: what the choice names could not be loaded, or it loaded and the
// class asked for is not among its classes, or a class was asked of a format that has none.
enum class OpenFailure { Load, Class };

// As above, with the class of a VST 3 module to make: its name (in any case) or its CID in 32
// hex digits; empty for the first audio effect. A class asked of a VST or LV2 plug-in is refused.
std::unique_ptr<PluginSource> openSource(const std::string& choice,
                                         const std::vector<std::string>& lv2Folders,
                                         const std::string& vst3Class, std::string& error,
                                         OpenFailure& failure);

// Opens what choice names: a VST library's path, a VST 3 bundle's folder (X.vst3, its first
// audio effect), an LV2 bundle's folder (the one plug-in in it)
// or an LV2 plug-in's URI, found along LV2_PATH or the standard folders, then in the bundles of
// each of lv2Folders in turn. The instance is made for settings (a VST effect is opened and told
// the rate and block size), and the thread's floating-point modes are kept across loading and
// making it. On failure returns null with one line in error.
std::unique_ptr<Effect> openEffect(const std::string& choice, const OpenSettings& settings,
                                   const std::vector<std::string>& lv2Folders, std::string& error);
std::unique_ptr<Effect> openEffect(const std::string& choice, const OpenSettings& settings,
                                   std::string& error);

// Whether a plug-in choice reads as a URI (a scheme, then ':'), as an LV2 plug-in's does. A path
// seldom does, and one that exists is taken for a path before this is asked.
bool looksLikeUri(const std::string& text);

// Whether a plug-in choice names a VST 3 bundle: a path whose last part ends in ".vst3".
bool namesVst3Bundle(const std::string& choice);

// Whether this build can open LV2 plug-ins, and VST 3 bundles.
bool hasLv2();
bool hasVst3();

// The format's name as a user reads it: "VST", "LV2", "VST 3".
const char* formatName(Format format);

// The path's name as a user gives it: "replacing", "accumulating", "run".
const char* pathName(AudioPath path);

}  // namespace tavrenix::fxhost
