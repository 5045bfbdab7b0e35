// A VST 3 module for the host's tests whose component and controller are classes of their own, as
// many plug-ins' are, and which writes each call the host makes to the file TAVRENIX_PROBE_LOG
// names, one line each. Its one parameter, Gain (ID 5, 0 to 4 x, the normalised value times 4),
// scales the mono input; the component's state holds the processor's gain (normalised 0.5, not
// the default 0.25), so a controller that was handed it reports 2 rather than 1.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vst3/abi/controller.h"
#include "vst3/abi/factory.h"
#include "vst3/abi/iids.h"
#include "vst3/abi/processor.h"

using namespace tavrenix::vst3;

// The host finds these functions by name, so they need C linkage to keep the names unmangled and
// default visibility to stay exported when other symbols are hidden.
#define TEST_MODULE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// These two IDs tie the classes together: getClassInfo lists them, createInstance compares against
// them, and the component names the second as its controller. They must differ.
constexpr Uid kComponentClass = makeUid(0x50726F62, 0x65436F6D, 0x706F6E65, 0x6E740001);
constexpr Uid kControllerClass = makeUid(0x50726F62, 0x65436F6E, 0x74726F6C, 0x6C650002);
// The ID is 5 while the parameter's index is 0, so a host that mixes up the two shows it.
constexpr uint32_t kGainId = 5;

// Opens, appends and closes for every line, so the calls stay in order and each line is in the
// file before the next call, even when the module is about to be unloaded. Without the variable,
// or if the file cannot be opened, nothing is written.
void note(const std::string& line) {
    const char* path = std::getenv("TAVRENIX_PROBE_LOG");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// Widens each char to one UTF-16 unit, which is right for ASCII only. The target must have room
// for the text and its closing zero.
void copy(TChar* to, const char* from) {
    std::size_t i = 0;
    for (; from[i] != '\0'; ++i) to[i] = static_cast<TChar>(from[i]);
    to[i] = 0;
}

// Stores the pointer as the T it was called with and adds the reference the caller must release. T
// matters because obj is untyped: a Component's IComponent and IAudioProcessor parts lie at
// different addresses.
template <typename T>
tresult handOut(T* self, void** obj) {
    self->addRef();
    *obj = self;
    return kResultOk;
}

class Component final : public IComponent, public IAudioProcessor {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        // Both bases lead to FUnknown, so one has to be chosen. Answering with the IComponent part
        // each time gives the object a single identity, whichever interface is asked.
        if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIComponent) ||
            sameUid(iid, iid::kIPluginBase)) {
            return handOut(static_cast<IComponent*>(this), obj);
        }
        if (sameUid(iid, iid::kIAudioProcessor))
            return handOut(static_cast<IAudioProcessor*>(this), obj);
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return ++refs_; }
    uint32_t TAVRENIX_VST3_API release() override {
        // The line is written before the delete, and no member is touched after it.
        if (--refs_ > 0) return refs_;
        note("component released");
        delete this;
        return 0;
    }
    // Logs the name the host gives itself. If the context is null or offers no IHostApplication,
    // name stays all zeros and the line ends after "initialize ".
    tresult TAVRENIX_VST3_API initialize(FUnknown* context) override {
        void* obj = nullptr;
        String128 name{};
        if (context != nullptr &&
            context->queryInterface(iid::kIHostApplication.bytes, &obj) == kResultOk) {
            static_cast<IHostApplication*>(obj)->getName(name);
        }
        std::string text;
        for (std::size_t i = 0; name[i] != 0; ++i) text += static_cast<char>(name[i]);
        note("component initialize " + text);
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API terminate() override {
        note("component terminate");
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API getControllerClassId(TUID classId) override {
        std::memcpy(classId, kControllerClass.bytes, 16);
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setIoMode(int32_t) override { return kResultOk; }
    // One audio bus in each direction, and none of another type.
    int32_t TAVRENIX_VST3_API getBusCount(int32_t type, int32_t) override {
        return type == kAudio ? 1 : 0;
    }
    tresult TAVRENIX_VST3_API getBusInfo(int32_t, int32_t dir, int32_t, BusInfo& bus) override {
        // The direction asked for is echoed back; both buses are mono, main and active by default.
        bus = BusInfo{kAudio, dir, 1, {}, kMain, kDefaultActive};
        copy(bus.name, dir == kInput ? "In" : "Out");
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API getRoutingInfo(RoutingInfo&, RoutingInfo&) override {
        return kNotImplemented;
    }
    tresult TAVRENIX_VST3_API activateBus(int32_t, int32_t dir, int32_t, TBool state) override {
        note(std::string("activateBus ") + (dir == kInput ? "in " : "out ") +
             std::to_string(state));
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setActive(TBool state) override {
        note("setActive " + std::to_string(state));
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setState(IBStream*) override { return kResultOk; }
    tresult TAVRENIX_VST3_API getState(IBStream* state) override {
        note("getState");
        // The state is the raw bytes of one double, 8 in all, and Controller::setComponentState
        // reads the same layout. A change to one needs the same change in the other.
        return state->write(&gain_, sizeof gain_, nullptr);
    }
    tresult TAVRENIX_VST3_API setBusArrangements(SpeakerArrangement*, int32_t, SpeakerArrangement*,
                                                 int32_t) override {
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API getBusArrangement(int32_t, int32_t,
                                                SpeakerArrangement& arr) override {
        arr = kMono;
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API canProcessSampleSize(int32_t size) override {
        // Only 32-bit samples are accepted, because process reads and writes channelBuffers32
        // alone.
        return size == kSample32 ? kResultOk : kResultFalse;
    }
    uint32_t TAVRENIX_VST3_API getLatencySamples() override { return 0; }
    tresult TAVRENIX_VST3_API setupProcessing(ProcessSetup& setup) override {
        char text[96];
        std::snprintf(text, sizeof text, "setupProcessing %g %d %d %d", setup.sampleRate,
                      setup.maxSamplesPerBlock, setup.symbolicSampleSize, setup.processMode);
        note(text);
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setProcessing(TBool state) override {
        note("setProcessing " + std::to_string(state));
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API process(ProcessData& data) override {
        // A context is logged only when the host passes one. Nine significant digits are enough to
        // tell any two floats apart, so a tempo of 97.3 carried as a float shows as 97.3000031.
        if (const ProcessContext* c = data.processContext) {
            char text[128];
            std::snprintf(text, sizeof text, "context %u %.9g bpm %g Hz at %lld", c->state,
                          c->tempo, c->sampleRate, static_cast<long long>(c->projectTimeSamples));
            note(text);
        }
        IParameterChanges* changes = data.inputParameterChanges;
        // The changes may be null, which leaves the gain as it was.
        for (int32_t q = 0; changes != nullptr && q < changes->getParameterCount(); ++q) {
            IParamValueQueue* queue = changes->getParameterData(q);
            int32_t offset = 0;
            double value = 0.0;
            // Only the queue's last point is used, and it holds for the whole block whatever its
            // offset.
            const int32_t last = queue->getPointCount() - 1;
            if (queue->getParameterId() == kGainId && queue->getPoint(last, offset, value) == 0) {
                note("change " + std::to_string(value) + " at " + std::to_string(offset));
                gain_ = value;
            }
        }
        // gain_ lasts from block to block, so a change sent once also scales the later ones: 0.75
        // gives 3 x for all four blocks of a 1000-sample sound cut at 256.
        const auto gain = static_cast<float>(gain_ * 4.0);
        for (int32_t i = 0; i < data.numSamples; ++i) {
            data.outputs[0].channelBuffers32[0][i] = data.inputs[0].channelBuffers32[0][i] * gain;
        }
        return kResultOk;
    }
    uint32_t TAVRENIX_VST3_API getTailSamples() override { return 0; }

private:
    // Starts at 1 for the reference held by whoever made the object; Factory::createInstance gives
    // that one up.
    uint32_t refs_ = 1;
    double gain_ = 0.5;  // normalised
};

// Has a gain_ of its own, apart from the component's. The two agree only through what the host
// carries between them: the component's state here, and parameter changes to process.
class Controller final : public IEditController {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIEditController) ||
            sameUid(iid, iid::kIPluginBase)) {
            return handOut(this, obj);
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return ++refs_; }
    uint32_t TAVRENIX_VST3_API release() override {
        if (--refs_ > 0) return refs_;
        note("controller released");
        delete this;
        return 0;
    }
    tresult TAVRENIX_VST3_API initialize(FUnknown*) override {
        note("controller initialize");
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API terminate() override {
        note("controller terminate");
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setComponentState(IBStream* state) override {
        int32_t read = 0;
        // Reads on from the stream's current position, so the host must go back to the start after
        // getState has written. The count logged is 8 when the whole double arrives; gain_ then
        // turns from 0.25 to 0.5, or 2 x.
        state->read(&gain_, sizeof gain_, &read);
        note("setComponentState " + std::to_string(read));
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setState(IBStream*) override { return kResultOk; }
    tresult TAVRENIX_VST3_API getState(IBStream*) override { return kResultOk; }
    int32_t TAVRENIX_VST3_API getParameterCount() override { return 1; }
    tresult TAVRENIX_VST3_API getParameterInfo(int32_t index, ParameterInfo& info) override {
        if (index != 0) return kInvalidArgument;
        // Cleared first, so the fields not set below are zero, among them the step count, which
        // makes Gain continuous.
        info = ParameterInfo{};
        info.id = kGainId;
        copy(info.title, "Gain");
        copy(info.units, "x");
        // Normalised, so the default in units is 0.25 times 4, or 1 x.
        info.defaultNormalizedValue = 0.25;
        info.flags = ParameterInfo::kCanAutomate;
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API getParamStringByValue(uint32_t, double, String128) override {
        // Neither text conversion is offered, so a host must use the two numeric ones below: 3 x
        // becomes 0.75, and 0.75 becomes 3 x again.
        return kNotImplemented;
    }
    tresult TAVRENIX_VST3_API getParamValueByString(uint32_t, TChar*, double&) override {
        return kNotImplemented;
    }
    double TAVRENIX_VST3_API normalizedParamToPlain(uint32_t, double value) override {
        return value * 4.0;
    }
    double TAVRENIX_VST3_API plainParamToNormalized(uint32_t, double plain) override {
        return plain / 4.0;
    }
    double TAVRENIX_VST3_API getParamNormalized(uint32_t) override { return gain_; }
    tresult TAVRENIX_VST3_API setParamNormalized(uint32_t, double value) override {
        // Changes only what the controller reports. The sound follows only when the host also
        // sends the value to process.
        gain_ = value;
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API setComponentHandler(IComponentHandler*) override { return kResultOk; }
    IPlugView* TAVRENIX_VST3_API createView(FIDString) override { return nullptr; }

private:
    uint32_t refs_ = 1;
    double gain_ = 0.25;
};

// A single static object that is never deleted, so its reference count is a constant 1 and release
// only logs. Each release call therefore adds one "factory released" line.
class Factory final : public IPluginFactory {
public:
    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override {
        if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIPluginFactory)) {
            *obj = this;
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32_t TAVRENIX_VST3_API addRef() override { return 1; }
    uint32_t TAVRENIX_VST3_API release() override {
        note("factory released");
        return 1;
    }
    tresult TAVRENIX_VST3_API getFactoryInfo(PFactoryInfo* info) override {
        *info = PFactoryInfo{};
        std::strcpy(info->vendor, "Probe maker");
        return kResultOk;
    }
    int32_t TAVRENIX_VST3_API countClasses() override { return 2; }
    tresult TAVRENIX_VST3_API getClassInfo(int32_t index, PClassInfo* info) override {
        // Index 0 is the controller's class and index 1 the component's.
        if (index < 0 || index > 1) return kInvalidArgument;
        *info = PClassInfo{};
        // The controller's class first: the host must pick the effect by its category.
        std::memcpy(info->cid, (index == 1 ? kComponentClass : kControllerClass).bytes, 16);
        info->cardinality = kManyInstances;
        std::strcpy(info->category,
                    index == 1 ? "Audio Module Class" : "Component Controller Class");
        std::strcpy(info->name, "Probe");
        return kResultOk;
    }
    tresult TAVRENIX_VST3_API createInstance(FIDString cid, FIDString iid, void** obj) override {
        *obj = nullptr;
        FUnknown* made = nullptr;
        // The cast picks one of Component's two paths to FUnknown; without it the conversion would
        // be ambiguous and not compile.
        if (sameUid(cid, kComponentClass)) made = static_cast<IComponent*>(new Component);
        if (sameUid(cid, kControllerClass)) made = new Controller;
        if (made == nullptr) return kInvalidArgument;
        // A new object holds one reference and a successful query adds a second, so the release
        // below leaves exactly the caller's. If the interface is refused, that release drops the
        // count to 0 and deletes the object, and obj stays null.
        const tresult result = made->queryInterface(iid, obj);
        made->release();
        return result;
    }
};

Factory factory;

}  // namespace

// Returning true lets the host go on; the handle it passes is not used.
TEST_MODULE_EXPORT bool ModuleEntry(void*) {
    note("ModuleEntry");
    return true;
}
TEST_MODULE_EXPORT bool ModuleExit() {
    note("ModuleExit");
    return true;
}
// Gives the same object on every call and adds no reference.
TEST_MODULE_EXPORT IPluginFactory* GetPluginFactory() { return &factory; }
