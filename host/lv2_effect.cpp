#include "host/lv2_effect.h"

#include <lv2/atom/atom.h>

#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "host/lv2_features.h"
#include "host/lv2_ports.h"
#include "host/lv2_transport.h"
#include "host/lv2_world.h"
#include "host/vst_host.h"

namespace tavrenix::fxhost {

namespace {

// An atom port's buffer: 8-byte aligned, as atoms are.
using AtomBuffer = std::vector<uint64_t>;

class Lv2Effect final : public Effect {
public:
    Lv2Effect(std::shared_ptr<Lv2World> world, Lv2Layout layout, const OpenSettings& settings)
        : world_(std::move(world)),
          features_(settings.sampleRate, settings.maxBlock),
          ports_(std::move(layout.ports)),
          controls_(std::move(layout.initial)) {
        description_ = std::move(layout.description);
        controlOutputs_.assign(description_.controlOutputs.size(), 0.0f);
        // Every port starts unconnected, as the instance is made (below).
        connected_.assign(ports_.size(), nullptr);
        UridMap& urids = features_.urids();
        sequenceType_ = urids.map(LV2_ATOM__Sequence);
        chunkType_ = urids.map(LV2_ATOM__Chunk);
        numberTypes_ = {urids.map(LV2_ATOM__Float), urids.map(LV2_ATOM__Double),
                        urids.map(LV2_ATOM__Int), urids.map(LV2_ATOM__Long),
                        urids.map(LV2_ATOM__Bool)};
        for (std::size_t i = 0; i < ports_.size(); ++i) {
            const PortPlan& p = ports_[i];
            const bool atom = p.role == PortRole::AtomIn || p.role == PortRole::AtomOut;
            if (p.role == PortRole::AudioIn) audioInputs_.push_back({p.port, p.slot});
            if (p.role == PortRole::AudioOut) audioOutputs_.push_back({p.port, p.slot});
            if (atom) perBlock_.push_back({i, atoms_.size()});
            if (atom) {
                atoms_.emplace_back(p.atomBytes / sizeof(uint64_t) + 1, 0);
            }
        }
    }

    ~Lv2Effect() override {
        // Before this instance's hold on the world: the instance's library is the world's to let
        // go.
        if (instance_ != nullptr) lilv_instance_free(instance_);
    }

    // Makes the instance and connects every port but the audio ones, which each block brings.
    bool instantiate(const LilvPlugin* plugin, double sampleRate, std::string& error) {
        plugin_ = plugin;
        instance_ = lilv_plugin_instantiate(plugin, sampleRate, features_.list());
        if (instance_ == nullptr) {
            error = "plug-in " + description_.id + " could not be made (its instantiate failed)";
            return false;
        }
        std::size_t atom = 0;
        for (const PortPlan& p : ports_) {
            void* data = nullptr;
            switch (p.role) {
                case PortRole::ControlIn:
                    data = &controls_[p.slot];
                    break;
                case PortRole::ControlOut:
                    data = &controlOutputs_[p.slot];
                    break;
                case PortRole::AtomIn:
                case PortRole::AtomOut:
                    data = atoms_[atom++].data();
                    break;
                default:
                    break;
            }
            lilv_instance_connect_port(instance_, p.port, data);
        }
        return true;
    }

    void setControl(int32_t index, float value) override {
        controls_.at(static_cast<std::size_t>(index)) = value;
    }
    float control(int32_t index) const override {
        return controls_.at(static_cast<std::size_t>(index));
    }
    float controlOutput(int32_t index) const override {
        return controlOutputs_.at(static_cast<std::size_t>(index));
    }
    void selectProgram(int32_t) override {}

    std::vector<Preset> presets() const override { return world_->presetsOf(plugin_); }

    bool applyPreset(const std::string& uri, std::string& error) override {
        // A plug-in with state of its own runs its restore, which may leave the modes changed.
        const vsthost::FloatingPointModesKept modes;
        LilvNode* preset = lilv_new_uri(world_->world(), uri.c_str());
        lilv_world_load_resource(world_->world(), preset);
        LilvState* state =
            lilv_state_new_from_world(world_->world(), features_.urids().mapFeature(), preset);
        lilv_node_free(preset);
        if (state == nullptr) {
            error = "preset " + uri + " of plug-in " + description_.id + " cannot be read";
            return false;
        }
        // The instance is idle here, as restoring a plug-in's own state requires.
        lilv_state_restore(state, instance_, setFromPreset, this, 0, features_.list());
        lilv_state_free(state);
        return true;
    }
    void setTempo(double beatsPerMinute) override { tempo_ = beatsPerMinute; }
    void activate() override {
        lilv_instance_activate(instance_);
        positionDue_ = tempo_.has_value();
    }
    void deactivate() override { lilv_instance_deactivate(instance_); }

    void run(AudioPath, float* const* inputs, float* const* outputs, int32_t frames) override {
        for (const AudioPort& a : audioInputs_) connectAudio(a.port, inputs[a.slot]);
        for (const AudioPort& a : audioOutputs_) connectAudio(a.port, outputs[a.slot]);
        for (const PerBlock& b : perBlock_) prepareAtom(ports_[b.plan], atoms_[b.atom]);
        lilv_instance_run(instance_, static_cast<uint32_t>(frames));
        positionDue_ = false;
    }

private:
    // An audio port is connected where its buffer moves, as hosts do, not on every block: the
    // plug-in keeps what it was given.
    void connectAudio(uint32_t port, float* data) {
        if (connected_[port] == data) return;
        connected_[port] = data;
        lilv_instance_connect_port(instance_, port, data);
    }

    // lilv hands over each port value the preset holds, as an atom of the type the preset's
    // literal gave it. A port that is not one of the control inputs (one the plug-in has lost
    // since the preset was saved, say) and a value that is no number are passed over.
    static void setFromPreset(const char* symbol, void* self, const void* value, uint32_t size,
                              uint32_t type) {
        auto* effect = static_cast<Lv2Effect*>(self);
        float number = 0.0f;
        if (!effect->presetNumber(value, size, type, number)) return;
        for (const Control& c : effect->description_.controls) {
            if (c.symbol != symbol) continue;
            effect->setControl(c.index, number);
            return;
        }
    }

    bool presetNumber(const void* value, uint32_t size, uint32_t type, float& number) const {
        const auto& [floatType, doubleType, intType, longType, boolType] = numberTypes_;
        if (type == floatType && size == sizeof(float)) {
            std::memcpy(&number, value, sizeof number);
        } else if (type == doubleType && size == sizeof(double)) {
            number = static_cast<float>(read<double>(value));
        } else if ((type == intType || type == boolType) && size == sizeof(int32_t)) {
            number = static_cast<float>(read<int32_t>(value));
        } else if (type == longType && size == sizeof(int64_t)) {
            number = static_cast<float>(read<int64_t>(value));
        } else {
            return false;
        }
        return true;
    }

    template <typename T>
    static T read(const void* value) {
        T out;
        std::memcpy(&out, value, sizeof out);
        return out;
    }

    // An input gets an empty sequence every block, but for the tempo and the rolling transport at
    // the first block after switching on where it takes them; an output is handed as free space,
    // which the plug-in fills with its own sequence.
    void prepareAtom(const PortPlan& p, AtomBuffer& buffer) {
        auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(buffer.data());
        if (p.role == PortRole::AtomIn && p.position && positionDue_) {
            constexpr float kRolling = 1.0f;
            writeTransport(buffer.data(), buffer.size() * sizeof(uint64_t), features_.urids(),
                           {{0, static_cast<float>(*tempo_), kRolling}});
        } else if (p.role == PortRole::AtomIn) {
            sequence->atom.size = sizeof(LV2_Atom_Sequence_Body);
            sequence->atom.type = sequenceType_;
            sequence->body.unit = 0;
            sequence->body.pad = 0;
        } else {
            sequence->atom.size = static_cast<uint32_t>(p.atomBytes - sizeof(LV2_Atom));
            sequence->atom.type = chunkType_;
        }
    }

    std::shared_ptr<Lv2World> world_;  // the source's, and every instance's it made
    Lv2Features features_;
    std::vector<PortPlan> ports_;
    std::vector<float> controls_;
    std::vector<float> controlOutputs_;
    std::vector<AtomBuffer> atoms_;
    // The ports a block hands anything to, each kind in a list of its own, so that a block runs
    // through them with no test of what each is: the audio ports, by port and channel, and the
    // atom ports, by plan and atom buffer. A plug-in's many control ports are connected once, and
    // a block need not pass them over.
    struct AudioPort {
        uint32_t port;
        std::size_t slot;
    };
    std::vector<AudioPort> audioInputs_;
    std::vector<AudioPort> audioOutputs_;
    struct PerBlock {
        std::size_t plan;
        std::size_t atom;
    };
    std::vector<PerBlock> perBlock_;  // the atom ports'

    std::vector<float*> connected_;  // by port index: the audio buffer each was last given
    std::optional<double> tempo_;    // what setTempo gave
    bool positionDue_ = false;       // the next block hands it over
    LV2_URID sequenceType_ = 0;
    LV2_URID chunkType_ = 0;
    // The atom types a preset's port value may come as: Float, Double, Int, Long, Bool.
    std::array<LV2_URID, 5> numberTypes_{};
    const LilvPlugin* plugin_ = nullptr;  // the world's
    LilvInstance* instance_ = nullptr;
};

class Lv2Source final : public PluginSource {
public:
    Lv2Source(std::shared_ptr<Lv2World> world, const LilvPlugin* plugin)
        : world_(std::move(world)), plugin_(plugin) {}

    std::unique_ptr<Effect> make(const OpenSettings& settings, std::string& error) override {
        // Making the instance runs the plug-in's code, which may change the thread's modes and
        // not change them back.
        const vsthost::FloatingPointModesKept modes;
        Lv2Layout layout;
        if (!describeLv2(*world_, plugin_, settings.sampleRate, layout, error)) return nullptr;
        auto effect = std::make_unique<Lv2Effect>(world_, std::move(layout), settings);
        if (!effect->instantiate(plugin_, settings.sampleRate, error)) return nullptr;
        return effect;
    }

private:
    std::shared_ptr<Lv2World> world_;
    const LilvPlugin* plugin_;  // the world's
};

template <typename Find>
std::unique_ptr<PluginSource> openWith(Lv2World::Load load, const std::vector<std::string>& folders,
                                       std::string& error, Find find) {
    auto world = std::make_shared<Lv2World>(load, folders);
    const LilvPlugin* plugin = find(*world);
    if (plugin == nullptr) return nullptr;
    if (!lilv_plugin_verify(plugin)) {
        error = "plug-in " + textOf(lilv_plugin_get_uri(plugin)) +
                " is described incompletely (lilv cannot verify it)";
        return nullptr;
    }
    return std::make_unique<Lv2Source>(std::move(world), plugin);
}

}  // namespace

std::unique_ptr<PluginSource> openLv2UriSource(const std::string& uri,
                                               const std::vector<std::string>& folders,
                                               std::string& error) {
    return openWith(Lv2World::Load::Installed, folders, error,
                    [&](const Lv2World& world) { return world.byUri(uri, error); });
}

std::unique_ptr<PluginSource> openLv2BundleSource(const std::string& folder, std::string& error) {
    return openWith(Lv2World::Load::Nothing, {}, error,
                    [&](Lv2World& world) { return world.inBundle(folder, error); });
}

}  // namespace tavrenix::fxhost
