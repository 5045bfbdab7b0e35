// The built VST 3 bundle driven as a host drives it: the module loaded with the system's loader
// from the bundle's folder, its entry point (loader.h), the factory, an instance asked for as an
// IComponent and queried for its other interfaces, then initialize, the buses, setupProcessing,
// setActive, setProcessing and blocks of process. Beside it, the core the edition plays, as the
// references.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"
#include "vst3/abi/factory.h"
#include "vst3/abi/iids.h"
#include "vst3/host_objects.h"
#include "vst3/loader.h"

#ifndef TAVRENIX_VST3_MODULE
#error "TAVRENIX_VST3_MODULE must name the module inside the built bundle"
#endif

namespace vst3test {

using tavrenix::kNumParams;
using tavrenix::kParameters;
using tavrenix::SweepDelayCore;

using Values = std::vector<float>;  // one normalised value per parameter, by index

// The ids beyond the table's seven, written out so that one moved by mistake shows.
constexpr uint32_t kBypassId = 7;
constexpr uint32_t kProgramId = 8;
constexpr uint32_t kSyncId = 9;
constexpr int32_t kParameterCount = 10;  // the seven, the bypass, the program and Sync
constexpr uint32_t kFirstUnusedId = 10;  // no parameter's

// The module under test: the build's own, or another build of it that TAVRENIX_VST3_PLUGIN names
// (the one in a package, say), held to the same tests.
inline const char* modulePath() {
    const char* other = std::getenv("TAVRENIX_VST3_PLUGIN");
    return other != nullptr && *other != '\0' ? other : TAVRENIX_VST3_MODULE;
}

// The module, loaded once for all the tests, as hosts keep it loaded.
class Module {
public:
    static Module& get() {
        static Module module;
        return module;
    }
    ~Module() {
        if (handle == nullptr) return;
        if (entered) leaveModule(handle);
        closeModule(handle);
    }
    IPluginFactory* factory() const { return theFactory; }
    void* symbol(const char* name) const { return handle ? moduleSymbol(handle, name) : nullptr; }

private:
    Module() {
        std::string error;
        handle = openModule(modulePath(), error);
        if (handle == nullptr) {
            ADD_FAILURE() << error;
            return;
        }
        auto getFactory = reinterpret_cast<IPluginFactory* (*)()>(symbol("GetPluginFactory"));
        if (getFactory == nullptr || symbol(kExitName) == nullptr) {
            ADD_FAILURE() << "the module lacks an entry point";
            return;
        }
        entered = enterModule(handle);
        EXPECT_TRUE(entered) << kEntryName;
        theFactory = getFactory();
    }
    void* handle = nullptr;
    bool entered = false;
    IPluginFactory* theFactory = nullptr;
};

// A UTF-16 text of ASCII characters (the names and texts the tests compare) as 8-bit text.
inline std::string narrow(const TChar* text) {
    std::string out;
    for (; *text != 0; ++text) out += static_cast<char>(*text);
    return out;
}

// Noise from a fixed seed: every sample a different value, so that a tap read one sample off
// shows.
inline std::vector<float> noise(std::size_t frames, uint32_t seed = 7) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> amplitude(-1.0f, 1.0f);
    std::vector<float> samples(frames);
    for (float& s : samples) s = amplitude(random);
    return samples;
}

struct Render {
    std::vector<float> left, right;
};

// Equal to the bit; otherwise where the two first part.
inline ::testing::AssertionResult sameBits(const std::vector<float>& got,
                                           const std::vector<float>& expected) {
    if (got.size() != expected.size()) {
        return ::testing::AssertionFailure() << got.size() << " samples, not " << expected.size();
    }
    if (got.empty() || std::memcmp(got.data(), expected.data(), got.size() * 4) == 0) {
        return ::testing::AssertionSuccess();
    }
    std::size_t k = 0;
    while (std::memcmp(&got[k], &expected[k], 4) == 0) ++k;
    char text[96];
    std::snprintf(text, sizeof text, "got %a, expected %a", static_cast<double>(got[k]),
                  static_cast<double>(expected[k]));
    return ::testing::AssertionFailure() << "first difference at sample " << k << ": " << text;
}

inline ::testing::AssertionResult sameBits(const Render& got, const Render& expected) {
    auto left = sameBits(got.left, expected.left);
    if (!left) return left << " (left)";
    auto right = sameBits(got.right, expected.right);
    if (!right) return right << " (right)";
    return ::testing::AssertionSuccess();
}

// The queue that sets every value of `values` at offset 0, as a host's first block does.
inline ParamChanges changesTo(const Values& values) {
    std::vector<ParamQueue> queues;
    for (int32_t i = 0; i < kNumParams; ++i) {
        queues.emplace_back(static_cast<uint32_t>(i), std::vector<Point>{{0, values[i]}});
    }
    return ParamChanges(std::move(queues));
}

// One block's buses and data over buffers a test lays out itself: one input bus of `inChannels`
// channels and the stereo output bus, 32-bit samples, no changes and no silence flagged.
struct Buses {
    Buses(float** ins, int32_t inChannels, float** outs, int32_t frames) {
        in.numChannels = inChannels;
        in.channelBuffers32 = ins;
        out.numChannels = 2;
        out.channelBuffers32 = outs;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = data.numOutputs = 1;
        data.inputs = &in;
        data.outputs = &out;
    }
    // The data points at the buses beside it.
    Buses(const Buses&) = delete;
    Buses& operator=(const Buses&) = delete;

    AudioBusBuffers in{};
    AudioBusBuffers out{};
    ProcessData data{};
};

// One instance of a class (the mono effect unless named) through the interfaces a host holds.
class Plugin {
public:
    explicit Plugin(const Uid& cid = kTavrenixClass) {
        IPluginFactory* factory = Module::get().factory();
        if (factory == nullptr) return;
        void* obj = nullptr;
        EXPECT_EQ(factory->createInstance(cid.bytes, iid::kIComponent.bytes, &obj), kResultOk);
        component = static_cast<IComponent*>(obj);
        if (component == nullptr) return;
        EXPECT_EQ(component->queryInterface(iid::kIAudioProcessor.bytes, &obj), kResultOk);
        processor = static_cast<IAudioProcessor*>(obj);
        EXPECT_EQ(component->queryInterface(iid::kIEditController.bytes, &obj), kResultOk);
        controller = static_cast<IEditController*>(obj);
        EXPECT_EQ(component->initialize(&host), kResultOk);
    }
    ~Plugin() {
        if (component == nullptr) return;
        if (active) switchOff();
        component->terminate();
        if (controller != nullptr) controller->release();
        if (processor != nullptr) processor->release();
        component->release();
    }
    Plugin(const Plugin&) = delete;
    Plugin& operator=(const Plugin&) = delete;

    explicit operator bool() const {
        return component != nullptr && processor != nullptr && controller != nullptr;
    }

    // The shape, the rate and switching on, as a host does before its first block.
    void start(double rate, SpeakerArrangement in = kMono) {
        SpeakerArrangement out = kStereo;
        ASSERT_EQ(processor->setBusArrangements(&in, 1, &out, 1), kResultOk);
        ProcessSetup setup{kRealtime, kSample32, 4096, rate};
        ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
        ASSERT_EQ(component->setActive(1), kResultOk);
        ASSERT_EQ(processor->setProcessing(1), kResultOk);
        active = true;
    }
    void switchOff() {
        processor->setProcessing(0);
        component->setActive(0);
        active = false;
    }

    // One block of `frames` from input, its outputs appended to `out`; the outputs are filled
    // with stale values first, so that a sample the edition forgot to write would show.
    tresult block(const float* input, int32_t frames, Render& out, ParamChanges* changes = nullptr,
                  ParamChanges* reported = nullptr) {
        return blockOf({input}, frames, out, changes, reported);
    }
    // The same with the input bus's channels, one per input (the stereo class's two).
    tresult blockOf(const std::vector<const float*>& inputs, int32_t frames, Render& out,
                    ParamChanges* changes = nullptr, ParamChanges* reported = nullptr) {
        std::vector<std::vector<float>> in;
        std::vector<float*> ins;
        for (const float* input : inputs) in.emplace_back(input, input + frames);
        for (auto& channel : in) ins.push_back(channel.data());
        std::vector<float> left(frames, 0.6875f), right(frames, 0.6875f);
        float* outs[] = {left.data(), right.data()};
        AudioBusBuffers inBus{static_cast<int32_t>(ins.size()), 0, {}};
        inBus.channelBuffers32 = ins.data();
        AudioBusBuffers outBus{2, ~uint64_t{0}, {}};
        outBus.channelBuffers32 = outs;
        ProcessData data{};
        data.processMode = kRealtime;
        data.symbolicSampleSize = kSample32;
        data.numSamples = frames;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = changes;
        data.outputParameterChanges = reported;
        data.processContext = context;
        const tresult result = processor->process(data);
        EXPECT_EQ(outBus.silenceFlags, 0u);
        out.left.insert(out.left.end(), left.begin(), left.end());
        out.right.insert(out.right.end(), right.begin(), right.end());
        return result;
    }

    // The whole input in blocks of `blockSize`, `first` given with the first block.
    Render render(const std::vector<float>& input, int32_t blockSize, ParamChanges* first) {
        Render out;
        for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(blockSize)) {
            const auto n =
                static_cast<int32_t>(std::min<std::size_t>(blockSize, input.size() - at));
            block(input.data() + at, n, out, at == 0 ? first : nullptr);
        }
        return out;
    }

    std::vector<uint8_t> state() {
        MemoryStream stream;
        EXPECT_EQ(component->getState(&stream), kResultOk);
        return stream.bytes();
    }

    HostContext host{"Tavrenix tests"};
    ProcessContext* context = nullptr;  // what each block hands over as the transport's state
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    bool active = false;
};

// The core at `rate` given `values` as the edition gives a new instance's first block: each that
// differs from program 0's, in index order.
inline void setValues(SweepDelayCore& core, const Values& values) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (values[i] != kParameters[i].programValue) core.setParameter(i, values[i]);
    }
}

// What the core's mix over separate outputs plays for the input, in blocks of `blockSize`.
inline Render coreRender(SweepDelayCore& core, const std::vector<float>& input, int32_t blockSize) {
    Render out;
    out.left.resize(input.size());
    out.right.resize(input.size());
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(blockSize)) {
        const auto n = static_cast<int32_t>(std::min<std::size_t>(blockSize, input.size() - at));
        core.writePannedMix(input.data() + at, out.left.data() + at, out.right.data() + at, n);
    }
    return out;
}

// Program 0's values, and others that move every parameter off them.
inline Values programZero() {
    Values values;
    for (const auto& p : kParameters) values.push_back(p.programValue);
    return values;
}
inline const Values kMoved = {0.37f, 0.8f, 0.6f, 0.05f, 0.45f, 0.5f, 0.2f};

}  // namespace vst3test
