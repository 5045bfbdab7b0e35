// What a host finds when it loads the library and asks for instances.
#include <array>
#include <cstdio>
#include <set>
#include <string>

#include "abi/abi_fixture.h"
#include "support/host_callbacks.h"

using namespace tavrenix;

namespace abitest {
namespace {

// Each exported name is looked up and used on its own, so an entry point that is missing or that
// builds a different record fails under its own trace.
TEST(Entry, BothEntryPointsMakeInstances) {
    auto library = pluginLibrary();
    ASSERT_TRUE(library);
    for (const char* name : kEntryPointNames) {
        SCOPED_TRACE(name);
        PluginEntryProc entry = library->entry(name);
        ASSERT_NE(entry, nullptr);
        std::string error;
        auto fx = vsthost::PluginInstance::create(library, entry, error);
        ASSERT_TRUE(fx) << error;
        const AEffect* e = fx->effect();
        EXPECT_EQ(e->magic, 0x56737450);
        EXPECT_EQ(e->numPrograms, 16);
        EXPECT_EQ(e->numParams, 7);
        EXPECT_EQ(e->numInputs, 1);
        EXPECT_EQ(e->numOutputs, 2);
        EXPECT_EQ(e->flags, 20);
        EXPECT_EQ(vsthost::uniqueIdText(e->uniqueID), "TVRX");
        // The same identifier as a number, first character in the top byte: 0x54 'T', 0x56 'V',
        // 0x52 'R', 0x58 'X'.
        EXPECT_EQ(e->uniqueID, 0x54565258);
        EXPECT_EQ(e->version, 1);
        EXPECT_EQ(e->initialDelay, 0);
        EXPECT_EQ(e->realQualities, 0);
        EXPECT_EQ(e->offQualities, 0);
        EXPECT_EQ(e->ioRatio, 1.0f);
        EXPECT_EQ(e->processDoubleReplacing, nullptr);
        EXPECT_EQ(fx->program(), 0);
    }
}

// Calls the entry points directly, because a null return is the expected result here. A null
// callback must be refused as well, not called.
TEST(Entry, HostAnsweringVersionZeroGetsNothing) {
    auto library = pluginLibrary();
    ASSERT_TRUE(library);
    for (const char* name : kEntryPointNames) {
        PluginEntryProc entry = library->entry(name);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry(testhost::silentHost), nullptr) << name;
        EXPECT_EQ(entry(nullptr), nullptr) << name;
    }
}

// The version query is the only thing the plug-in ever asks its host.
int32_t callsSeen = 0;
int32_t lastOpcode = -1;
// The callback is a bare function pointer, so what it sees goes into the globals above. The effect
// is expected to be null because the query comes before the host has been given a record. The
// version answer must not be zero, or no instance would be made.
intptr_t countingHost(AEffect* effect, int32_t opcode, int32_t, intptr_t, void*, float) {
    ++callsSeen;
    lastOpcode = opcode;
    EXPECT_EQ(effect, nullptr);
    return opcode == audioMasterVersion ? 2400 : 0;
}

TEST(Entry, AsksTheHostOnlyForItsVersion) {
    callsSeen = 0;
    std::string error;
    auto fx = vsthost::PluginInstance::create(pluginLibrary(), error, countingHost);
    ASSERT_TRUE(fx) << error;
    fx->setParameter(0, 0.7f);
    fx->setProgram(3);
    // Checked after a parameter and a program change, so a callback made by either would raise the
    // count above the one from creation.
    EXPECT_EQ(callsSeen, 1);
    EXPECT_EQ(lastOpcode, audioMasterVersion);
}

// Hosts keep their own data in user, resvd1 and resvd2; the plug-in must not depend on them.
TEST_F(Abi, HostFieldsOfTheRecordBelongToTheHost) {
    AEffect* e = fx->effect();
    // An address that points at nothing usable: following it would most likely crash the test.
    e->user = reinterpret_cast<void*>(0x1234);
    e->resvd1 = 77;
    e->resvd2 = -1;
    fx->setParameter(2, 0.6f);
    EXPECT_EQ(fx->getParameter(2), 0.6f);
    EXPECT_EQ(fx->parameterName(2), "Feedback");
}

TEST_F(Abi, DispatcherAnswers) {
    struct Case {
        int32_t opcode;
        intptr_t value;
        intptr_t answer;
    };
    // The cases run in order on one instance, so the switch on is followed by the switch off.
    const Case cases[] = {
        {effOpen, 0, 0},
        {effIdentify, 0, 0x4E764566},  // 'NvEf'
        {effGetVu, 0, 0},
        {effGetProgram, 0, 0},
        {effSetSampleRate, 0, 0},
        {effSetBlockSize, 512, 0},
        {effMainsChanged, 1, 0},
        {effMainsChanged, 0, 0},
        {effEditGetRect, 0, 0},
        {effEditIdle, 0, 0},
        {effEditSleep, 0, 0},
        {effGetChunk, 0, 0},
        {effCanDo, 0, 0},
        {effGetVstVersion, 0, 0},
        {effGetEffectName, 0, 0},
        {1000, 0, 0},
        {-5, 0, 0},
    };
    for (const Case& c : cases) {
        // Zeroed afresh for each case, so an opcode that writes through the pointer has room and
        // leaves nothing for the next.
        std::array<char, 256> scratch{};
        EXPECT_EQ(fx->dispatch(c.opcode, 0, c.value, scratch.data(), 44100.0f), c.answer)
            << "opcode " << c.opcode;
    }
}

TEST(Entry, InstancesAreIndependent) {
    auto a = newInstance();
    auto b = newInstance();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->effect(), b->effect());
    a->setParameter(2, 0.9f);
    a->setProgramName("first");
    // Still the starting values, since only the other instance was changed.
    EXPECT_EQ(b->getParameter(2), 0.25f);
    EXPECT_EQ(b->programName(), "Tavrenix");
    // Closing one leaves the other as it was.
    a.reset();
    EXPECT_EQ(b->getParameter(2), 0.25f);
    b->setProgram(4);
    EXPECT_EQ(b->program(), 4);
}

TEST(Entry, CloseAnswersOne) {
    std::string error;
    auto library = pluginLibrary();
    AEffect* e = library->defaultEntry()(vsthost::defaultHostCallback);
    ASSERT_NE(e, nullptr);
    // Sent through the raw record so that the answer can be read. Closing ends the instance, so
    // the record must not be touched afterwards.
    EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
}

TEST(Entry, ManyInstancesComeAndGo) {
    for (int i = 0; i < 200; ++i) {
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        // Stays within the 16 programs: 200 rounds select programs 0 to 7 thirteen times and the
        // rest twelve. Each instance is destroyed before the next is made.
        fx->setProgram(i % 16);
    }
}

#if !defined(_WIN32)
// Only the two entry points leave the library; everything else stays inside it.
TEST(Entry, ExportsOnlyTheEntryPoints) {
    const std::string command = std::string("nm -D --defined-only '") + pluginPath() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> symbols;
    std::array<char, 512> line{};
    while (fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        char kind = 0;
        std::array<char, 400> name{};
        // Skips the address and keeps kind and name, so "0000000000001120 T main" is stored as "T
        // main". The width 399 leaves room for the terminator.
        if (std::sscanf(line.data(), "%*s %c %399s", &kind, name.data()) == 2) {
            symbols.insert(std::string(1, kind) + " " + name.data());
        }
    }
    // The pipe opens even when the shell cannot run nm; that failure shows only in this exit
    // status.
    ASSERT_EQ(pclose(pipe), 0);
    EXPECT_EQ(symbols, (std::set<std::string>{"T VSTPluginMain", "T main"}));
}
#endif

}  // namespace
}  // namespace abitest
