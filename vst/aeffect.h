// The VST 1.x/2.x binary interface as a host sees it: the record an effect hands over, the four
// direct entries, the host callback, and the opcode and flag numbers both sides agree on.
// Written from the published facts about the ABI; only what this project speaks is named.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavrenix {

struct AEffect;

// The host callback and the effect's dispatcher share one signature. The effect argument of the
// host callback may be null: the entry point asks for the version before any record exists.
using audioMasterCallback = intptr_t (*)(AEffect* effect, int32_t opcode, int32_t index,
                                         intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = audioMasterCallback;
using AEffectProcessProc = void (*)(AEffect* effect, float** inputs, float** outputs,
                                    int32_t sampleFrames);
using AEffectSetParameterProc = void (*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float (*)(AEffect* effect, int32_t index);

// Four characters packed with the first one in the most significant byte, as the interface
// spells every identifier ('VstP', 'NvEf', unique IDs).
constexpr int32_t fourCharCode(char a, char b, char c, char d) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(d)));
}

constexpr int32_t kEffectMagic = fourCharCode('V', 's', 't', 'P');

struct AEffect {
    int32_t magic;
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating: adds to the host's outputs
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;  // the host's own
    intptr_t resvd2;  // the host's own
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;  // the effect's own: the way back from the record to the instance
    void* user;    // the host's own
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;  // overwrites the host's outputs
    void* processDoubleReplacing;         // double-precision path; null, this effect has none
    char future[56];
};

#if INTPTR_MAX == INT64_MAX
// Hosts compiled against the interface read these offsets; a reordered field would be silent.
static_assert(sizeof(AEffect) == 192, "AEffect must be 192 bytes on 64-bit targets");
static_assert(offsetof(AEffect, uniqueID) == 112, "uniqueID must sit at offset 112");
static_assert(offsetof(AEffect, object) == 96, "object must sit at offset 96");
static_assert(offsetof(AEffect, processReplacing) == 120, "processReplacing at offset 120");
#endif

// Dispatcher opcodes, host to effect.
enum EffectOpcode : int32_t {
    effOpen = 0,
    effClose = 1,
    effSetProgram = 2,
    effGetProgram = 3,
    effSetProgramName = 4,
    effGetProgramName = 5,
    effGetParamLabel = 6,
    effGetParamDisplay = 7,
    effGetParamName = 8,
    effGetVu = 9,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,  // 13 to 21: editor requests, answered with 0 (no editor)
    effEditIdle = 19,
    effEditTop = 20,
    effEditSleep = 21,
    effIdentify = 22,
    effGetChunk = 23,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetVstVersion = 58,
};

// Host callback opcodes, effect to host.
enum HostOpcode : int32_t {
    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterCurrentId = 2,
    audioMasterIdle = 3,
    audioMasterPinConnected = 4,
    audioMasterWantMidi = 6,
    audioMasterGetTime = 7,
    audioMasterGetSampleRate = 16,
    audioMasterGetBlockSize = 17,
    audioMasterGetVendorString = 32,
    audioMasterGetProductString = 33,
    audioMasterGetVendorVersion = 34,
    audioMasterCanDo = 37,
};

// AEffect::flags bits.
enum EffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The answer an effect gives to effIdentify.
constexpr int32_t kIdentifyAnswer = fourCharCode('N', 'v', 'E', 'f');

// The interface passes text buffers without a size. Real hosts pass at least 64 bytes for the
// name, label, display and program-name requests; the old convention of 8 would cut every text
// this effect has, so every write is bounded by this, terminator included.
constexpr std::size_t kTextCapacity = 64;

// Names of entry points a host looks up: current hosts ask for the first, old ones for the second.
constexpr const char* kEntryPointNames[] = {"VSTPluginMain", "main"};

using PluginEntryProc = AEffect* (*)(audioMasterCallback audioMaster);

}  // namespace tavrenix
