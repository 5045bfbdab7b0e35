// The processing side as a host drives it: IComponent (buses, activation, state), IAudioProcessor
// (arrangements, setup, the block call) and what a block carries: the audio buffers, the
// parameter changes with their sample offsets, and the transport's state (the process context),
// whose tempo a synced sweep follows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

enum MediaType : int32_t { kAudio = 0, kEvent = 1 };
enum BusDirection : int32_t { kInput = 0, kOutput = 1 };
enum BusType : int32_t { kMain = 0, kAux = 1 };
enum BusFlags : uint32_t { kDefaultActive = 1 };
enum IoMode : int32_t { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };

struct BusInfo {
    int32_t mediaType;
    int32_t direction;
    int32_t channelCount;
    String128 name;
    int32_t busType;
    uint32_t flags;
};
static_assert(sizeof(BusInfo) == 276, "BusInfo: three words, 128 UTF-16 units, two words");

struct RoutingInfo {
    int32_t mediaType;
    int32_t busIndex;
    int32_t channel;
};

// One bit per speaker: mono is the first bit alone (1), stereo left and right (3).
using SpeakerArrangement = uint64_t;
constexpr SpeakerArrangement kMono = 1;
constexpr SpeakerArrangement kStereo = 3;

// What getTailSamples answers for an effect that never stops ringing; 0 is no tail at all.
constexpr uint32_t kNoTail = 0;
constexpr uint32_t kInfiniteTail = 0xFFFFFFFFu;

enum SymbolicSampleSize : int32_t { kSample32 = 0, kSample64 = 1 };
enum ProcessMode : int32_t { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

struct ProcessSetup {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t maxSamplesPerBlock;
    double sampleRate;
};

// One bus's channels for one block. Bit c of silenceFlags says channel c is silent.
struct AudioBusBuffers {
    int32_t numChannels;
    uint64_t silenceFlags;
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// A parameter's changes within one block: points in the order of their offsets.
class IParamValueQueue : public FUnknown {
public:
    virtual uint32_t TAVRENIX_VST3_API getParameterId() = 0;
    virtual int32_t TAVRENIX_VST3_API getPointCount() = 0;
    // The normalised value the parameter takes from sampleOffset on.
    virtual tresult TAVRENIX_VST3_API getPoint(int32_t index, int32_t& sampleOffset,
                                               double& value) = 0;
    virtual tresult TAVRENIX_VST3_API addPoint(int32_t sampleOffset, double value,
                                               int32_t& index) = 0;

protected:
    ~IParamValueQueue() = default;
};

// The queues of every parameter that changes within one block.
class IParameterChanges : public FUnknown {
public:
    virtual int32_t TAVRENIX_VST3_API getParameterCount() = 0;
    virtual IParamValueQueue* TAVRENIX_VST3_API getParameterData(int32_t index) = 0;
    virtual IParamValueQueue* TAVRENIX_VST3_API addParameterData(const uint32_t& id,
                                                                 int32_t& index) = 0;

protected:
    ~IParameterChanges() = default;
};

// Notes and other events; the effect takes none, so it stays opaque.
class IEventList;

// The transport's state for one block, as the host fills it: `state` says which of the fields
// hold something (the ...Valid bits) and what the transport does (kPlaying and the rest). Every
// field is naturally aligned, with four bytes of padding after `state` and at the end.
struct ProcessContext {
    enum StatesAndFlags : uint32_t {
        kPlaying = 1u << 1,
        kCycleActive = 1u << 2,
        kRecording = 1u << 3,
        kSystemTimeValid = 1u << 8,
        kProjectTimeMusicValid = 1u << 9,
        kTempoValid = 1u << 10,
        kBarPositionValid = 1u << 11,
        kCycleValid = 1u << 12,
        kTimeSigValid = 1u << 13,
        kSmpteValid = 1u << 14,
        kClockValid = 1u << 15,
        kContTimeValid = 1u << 17,
        kChordValid = 1u << 18,
    };
    struct Chord {
        uint8_t keyNote;
        uint8_t rootNote;
        int16_t chordMask;
    };
    struct FrameRate {
        uint32_t framesPerSecond;
        uint32_t flags;
    };

    uint32_t state;
    double sampleRate;
    int64_t projectTimeSamples;    // the block's first sample on the timeline
    int64_t systemTime;            // ns
    int64_t continousTimeSamples;  // a count that runs on whatever the transport does
    double projectTimeMusic;       // in quarter notes
    double barPositionMusic;
    double cycleStartMusic;
    double cycleEndMusic;
    double tempo;  // beats per minute
    int32_t timeSigNumerator;
    int32_t timeSigDenominator;
    Chord chord;
    int32_t smpteOffsetSubframes;
    FrameRate frameRate;
    int32_t samplesToNextClock;
};

struct ProcessData {
    int32_t processMode;
    int32_t symbolicSampleSize;
    int32_t numSamples;
    int32_t numInputs;   // buses, not channels
    int32_t numOutputs;  // likewise
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

#if INTPTR_MAX == INT64_MAX
// The 64-bit layouts a host compiled against the interface reads: the 64-bit silence flags and
// the pointers each on an 8-byte boundary.
static_assert(sizeof(ProcessSetup) == 24, "ProcessSetup: three words, then the rate at 16");
static_assert(sizeof(AudioBusBuffers) == 24, "AudioBusBuffers: 4 + 4 padding + 8 + 8 bytes");
static_assert(offsetof(ProcessData, inputs) == 24, "the buffers after five words and padding");
static_assert(sizeof(ProcessData) == 80, "ProcessData: 24 bytes, then seven pointers");
static_assert(offsetof(ProcessContext, sampleRate) == 8, "the rate after the state and padding");
static_assert(offsetof(ProcessContext, projectTimeMusic) == 40, "after the rate and three int64s");
static_assert(offsetof(ProcessContext, tempo) == 72, "the tempo after four more doubles");
static_assert(offsetof(ProcessContext, chord) == 88, "the chord after the time signature");
static_assert(offsetof(ProcessContext, smpteOffsetSubframes) == 92, "after the 4-byte chord");
static_assert(offsetof(ProcessContext, frameRate) == 96, "the frame rate's two words at 96");
static_assert(offsetof(ProcessContext, samplesToNextClock) == 104, "the last field at 104");
static_assert(sizeof(ProcessContext) == 112, "ProcessContext: 108 bytes, padded to 8");
#endif

class IComponent : public IPluginBase {
public:
    virtual tresult TAVRENIX_VST3_API getControllerClassId(TUID classId) = 0;
    virtual tresult TAVRENIX_VST3_API setIoMode(int32_t mode) = 0;
    virtual int32_t TAVRENIX_VST3_API getBusCount(int32_t type, int32_t dir) = 0;
    virtual tresult TAVRENIX_VST3_API getBusInfo(int32_t type, int32_t dir, int32_t index,
                                                 BusInfo& bus) = 0;
    virtual tresult TAVRENIX_VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult TAVRENIX_VST3_API activateBus(int32_t type, int32_t dir, int32_t index,
                                                  TBool state) = 0;
    virtual tresult TAVRENIX_VST3_API setActive(TBool state) = 0;
    virtual tresult TAVRENIX_VST3_API setState(IBStream* state) = 0;
    virtual tresult TAVRENIX_VST3_API getState(IBStream* state) = 0;

protected:
    ~IComponent() = default;
};

class IAudioProcessor : public FUnknown {
public:
    virtual tresult TAVRENIX_VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                         SpeakerArrangement* outputs,
                                                         int32_t numOuts) = 0;
    virtual tresult TAVRENIX_VST3_API getBusArrangement(int32_t dir, int32_t index,
                                                        SpeakerArrangement& arr) = 0;
    virtual tresult TAVRENIX_VST3_API canProcessSampleSize(int32_t symbolicSampleSize) = 0;
    virtual uint32_t TAVRENIX_VST3_API getLatencySamples() = 0;
    virtual tresult TAVRENIX_VST3_API setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult TAVRENIX_VST3_API setProcessing(TBool state) = 0;
    virtual tresult TAVRENIX_VST3_API process(ProcessData& data) = 0;
    virtual uint32_t TAVRENIX_VST3_API getTailSamples() = 0;

protected:
    ~IAudioProcessor() = default;
};

}  // namespace vst3
}  // namespace tavrenix
