#include "host/vst3_effect.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>

#include "host/vst3_module.h"
#include "host/vst3_objects.h"
#include "host/vst_host.h"
#include "vst3/abi/iids.h"

namespace tavrenix::fxhost {

namespace {

using namespace tavrenix::vst3;
using vst3host::utf8;
using vsthost::FloatingPointModesKept;

// More channels than any bus carries, more parameters than any panel shows, more steps than a
// listing could name one by one: a plug-in claiming them is damaged or continuous in all but name.
constexpr int32_t kMaxChannels = 256;
constexpr int32_t kMaxParameters = 1 << 16;
constexpr int32_t kMaxLabelledSteps = 128;

// The tool's own name, as a plug-in asks for it: "tavrenix-render", "tavrenix-bench".
std::string toolName() {
    const char* name = program_invocation_short_name;
    return name != nullptr && *name != '\0' ? name : "tavrenix-render";
}

template <typename Interface>
Interface* query(FUnknown* object, const Uid& iid) {
    void* obj = nullptr;
    if (object->queryInterface(iid.bytes, &obj) != kResultOk) return nullptr;
    return static_cast<Interface*>(obj);
}

std::vector<std::string> flagNames(const ParameterInfo& info) {
    std::vector<std::string> names;
    if (info.flags & ParameterInfo::kCanAutomate) names.emplace_back("automatable");
    if (info.flags & ParameterInfo::kIsReadOnly) names.emplace_back("read-only");
    if (info.flags & ParameterInfo::kIsWrapAround) names.emplace_back("wrap-around");
    if (info.flags & ParameterInfo::kIsList) names.emplace_back("list");
    if (info.flags & ParameterInfo::kIsHidden) names.emplace_back("hidden");
    if (info.flags & ParameterInfo::kIsProgramChange) names.emplace_back("program change");
    if (info.flags & ParameterInfo::kIsBypass) names.emplace_back("bypass");
    if (info.stepCount > 0) names.emplace_back("steps " + std::to_string(info.stepCount));
    return names;
}

class Vst3Effect final : public Effect {
public:
    Vst3Effect(std::shared_ptr<vst3host::Module> module, const vst3host::ClassChoice& choice,
               const std::vector<ModuleClass>& classes)
        : module_(std::move(module)), context_(toolName()) {
        Description& d = description_;
        d.format = Format::Vst3;
        d.id = module_->bundle();
        d.bundle = vst3host::modulePath(module_->bundle());
        d.name = choice.name;
        d.vendor = choice.vendor.empty() ? choice.factoryVendor : choice.vendor;
        d.version = choice.version;
        d.pluginClass = "Audio Module Class";
        d.subCategories = choice.subCategories;
        d.classId = vst3host::cidText(choice.cid);
        d.moduleClasses = classes;
        d.paths = {AudioPath::Run};
        // Every processor is handed a process context, whether it reads the tempo or not.
        d.followsTempo = true;
    }

    ~Vst3Effect() override {
        const FloatingPointModesKept modes;
        if (active_) deactivate();
        if (component_ != nullptr) {
            // A controller of its own was initialised apart; one the component answered for is
            // only its other face, let go with the reference queryInterface added.
            if (controller_ != nullptr && separate_) controller_->terminate();
            if (controller_ != nullptr) controller_->release();
            if (processor_ != nullptr) processor_->release();
            if (initialised_) component_->terminate();
            component_->release();
        }
    }

    bool create(const TUID cid, const OpenSettings& settings, std::string& error) {
        const FloatingPointModesKept modes;
        const std::string& id = description_.id;
        void* obj = nullptr;
        if (module_->factory()->createInstance(cid, iid::kIComponent.bytes, &obj) != kResultOk ||
            obj == nullptr) {
            error = "plug-in " + id + ": its factory made no component";
            return false;
        }
        component_ = static_cast<IComponent*>(obj);
        if (component_->initialize(&context_) != kResultOk) {
            error = "plug-in " + id + ": its component's initialize failed";
            return false;
        }
        initialised_ = true;
        processor_ = query<IAudioProcessor>(component_, iid::kIAudioProcessor);
        if (processor_ == nullptr) {
            error = "plug-in " + id + ": its component is no audio processor";
            return false;
        }
        return findController(error) && describeBuses(error) && describeParameters(error) &&
               setUp(settings, error);
    }

    void setControl(int32_t index, float value) override {
        const auto i = static_cast<std::size_t>(index);
        const uint32_t id = description_.controls.at(i).port;
        const FloatingPointModesKept modes;
        const double normalised = std::clamp(
            controller_->plainParamToNormalized(id, static_cast<double>(value)), 0.0, 1.0);
        controller_->setParamNormalized(id, normalised);
        values_[i] = value;
        changes_->set(id, normalised);
    }
    float control(int32_t index) const override {
        return values_.at(static_cast<std::size_t>(index));
    }
    float controlOutput(int32_t) const override { return 0.0f; }
    void selectProgram(int32_t) override {}
    void setTempo(double beatsPerMinute) override {
        tempo_ = beatsPerMinute;
        prepareBlock();
    }

    void activate() override {
        const FloatingPointModesKept modes;
        position_ = 0;
        component_->setActive(1);
        processor_->setProcessing(1);
        active_ = true;
    }
    void deactivate() override {
        const FloatingPointModesKept modes;
        processor_->setProcessing(0);
        component_->setActive(0);
        active_ = false;
    }

    void run(AudioPath, float* const* inputs, float* const* outputs, int32_t frames) override {
        // Each bus's channels are its run of the tool's channels, in bus order.
        std::size_t in = 0, out = 0;
        for (std::size_t b = 0; b < inputBuses_.size(); ++b) {
            inputBuses_[b].channelBuffers32 = const_cast<float**>(inputs) + in;
            in += static_cast<std::size_t>(inputBuses_[b].numChannels);
        }
        for (std::size_t b = 0; b < outputBuses_.size(); ++b) {
            outputBuses_[b].channelBuffers32 = const_cast<float**>(outputs) + out;
            outputBuses_[b].silenceFlags = 0;
            out += static_cast<std::size_t>(outputBuses_[b].numChannels);
        }
        outputChanges_->clear();
        // The rest of the block's data stays from block to block (prepareBlock), as a host keeps
        // it: only the length and the transport's position move.
        block_.numSamples = frames;
        transport_.projectTimeSamples = position_;
        processor_->process(block_);
        changes_->clear();
        position_ += frames;
    }

private:
    // What a block hands over but its channels, its length and the transport's position: the
    // buses, the queues, and with a tempo, a transport that plays from the start at it; without
    // one, no context at all, as the renderer has always played.
    void prepareBlock() {
        block_ = ProcessData{};
        block_.processMode = kRealtime;
        block_.symbolicSampleSize = kSample32;
        block_.numInputs = static_cast<int32_t>(inputBuses_.size());
        block_.numOutputs = static_cast<int32_t>(outputBuses_.size());
        block_.inputs = inputBuses_.empty() ? nullptr : inputBuses_.data();
        block_.outputs = outputBuses_.empty() ? nullptr : outputBuses_.data();
        block_.inputParameterChanges = changes_.get();
        block_.outputParameterChanges = outputChanges_.get();
        transport_ = ProcessContext{};
        if (tempo_) {
            transport_.state = ProcessContext::kPlaying | ProcessContext::kTempoValid;
            transport_.sampleRate = description_.sampleRate;
            transport_.tempo = *tempo_;
            block_.processContext = &transport_;
        }
    }

    // A single-component effect answers IEditController itself; otherwise the controller is a
    // class of its own, made, initialised and told the component's state as a host does.
    bool findController(std::string& error) {
        const std::string& id = description_.id;
        controller_ = query<IEditController>(component_, iid::kIEditController);
        if (controller_ != nullptr) return true;
        TUID cid{};
        void* obj = nullptr;
        if (component_->getControllerClassId(cid) != kResultOk ||
            module_->factory()->createInstance(cid, iid::kIEditController.bytes, &obj) !=
                kResultOk ||
            obj == nullptr) {
            error = "plug-in " + id + " has no edit controller";
            return false;
        }
        controller_ = static_cast<IEditController*>(obj);
        separate_ = true;
        if (controller_->initialize(&context_) != kResultOk) {
            controller_->release();
            controller_ = nullptr;
            error = "plug-in " + id + ": its controller's initialize failed";
            return false;
        }
        vst3host::MemoryStream state;
        if (component_->getState(&state) == kResultOk) {
            state.seek(0, kIBSeekSet, nullptr);
            controller_->setComponentState(&state);
        }
        return true;
    }

    // The plug-in's buses as its defaults have them: a main bus and any bus it marks active by
    // default are switched on, and their channels are the effect's audio ports.
    bool describeBuses(std::string& error) {
        for (const int32_t dir : {kInput, kOutput}) {
            const int32_t count = component_->getBusCount(kAudio, dir);
            for (int32_t b = 0; b < count; ++b) {
                BusInfo info{};
                if (component_->getBusInfo(kAudio, dir, b, info) != kResultOk) continue;
                Bus bus{utf8(info.name, 128), info.channelCount, dir == kOutput,
                        info.busType == kMain, (info.flags & kDefaultActive) != 0 || b == 0};
                auto& ports = bus.output ? description_.audioOutputs : description_.audioInputs;
                if (bus.active &&
                    (bus.channels < 0 ||
                     ports.size() + static_cast<std::size_t>(bus.channels) > kMaxChannels)) {
                    error = "plug-in " + description_.id + " declares a bus of " +
                            std::to_string(bus.channels) + " channels; a host can serve 0 to 256";
                    return false;
                }
                if (bus.active) {
                    component_->activateBus(kAudio, dir, b, 1);
                    for (int32_t c = 0; c < bus.channels; ++c) {
                        ports.push_back({static_cast<uint32_t>(b),
                                         {},
                                         bus.name + " " + std::to_string(c + 1),
                                         "audio",
                                         bus.output});
                    }
                    auto& buffers = bus.output ? outputBuses_ : inputBuses_;
                    buffers.push_back(AudioBusBuffers{bus.channels, 0, {}});
                }
                description_.buses.push_back(std::move(bus));
            }
        }
        return true;
    }

    bool describeParameters(std::string& error) {
        const int32_t count = controller_->getParameterCount();
        if (count < 0 || count > kMaxParameters) {
            error =
                "plug-in " + description_.id + " declares " + std::to_string(count) + " parameters";
            return false;
        }
        for (int32_t i = 0; i < count; ++i) {
            ParameterInfo info{};
            if (controller_->getParameterInfo(i, info) != kResultOk) continue;
            Control c;
            c.index = static_cast<int32_t>(description_.controls.size());
            c.port = info.id;
            c.name = utf8(info.title, 128);
            c.unit = utf8(info.units, 128);
            c.minimum = plain(info.id, 0.0);
            c.maximum = plain(info.id, 1.0);
            c.defaultValue = plain(info.id, info.defaultNormalizedValue);
            c.steps = info.stepCount;
            c.properties = flagNames(info);
            if (info.stepCount > 0 && info.stepCount <= kMaxLabelledSteps) {
                for (int32_t s = 0; s <= info.stepCount; ++s) {
                    const double normalised = static_cast<double>(s) / info.stepCount;
                    String128 text{};
                    if (controller_->getParamStringByValue(info.id, normalised, text) != kResultOk)
                        continue;
                    c.scalePoints.push_back({plain(info.id, normalised), utf8(text, 128)});
                }
            }
            values_.push_back(plain(info.id, controller_->getParamNormalized(info.id)));
            description_.controls.push_back(std::move(c));
        }
        changes_ = std::make_unique<vst3host::ParameterChanges>(description_.controls.size());
        outputChanges_ = std::make_unique<vst3host::ParameterChanges>(description_.controls.size());
        prepareBlock();
        return true;
    }

    bool setUp(const OpenSettings& settings, std::string& error) {
        ProcessSetup setup{kRealtime, kSample32, settings.maxBlock, settings.sampleRate};
        if (processor_->canProcessSampleSize(kSample32) != kResultOk ||
            processor_->setupProcessing(setup) != kResultOk) {
            error = "plug-in " + description_.id + " refuses 32-bit blocks of " +
                    std::to_string(settings.maxBlock) + " samples at " +
                    std::to_string(settings.sampleRate) + " Hz";
            return false;
        }
        description_.sampleRate = settings.sampleRate;
        return true;
    }

    float plain(uint32_t id, double normalised) const {
        return static_cast<float>(controller_->normalizedParamToPlain(id, normalised));
    }

    std::shared_ptr<vst3host::Module> module_;
    vst3host::HostContext context_;
    IComponent* component_ = nullptr;
    IAudioProcessor* processor_ = nullptr;
    IEditController* controller_ = nullptr;
    bool separate_ = false;  // the controller is an object of its own, not the component
    bool initialised_ = false;
    bool active_ = false;
    std::vector<float> values_;    // each control's plain value, by index
    std::optional<double> tempo_;  // what setTempo gave
    int64_t position_ = 0;         // the next block's first sample since switching on
    std::unique_ptr<vst3host::ParameterChanges> changes_, outputChanges_;
    std::vector<AudioBusBuffers> inputBuses_, outputBuses_;  // the active buses'
    ProcessData block_{};         // what every block hands over (prepareBlock)
    ProcessContext transport_{};  // the context it points to, with a tempo
};

class Vst3Source final : public PluginSource {
public:
    Vst3Source(std::shared_ptr<vst3host::Module> module, vst3host::ClassChoice choice)
        : module_(std::move(module)), choice_(std::move(choice)) {
        for (const vst3host::ClassChoice& c : module_->audioClasses()) {
            classes_.push_back({c.name, vst3host::cidText(c.cid)});
        }
    }

    std::unique_ptr<Effect> make(const OpenSettings& settings, std::string& error) override {
        auto effect = std::make_unique<Vst3Effect>(module_, choice_, classes_);
        if (!effect->create(choice_.cid, settings, error)) return nullptr;
        return effect;
    }

private:
    std::shared_ptr<vst3host::Module> module_;
    vst3host::ClassChoice choice_;
    std::vector<ModuleClass> classes_;  // every audio class of the module, for the listing
};

}  // namespace

std::unique_ptr<PluginSource> openVst3Source(const std::string& bundle, const std::string& wanted,
                                             std::string& error, OpenFailure& failure) {
    failure = OpenFailure::Load;
    auto module = vst3host::Module::open(bundle, error);
    if (!module) return nullptr;
    vst3host::ClassChoice choice;
    if (!module->audioClass(wanted, choice, error)) {
        // A module without any audio effect is a broken plug-in whatever was asked; one that has
        // some but not the one named was asked for what it does not have.
        if (!wanted.empty() && !module->audioClasses().empty()) failure = OpenFailure::Class;
        return nullptr;
    }
    return std::make_unique<Vst3Source>(std::move(module), std::move(choice));
}

}  // namespace tavrenix::fxhost
