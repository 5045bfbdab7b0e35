// The VST 3 edition's effect, either of the factory's classes (vst3/effect_class.h): the processor
// (IComponent and IAudioProcessor) over the same core as the other editions, with its edit
// controller (IEditController) inside the same object, reached through queryInterface. A host
// that asks the component for IEditController finds it, so there is no second class to create and
// connect, and nothing to send between the two halves: the controller keeps the values the host's
// panel shows, the processor the ones it plays.
#pragma once

#include <atomic>
#include <cstdint>

#include "dsp/bypass_fade.h"
#include "dsp/relaxed.h"
#include "params/parameters.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/processor.h"
#include "vst3/abi/units.h"
#include "vst3/effect_class.h"
#include "vst3/programs.h"
#include "vst3/sounds.h"
#include "vst3/state.h"
#include "vst3/sync_list.h"

namespace tavrenix {
namespace vst3 {

class Effect;

// The edit controller, a part of the effect: its FUnknown is the effect's (one count, one set of
// interfaces), the rest works on the values the host's panel sees (vst3/controller.cpp). Called
// on the host's main thread only.
class EditController final : public IEditController {
public:
    EditController(Effect& owner, const EffectClass& kind);

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override;
    uint32_t TAVRENIX_VST3_API release() override;
    tresult TAVRENIX_VST3_API initialize(FUnknown* context) override;
    tresult TAVRENIX_VST3_API terminate() override;

    tresult TAVRENIX_VST3_API setComponentState(IBStream* state) override;
    tresult TAVRENIX_VST3_API setState(IBStream* state) override;
    tresult TAVRENIX_VST3_API getState(IBStream* state) override;
    int32_t TAVRENIX_VST3_API getParameterCount() override;
    tresult TAVRENIX_VST3_API getParameterInfo(int32_t paramIndex, ParameterInfo& info) override;
    tresult TAVRENIX_VST3_API getParamStringByValue(uint32_t id, double valueNormalized,
                                                    String128 string) override;
    tresult TAVRENIX_VST3_API getParamValueByString(uint32_t id, TChar* string,
                                                    double& valueNormalized) override;
    double TAVRENIX_VST3_API normalizedParamToPlain(uint32_t id, double valueNormalized) override;
    double TAVRENIX_VST3_API plainParamToNormalized(uint32_t id, double plainValue) override;
    double TAVRENIX_VST3_API getParamNormalized(uint32_t id) override;
    tresult TAVRENIX_VST3_API setParamNormalized(uint32_t id, double value) override;
    tresult TAVRENIX_VST3_API setComponentHandler(IComponentHandler* handler) override;
    IPlugView* TAVRENIX_VST3_API createView(FIDString name) override;

    // Lets go of the host's handler, as terminate does.
    void dropHandler();

private:
    Effect& owner;
    const EffectClass& kind;
    double shown[kParameterCount];         // each parameter's normalised value as the panel has it
    IComponentHandler* handler = nullptr;  // the host's, told when a program sets the values
};

// The controller's units (vst3/units.cpp): the root alone, whose program list is the factory
// presets, named as the program-change parameter's steps are. A part of the effect, as the
// controller is; the host's main thread only.
class ProgramUnits final : public IUnitInfo {
public:
    ProgramUnits(Effect& effect, const EffectClass& effectClass)
        : owner(effect), kind(effectClass) {}

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override;
    uint32_t TAVRENIX_VST3_API release() override;

    int32_t TAVRENIX_VST3_API getUnitCount() override;
    tresult TAVRENIX_VST3_API getUnitInfo(int32_t unitIndex, UnitInfo& info) override;
    int32_t TAVRENIX_VST3_API getProgramListCount() override;
    tresult TAVRENIX_VST3_API getProgramListInfo(int32_t listIndex, ProgramListInfo& info) override;
    tresult TAVRENIX_VST3_API getProgramName(ProgramListID listId, int32_t programIndex,
                                             String128 name) override;
    tresult TAVRENIX_VST3_API getProgramInfo(ProgramListID listId, int32_t programIndex,
                                             const char* attributeId,
                                             String128 attributeValue) override;
    tresult TAVRENIX_VST3_API hasProgramPitchNames(ProgramListID listId,
                                                   int32_t programIndex) override;
    tresult TAVRENIX_VST3_API getProgramPitchName(ProgramListID listId, int32_t programIndex,
                                                  int16_t midiPitch, String128 name) override;
    UnitID TAVRENIX_VST3_API getSelectedUnit() override;
    tresult TAVRENIX_VST3_API selectUnit(UnitID unitId) override;
    tresult TAVRENIX_VST3_API getUnitByBus(int32_t type, int32_t dir, int32_t busIndex,
                                           int32_t channel, UnitID& unitId) override;
    tresult TAVRENIX_VST3_API setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                 IBStream* data) override;

private:
    Effect& owner;
    const EffectClass& kind;
};

// The component and processor (vst3/component.cpp, vst3/process.cpp). The host calls process on
// its audio thread; every other function on its main thread, and setupProcessing only while the
// effect is switched off, so only then is the sound replaced.
class Effect final : public IComponent, public IAudioProcessor {
public:
    // A new effect of the class at 44.1 kHz with one reference, or null when memory ran out.
    static Effect* create(const EffectClass& kind);

    tresult TAVRENIX_VST3_API queryInterface(const TUID iid, void** obj) override;
    uint32_t TAVRENIX_VST3_API addRef() override;
    uint32_t TAVRENIX_VST3_API release() override;
    tresult TAVRENIX_VST3_API initialize(FUnknown* context) override;
    tresult TAVRENIX_VST3_API terminate() override;

    tresult TAVRENIX_VST3_API getControllerClassId(TUID classId) override;
    tresult TAVRENIX_VST3_API setIoMode(int32_t mode) override;
    int32_t TAVRENIX_VST3_API getBusCount(int32_t type, int32_t dir) override;
    tresult TAVRENIX_VST3_API getBusInfo(int32_t type, int32_t dir, int32_t index,
                                         BusInfo& bus) override;
    tresult TAVRENIX_VST3_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    tresult TAVRENIX_VST3_API activateBus(int32_t type, int32_t dir, int32_t index,
                                          TBool state) override;
    tresult TAVRENIX_VST3_API setActive(TBool state) override;
    tresult TAVRENIX_VST3_API setState(IBStream* state) override;
    tresult TAVRENIX_VST3_API getState(IBStream* state) override;

    tresult TAVRENIX_VST3_API setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                                 SpeakerArrangement* outputs,
                                                 int32_t numOuts) override;
    tresult TAVRENIX_VST3_API getBusArrangement(int32_t dir, int32_t index,
                                                SpeakerArrangement& arr) override;
    tresult TAVRENIX_VST3_API canProcessSampleSize(int32_t symbolicSampleSize) override;
    uint32_t TAVRENIX_VST3_API getLatencySamples() override;
    tresult TAVRENIX_VST3_API setupProcessing(ProcessSetup& setup) override;
    tresult TAVRENIX_VST3_API setProcessing(TBool state) override;
    tresult TAVRENIX_VST3_API process(ProcessData& data) override;
    uint32_t TAVRENIX_VST3_API getTailSamples() override;

private:
    explicit Effect(const EffectClass& kind);
    ~Effect();  // through release() only
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    // Gives the sound a normalised value (vst3/process.cpp): at once before the first sample since
    // switching on, since there is nothing to glide from, ramped after. A value the sound already
    // has changes nothing (a Delay sent again would restart the sweep). The bypass (index
    // kBypassIndex) is the effect's own: on from 0.5, faded likewise. A program (kProgramIndex)
    // gives the seven its preset's values, in index order, as the LV2 edition's preset does, and
    // leaves Sync (kSyncIndex) as it is.
    void change(int32_t index, float value);
    // Gives the sound the SweepTime to play, where it differs from the one it has (vst3/tempo.cpp):
    // the parameter's while Sync is Off, the tempo's while it is on.
    void sendSweepTime();
    // The host's tempo and transport at a block's first sample, after the changes due there: a
    // tempo it marks valid is followed, a transport that starts playing starts a synced sweep's
    // course afresh. A null context tells nothing.
    void followContext(const ProcessContext* context);
    // Takes up the values a state set while the effect was on posted for the audio thread.
    void takePosted();
    // A scratch buffer of `frames` samples in place of the one there is: false, with the old one
    // kept, when memory ran out.
    bool resizeScratch(int32_t frames);
    // Plays `frames` samples from the inputs (the host's, or their copies in the scratch buffer,
    // or null for silence) over the outputs, or `added` to what they hold.
    void playPiece(const float* inLeft, const float* inRight, bool added, float* left, float* right,
                   int32_t frames);

    std::atomic<uint32_t> references{1};
    const EffectClass& kind;
    Sound* sound;
    EditController controller;
    ProgramUnits units;
    // The values the sound plays and the bypass, in the audio thread's hands while the effect is
    // on and in the main thread's while it is off; `current` shows them to getState.
    float applied[kValueCount];
    Relaxed<float> current[kValueCount];
    // A state set while the effect is on, for the audio thread to take up at its next block: the
    // values, then the count of states set, which the audio thread holds against the count it
    // took up. A count, not the values themselves: a state that sets a value to what an earlier
    // one did, after automation moved it, must still be played.
    Relaxed<float> posted[kValueCount];
    std::atomic<uint32_t> postings{0};
    std::atomic<uint32_t> takenUp{0};
    // The outputs' way from the effect to the dry input and back; the audio thread's, like
    // `applied`.
    BypassFade bypass;
    // Sync as the host set it, and as getState shows and a state posts it, like `applied`,
    // `current` and `posted`; the mark it selects, the tempo (120 bpm until the host gives one),
    // the transport as the last context had it and the SweepTime the sound was given are the
    // audio thread's while the effect is on.
    float appliedSync = 0.0f;
    Relaxed<float> currentSync{0.0f};
    Relaxed<float> postedSync{0.0f};
    TempoSync sync;
    float sweepTimeSent;
    Relaxed<bool> active{false};
    // A stereo input the host asked for, played by the mono class as the mean of its channels
    // (the stereo class's always is); set only while the effect is off.
    Relaxed<bool> stereoInput{false};
    bool played = false;  // a sample has been played since switching on
    // Samples of input the host has flagged silent since the last sound, up to the first past
    // the tail: the audio thread's.
    uint32_t silentFor = 0;
    // Where the host hands over outputs that overlap each other, or an input shifted against an
    // output, or the bypass needs the dry input after the outputs are written, the block's input
    // is copied here before any output is written: the left (or only) channel, then, from
    // scratchFrames on, the right. Sized by setupProcessing from the host's longest block, on the
    // main thread; a longer block is played in spans of scratchFrames samples.
    static constexpr int32_t kScratchDefault = 4096;
    static constexpr int32_t kScratchMost = 1 << 20;  // 4 MB: no host's block is longer
    float* scratch = nullptr;
    int32_t scratchFrames = 0;
};

}  // namespace vst3
}  // namespace tavrenix
