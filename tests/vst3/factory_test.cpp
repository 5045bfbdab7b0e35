// The module as a host first meets it: its entry points, the factory's two classes, an instance's
// interfaces and its buses, and what it agrees to play.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "vst3/rig.h"

namespace vst3test {
namespace {

// The factory's two classes, the mono effect first (the one a host or tool that takes a module's
// first class finds), each described alike by every version of the factory.
TEST(Vst3Factory, DescribesItsTwoAudioEffectClasses) {
    IPluginFactory* factory = Module::get().factory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    EXPECT_STREQ(info.vendor, "Tavrenix");
    EXPECT_EQ(info.flags & PFactoryInfo::kUnicode, PFactoryInfo::kUnicode);
    ASSERT_EQ(factory->countClasses(), 2);
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(iid::kIPluginFactory2.bytes, &obj), kResultOk);
    auto* second = static_cast<IPluginFactory2*>(obj);
    ASSERT_EQ(factory->queryInterface(iid::kIPluginFactory3.bytes, &obj), kResultOk);
    auto* third = static_cast<IPluginFactory3*>(obj);

    const struct {
        const Uid& cid;
        const char* name;
    } classes[] = {{kTavrenixClass, "Tavrenix"}, {kTavrenixStereoClass, "Tavrenix Stereo"}};
    for (int32_t index = 0; index < 2; ++index) {
        SCOPED_TRACE(classes[index].name);
        PClassInfo plain{};
        ASSERT_EQ(factory->getClassInfo(index, &plain), kResultOk);
        EXPECT_EQ(std::memcmp(plain.cid, classes[index].cid.bytes, 16), 0);
        EXPECT_STREQ(plain.category, "Audio Module Class");
        EXPECT_STREQ(plain.name, classes[index].name);
        EXPECT_EQ(plain.cardinality, kManyInstances);

        PClassInfo2 info2{};
        ASSERT_EQ(second->getClassInfo2(index, &info2), kResultOk);
        EXPECT_EQ(std::memcmp(info2.cid, classes[index].cid.bytes, 16), 0);
        EXPECT_STREQ(info2.category, "Audio Module Class");
        EXPECT_STREQ(info2.name, classes[index].name);
        EXPECT_STREQ(info2.subCategories, "Fx|Modulation");
        EXPECT_STREQ(info2.vendor, "Tavrenix");
        EXPECT_STRNE(info2.version, "");

        PClassInfoW wide{};
        ASSERT_EQ(third->getClassInfoUnicode(index, &wide), kResultOk);
        EXPECT_EQ(narrow(wide.name), classes[index].name);
        EXPECT_EQ(narrow(wide.vendor), "Tavrenix");
        EXPECT_EQ(narrow(wide.version), info2.version);
        EXPECT_STREQ(wide.subCategories, "Fx|Modulation");
    }
    EXPECT_EQ(third->setHostContext(nullptr), kResultOk);
}

// The class id as hosts write it: the four words in hexadecimal, whatever the byte order in
// memory.
Uid uidFromText(const std::string& hex) {
    uint32_t words[4];
    for (int w = 0; w < 4; ++w)
        words[w] = static_cast<uint32_t>(std::stoul(hex.substr(8 * w, 8), nullptr, 16));
    return makeUid(words[0], words[1], words[2], words[3]);
}

std::string field(const char* key, const std::string& value) {
    return std::string("\"") + key + "\": \"" + value + "\"";
}

// Hosts that read Contents/Resources/moduleinfo.json list the plug-in without loading it: what
// it says must be what the factory says once loaded. The file is the one in the bundle of the
// module under test, so a packaged bundle is held to it too.
TEST(Vst3Factory, ModuleInfoSaysWhatTheFactorySays) {
    const std::filesystem::path module(modulePath());
    std::ifstream file(module.parent_path().parent_path() / "Resources" / "moduleinfo.json");
    ASSERT_TRUE(file) << "no moduleinfo.json in the bundle";
    const std::string json{std::istreambuf_iterator<char>(file), {}};
    IPluginFactory* factory = Module::get().factory();
    ASSERT_NE(factory, nullptr);
    PFactoryInfo info{};
    ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
    void* obj = nullptr;
    ASSERT_EQ(factory->queryInterface(iid::kIPluginFactory2.bytes, &obj), kResultOk);
    EXPECT_NE(json.find(std::string("\"Unicode\": ") +
                        ((info.flags & PFactoryInfo::kUnicode) ? "true" : "false")),
              std::string::npos);
    EXPECT_NE(json.find(field("Vendor", info.vendor)), std::string::npos);
    // Each class's entry, in the factory's order, from its "CID" to the next one's.
    std::size_t at = 0;
    for (int32_t index = 0; index < factory->countClasses(); ++index) {
        PClassInfo2 c{};
        ASSERT_EQ(static_cast<IPluginFactory2*>(obj)->getClassInfo2(index, &c), kResultOk);
        at = json.find("\"CID\": \"", at);
        ASSERT_NE(at, std::string::npos) << "no entry for class " << index;
        const std::string entry = json.substr(at, json.find("\"CID\": \"", at + 1) - at);
        const Uid cid = uidFromText(entry.substr(8, 32));
        EXPECT_EQ(std::memcmp(cid.bytes, c.cid, 16), 0) << entry.substr(0, 42);
        for (const std::string& f :
             {field("Category", c.category), field("Name", c.name), field("Vendor", c.vendor),
              field("Version", c.version), field("SDKVersion", c.sdkVersion),
              std::string("\"Sub Categories\": [\"Fx\", \"Modulation\"]"),
              std::string("\"Class Flags\": ") + std::to_string(c.classFlags),
              std::string("\"Cardinality\": ") + std::to_string(c.cardinality)}) {
            EXPECT_NE(entry.find(f), std::string::npos) << c.name << ": " << f;
        }
        at += 1;
    }
    EXPECT_EQ(json.find("\"CID\": \"", at), std::string::npos) << "a class the factory lacks";
}

TEST(Vst3Factory, RefusesWhatItDoesNotHave) {
    IPluginFactory* factory = Module::get().factory();
    ASSERT_NE(factory, nullptr);
    PClassInfo plain{};
    for (int32_t index : {-1, 2, 1 << 30}) {
        EXPECT_EQ(factory->getClassInfo(index, &plain), kInvalidArgument) << index;
    }
    EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);

    // Another class, or an interface the effect is not: nothing made, nothing handed out.
    void* obj = &plain;
    EXPECT_NE(factory->createInstance(iid::kIComponent.bytes, iid::kIComponent.bytes, &obj),
              kResultOk);
    EXPECT_EQ(obj, nullptr);
    obj = &plain;
    EXPECT_EQ(factory->createInstance(kTavrenixClass.bytes, iid::kIBStream.bytes, &obj),
              kNoInterface);
    EXPECT_EQ(obj, nullptr);
    obj = &plain;
    EXPECT_EQ(factory->queryInterface(iid::kIComponent.bytes, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

// Only the three entry points of this platform leave the module: not the other platform's, which
// a host here would never call, nor the code behind them.
TEST(Vst3Factory, ExportsOnlyTheEntryPoints) {
    EXPECT_NE(Module::get().symbol("GetPluginFactory"), nullptr);
    EXPECT_NE(Module::get().symbol(kEntryName), nullptr) << kEntryName;
    EXPECT_NE(Module::get().symbol(kExitName), nullptr) << kExitName;
    EXPECT_EQ(Module::get().symbol(kForeignEntryName), nullptr) << kForeignEntryName;
    EXPECT_EQ(Module::get().symbol(kForeignExitName), nullptr) << kForeignExitName;
    EXPECT_EQ(Module::get().symbol("_ZN8tavrenix14SweepDelayCoreC1Ed"), nullptr);
}

// One object: every interface leads to every other, and to the same FUnknown.
TEST(Vst3Instance, IsComponentProcessorAndControllerInOne) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    void* fromComponent = nullptr;
    void* fromController = nullptr;
    void* fromProcessor = nullptr;
    ASSERT_EQ(plugin.component->queryInterface(iid::kFUnknown.bytes, &fromComponent), kResultOk);
    ASSERT_EQ(plugin.controller->queryInterface(iid::kFUnknown.bytes, &fromController), kResultOk);
    ASSERT_EQ(plugin.processor->queryInterface(iid::kFUnknown.bytes, &fromProcessor), kResultOk);
    EXPECT_EQ(fromComponent, fromController);
    EXPECT_EQ(fromComponent, fromProcessor);
    for (void* p : {fromComponent, fromController, fromProcessor}) {
        static_cast<FUnknown*>(p)->release();
    }
    void* back = nullptr;
    ASSERT_EQ(plugin.controller->queryInterface(iid::kIComponent.bytes, &back), kResultOk);
    EXPECT_EQ(back, plugin.component);
    plugin.component->release();
    ASSERT_EQ(plugin.controller->queryInterface(iid::kIPluginBase.bytes, &back), kResultOk);
    static_cast<FUnknown*>(back)->release();

    void* none = &back;
    EXPECT_EQ(plugin.component->queryInterface(iid::kIPluginFactory.bytes, &none), kNoInterface);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(plugin.component->queryInterface(nullptr, &none), kNoInterface);
    EXPECT_EQ(plugin.component->queryInterface(iid::kIComponent.bytes, nullptr), kInvalidArgument);

    // A second initialize, as the controller, is fine: some hosts initialize both halves.
    EXPECT_EQ(plugin.controller->initialize(&plugin.host), kResultOk);
    EXPECT_EQ(plugin.controller->terminate(), kResultOk);
    TUID controllerClass;
    EXPECT_NE(plugin.component->getControllerClassId(controllerClass), kResultOk);
}

TEST(Vst3Instance, HasOneMonoInputAndOneStereoOutput) {
    Plugin plugin;
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kInput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kInput), 0);
    EXPECT_EQ(plugin.component->getBusCount(kEvent, kOutput), 0);
    for (int32_t dir : {kInput, kOutput}) {
        BusInfo bus{};
        ASSERT_EQ(plugin.component->getBusInfo(kAudio, dir, 0, bus), kResultOk);
        EXPECT_EQ(bus.mediaType, kAudio);
        EXPECT_EQ(bus.direction, dir);
        EXPECT_EQ(bus.channelCount, dir == kInput ? 1 : 2);
        EXPECT_EQ(bus.busType, kMain);
        EXPECT_EQ(bus.flags & kDefaultActive, kDefaultActive);
        EXPECT_EQ(narrow(bus.name), dir == kInput ? "Input" : "Output");
        SpeakerArrangement arrangement = 0;
        ASSERT_EQ(plugin.processor->getBusArrangement(dir, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, dir == kInput ? kMono : kStereo);
    }
    BusInfo bus{};
    EXPECT_EQ(plugin.component->getBusInfo(kAudio, kInput, 1, bus), kInvalidArgument);
    EXPECT_EQ(plugin.component->getBusInfo(kAudio, kOutput, -1, bus), kInvalidArgument);
    EXPECT_EQ(plugin.component->getBusInfo(kEvent, kInput, 0, bus), kInvalidArgument);
    EXPECT_EQ(plugin.component->getBusInfo(kAudio, 2, 0, bus), kInvalidArgument);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(plugin.processor->getBusArrangement(kOutput, 1, arrangement), kInvalidArgument);
}

struct Arrangements {
    std::vector<SpeakerArrangement> inputs, outputs;
    tresult expected;
};

TEST(Vst3Instance, TakesMonoOrStereoInStereoOut) {
    const Arrangements cases[] = {
        {{kMono}, {kStereo}, kResultOk},
        {{kStereo}, {kStereo}, kResultOk},
        {{7}, {kStereo}, kResultFalse},
        {{kMono}, {kMono}, kResultFalse},
        {{kStereo}, {kMono}, kResultFalse},
        {{}, {kStereo}, kResultFalse},
        {{kMono}, {}, kResultFalse},
        {{kMono, kMono}, {kStereo}, kResultFalse},
        {{kMono}, {kStereo, kStereo}, kResultFalse},
        {{0}, {kStereo}, kResultFalse},
    };
    Plugin plugin;
    ASSERT_TRUE(plugin);
    for (const Arrangements& c : cases) {
        auto in = c.inputs, out = c.outputs;
        EXPECT_EQ(
            plugin.processor->setBusArrangements(in.data(), static_cast<int32_t>(in.size()),
                                                 out.data(), static_cast<int32_t>(out.size())),
            c.expected)
            << in.size() << " in, " << out.size() << " out";
    }
    EXPECT_EQ(plugin.processor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample32), kResultOk);
    EXPECT_EQ(plugin.processor->canProcessSampleSize(kSample64), kResultFalse);
}

struct RateCase {
    double rate;
    int32_t sampleSize;
    tresult expected;
};

// The rates the core keeps its timing at, in 32-bit samples; nothing else.
TEST(Vst3Instance, SetsUpForTheRatesTheCorePlaysAt) {
    const RateCase cases[] = {
        {44100.0, kSample32, kResultOk},    {48000.0, kSample32, kResultOk},
        {8000.0, kSample32, kResultOk},     {384000.0, kSample32, kResultOk},
        {7999.0, kSample32, kResultFalse},  {384001.0, kSample32, kResultFalse},
        {0.0, kSample32, kResultFalse},     {-44100.0, kSample32, kResultFalse},
        {NAN, kSample32, kResultFalse},     {INFINITY, kSample32, kResultFalse},
        {44100.0, kSample64, kResultFalse},
    };
    Plugin plugin;
    ASSERT_TRUE(plugin);
    for (const RateCase& c : cases) {
        ProcessSetup setup{kRealtime, c.sampleSize, 512, c.rate};
        EXPECT_EQ(plugin.processor->setupProcessing(setup), c.expected)
            << c.rate << " Hz, sample size " << c.sampleSize;
    }
    // Not while the effect is on: a block could be running on the core it would replace.
    plugin.start(48000.0);
    ProcessSetup setup{kRealtime, kSample32, 512, 44100.0};
    EXPECT_EQ(plugin.processor->setupProcessing(setup), kResultFalse);
}

}  // namespace
}  // namespace vst3test
