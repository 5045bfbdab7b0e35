/*
 * Opens VST libraries and presents each instance they make as a format-neutral effect.
 * openVstSource loads the library once into a source; each make calls its entry point, rejects
 * impossible counts, opens and configures the plug-in, and only then wraps it. The wrapper copies
 * what the plug-in says of itself into the description at construction, and afterwards passes
 * controls, programs and audio straight through without checking indices or frame counts.
 */
#include "host/vst_effect.h"

#include <utility>

#include "host/vst_host.h"

namespace tavrenix::fxhost {

namespace {

// More channels than any file format or host bus would carry, more parameters than any panel
// shows: a record claiming them is damaged, and describing it would take forever.
constexpr int32_t kMaxChannels = 256;
constexpr int32_t kMaxParameters = 1 << 16;

class VstEffect final : public Effect {
public:
    VstEffect(std::unique_ptr<vsthost::PluginInstance> plugin, const std::string& path)
        : plugin_(std::move(plugin)) {
        Description& d = description_;
        d.format = Format::Vst;
        d.id = path;
        d.name = plugin_->effectName();
        for (int32_t i = 0; i < plugin_->numInputs(); ++i) {
            // Ports count from 0 in each of the three lists separately, so port 1 may be an input,
            // an output and a control at once.
            d.audioInputs.push_back({static_cast<uint32_t>(i), {}, {}, "audio", false});
        }
        for (int32_t i = 0; i < plugin_->numOutputs(); ++i) {
            d.audioOutputs.push_back({static_cast<uint32_t>(i), {}, {}, "audio", true});
        }
        for (int32_t i = 0; i < plugin_->numParams(); ++i) {
            Control c;
            c.index = i;
            c.port = static_cast<uint32_t>(i);
            c.name = plugin_->parameterName(i);
            c.minimum = 0.0f;
            c.maximum = 1.0f;
            // The default is whatever value the plug-in holds at construction, so nothing may
            // change a control before that.
            c.defaultValue = plugin_->getParameter(i);
            c.unit = plugin_->parameterLabel(i);
            d.controls.push_back(std::move(c));
        }
        // A plug-in that says it can replace is rendered that way unless asked otherwise.
        if (plugin_->canReplace() && plugin_->hasProcessReplacing()) {
            d.paths.push_back(AudioPath::Replacing);
        }
        if (plugin_->hasProcess()) d.paths.push_back(AudioPath::Accumulating);
        d.programs = plugin_->numPrograms();
        d.normalised = true;
    }

    void setControl(int32_t index, float value) override { plugin_->setParameter(index, value); }
    float control(int32_t index) const override { return plugin_->getParameter(index); }
    float controlOutput(int32_t) const override { return 0.0f; }
    void selectProgram(int32_t program) override { plugin_->setProgram(program); }
    void activate() override { plugin_->resume(); }
    void deactivate() override { plugin_->suspend(); }

    // The caller must choose a path listed in the description, as neither function pointer is
    // checked on the way. Accumulating adds to what the outputs already hold; replacing overwrites
    // it.
    void run(AudioPath path, float* const* inputs, float* const* outputs, int32_t frames) override {
        if (path == AudioPath::Accumulating) {
            plugin_->process(inputs, outputs, frames);
        } else {
            plugin_->processReplacing(inputs, outputs, frames);
        }
    }

    const vsthost::PluginInstance* vstInstance() const override { return plugin_.get(); }
    // Only records the rate; make has already told the plug-in.
    void setSampleRate(double rate) { description_.sampleRate = rate; }

private:
    std::unique_ptr<vsthost::PluginInstance> plugin_;
};

class VstSource final : public PluginSource {
public:
    VstSource(std::shared_ptr<vsthost::PluginLibrary> library, std::string path)
        : library_(std::move(library)), path_(std::move(path)) {}

    std::unique_ptr<Effect> make(const OpenSettings& settings, std::string& error) override {
        std::unique_ptr<vsthost::PluginInstance> plugin;
        {
            // Whatever the entry point does to the thread's modes.
            const vsthost::FloatingPointModesKept modes;
            // library_ is copied, not moved, so that make can be called again and each instance
            // gets its own share.
            plugin = vsthost::PluginInstance::create(library_, error);
            if (!plugin) return nullptr;
        }
        // These counts drive the loops in VstEffect's constructor, so they are checked before it
        // runs: 256 inputs pass, 257 or -1 do not.
        if (plugin->numInputs() < 0 || plugin->numInputs() > kMaxChannels ||
            plugin->numOutputs() < 0 || plugin->numOutputs() > kMaxChannels) {
            error = "plug-in " + path_ + " declares " + std::to_string(plugin->numInputs()) +
                    " inputs and " + std::to_string(plugin->numOutputs()) +
                    " outputs; a host can serve 0 to 256 of each";
            return nullptr;
        }
        if (plugin->numParams() < 0 || plugin->numParams() > kMaxParameters ||
            plugin->numPrograms() < 0) {
            error = "plug-in " + path_ + " declares " + std::to_string(plugin->numParams()) +
                    " parameters and " + std::to_string(plugin->numPrograms()) + " programs";
            return nullptr;
        }
        // Opened and configured before wrapping, because the constructor reads names and parameter
        // values from the plug-in. The plug-in takes the rate as a float, while the description
        // keeps the double.
        plugin->open();
        plugin->setSampleRate(static_cast<float>(settings.sampleRate));
        plugin->setBlockSize(settings.maxBlock);
        auto effect = std::make_unique<VstEffect>(std::move(plugin), path_);
        effect->setSampleRate(settings.sampleRate);
        return effect;
    }

private:
    std::shared_ptr<vsthost::PluginLibrary> library_;
    std::string path_;
};

}  // namespace

std::unique_ptr<PluginSource> openVstSource(const std::string& path, std::string& error) {
    // Whatever the library's initialisers do to the thread's modes.
    const vsthost::FloatingPointModesKept modes;
    // A bare file name would make the loader search the library path instead of this folder.
    const std::string where = path.find('/') == std::string::npos ? "./" + path : path;
    auto library = vsthost::PluginLibrary::open(where, error);
    if (!library) return nullptr;
    // The source keeps the path as the caller wrote it, for the description and its messages,
    // though "fx.so" was loaded as "./fx.so".
    return std::make_unique<VstSource>(std::move(library), path);
}

}  // namespace tavrenix::fxhost
