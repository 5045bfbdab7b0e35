// The component and the processor's setup: interfaces, buses, switching on and off, the rate,
// the state. The block call is in vst3/process.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "dsp/delay_line.h"
#include "dsp/floating_point.h"
#include "dsp/ramps.h"
#include "dsp/tail.h"
#include "vst3/abi/iids.h"
#include "vst3/effect.h"
#include "vst3/state.h"
#include "vst3/strings.h"

namespace tavrenix {
namespace vst3 {

namespace {

// The class's sound at `rate` playing `values`: a new instance's, with each value that differs
// from it set in index order, as a host that sets them one by one after creating the effect
// would; SweepTime is `sweepTime`, the one Sync may have put in place of the parameter's.
Sound* soundAt(const EffectClass& kind, double rate, const float* given, float sweepTime) {
    float values[kNumParams];
    std::copy_n(given, kNumParams, values);
    values[kSweepTime] = sweepTime;
    Sound* sound = kind.makeSound(rate);
    if (sound == nullptr) return nullptr;
    for (int32_t i = 0; i < kNumParams; ++i) {
        if (bitsOf(values[i]) != bitsOf(kind.startValue(i))) sound->set(i, values[i]);
    }
    return sound;
}

}  // namespace

Effect* Effect::create(const EffectClass& kind) {
    const DesignedFloatingPoint modes;  // program 0's settings are worked out here
    auto* effect = new (std::nothrow) Effect(kind);
    if (effect != nullptr &&
        (effect->sound == nullptr || !effect->resizeScratch(kScratchDefault))) {
        delete effect;
        return nullptr;
    }
    return effect;
}

Effect::Effect(const EffectClass& effectClass)
    : kind(effectClass), controller(*this, effectClass), units(*this, effectClass) {
    for (int32_t i = 0; i < kValueCount; ++i) {
        applied[i] = i < kNumParams ? kind.startValue(i) : 0.0f;
        current[i].set(applied[i]);
        posted[i].set(applied[i]);
    }
    sweepTimeSent = applied[kSweepTime];
    bypass.resize(rampSamplesAt(kDesignRate));
    sound = soundAt(kind, kDesignRate, applied, sweepTimeSent);
}

Effect::~Effect() {
    controller.dropHandler();
    delete sound;
    delete[] scratch;
}

bool Effect::resizeScratch(int32_t frames) {
    if (frames == scratchFrames) return true;
    // Room for two channels: the stereo class's sides, or the mono class's one.
    float* made = new (std::nothrow) float[2 * static_cast<std::size_t>(frames)];
    if (made == nullptr) return false;
    delete[] scratch;
    scratch = made;
    scratchFrames = frames;
    return true;
}

tresult Effect::queryInterface(const TUID iid, void** obj) {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (sameUid(iid, iid::kFUnknown) || sameUid(iid, iid::kIPluginBase) ||
        sameUid(iid, iid::kIComponent)) {
        *obj = static_cast<IComponent*>(this);
    } else if (sameUid(iid, iid::kIAudioProcessor)) {
        *obj = static_cast<IAudioProcessor*>(this);
    } else if (sameUid(iid, iid::kIEditController)) {
        *obj = static_cast<IEditController*>(&controller);
    } else if (sameUid(iid, iid::kIUnitInfo)) {
        *obj = static_cast<IUnitInfo*>(&units);
    } else {
        return kNoInterface;
    }
    addRef();
    return kResultOk;
}

uint32_t Effect::addRef() { return references.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t Effect::release() {
    const uint32_t left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// The host's context is not needed: the effect asks the host for nothing. Initializing again
// (once as the component, once as the controller, as some hosts do with one object) is fine.
tresult Effect::initialize(FUnknown*) { return kResultOk; }
tresult Effect::terminate() {
    controller.dropHandler();
    return kResultOk;
}

// The controller is this object's own, found through queryInterface: no class to name.
tresult Effect::getControllerClassId(TUID) { return kNotImplemented; }
tresult Effect::setIoMode(int32_t) { return kNotImplemented; }

int32_t Effect::getBusCount(int32_t type, int32_t dir) {
    return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult Effect::getBusInfo(int32_t type, int32_t dir, int32_t index, BusInfo& bus) {
    if (type != kAudio || index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    bus.mediaType = kAudio;
    bus.direction = dir;
    bus.channelCount = dir == kInput && !kind.stereo && !stereoInput.get() ? 1 : 2;
    copyString(bus.name, dir == kInput ? "Input" : "Output");
    bus.busType = kMain;
    bus.flags = kDefaultActive;
    return kResultOk;
}

tresult Effect::getRoutingInfo(RoutingInfo&, RoutingInfo&) { return kNotImplemented; }

tresult Effect::activateBus(int32_t type, int32_t dir, int32_t index, TBool) {
    if (type != kAudio || index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    return kResultOk;
}

// Switching on starts from an empty line, and from the values as they stand then.
tresult Effect::setActive(TBool state) {
    const DesignedFloatingPoint modes;
    if (state != 0 && !active.get()) {
        sound->suspend();
        bypass.settle();
        silentFor = 0;
        // The transport is taken as stopped until a context says otherwise, so that a first
        // block that plays is a start; the tempo stays the host's.
        sync.rolling = false;
    }
    // Off, the values a state sets go to the sound at once; on, the first block starts afresh.
    played = false;
    active.set(state != 0);
    // A state set while on that no block took up is the main thread's to apply once off.
    if (state == 0) takePosted();
    return kResultOk;
}

// While the effect is off the sound is the main thread's and takes the values at once; while it
// plays they are posted to the audio thread, which ramps to them at its next block.
tresult Effect::setState(IBStream* stream) {
    const DesignedFloatingPoint modes;
    StateValues state;
    if (!readState(stream, state)) return kResultFalse;
    for (int32_t i = 0; i < kNumParams; ++i) posted[i].set(state.values[i]);
    posted[kBypassIndex].set(state.bypass);
    postedSync.set(state.sync);
    postings.fetch_add(1, std::memory_order_release);
    if (!active.get()) takePosted();
    return kResultOk;
}

// A state set that no block has taken up yet is the state until one does: a host that sets one
// while processing is paused and saves the session saves what it set.
tresult Effect::getState(IBStream* stream) {
    const bool pending =
        postings.load(std::memory_order_acquire) != takenUp.load(std::memory_order_acquire);
    const Relaxed<float>* values = pending ? posted : current;
    StateValues state;
    for (int32_t i = 0; i < kNumParams; ++i) state.values[i] = values[i].get();
    state.bypass = values[kBypassIndex].get();
    state.sync = (pending ? postedSync : currentSync).get();
    return writeState(stream, state) ? kResultOk : kResultFalse;
}

// One stereo output, and one input: the stereo class's stereo, the mono class's mono or (played
// as the mean of its two channels) stereo. Any other shape is refused and the one there is kept;
// not while the effect plays, whose block reads the input's shape.
tresult Effect::setBusArrangements(SpeakerArrangement* inputs, int32_t numIns,
                                   SpeakerArrangement* outputs, int32_t numOuts) {
    if (active.get() || inputs == nullptr || outputs == nullptr || numIns != 1 || numOuts != 1) {
        return kResultFalse;
    }
    const bool inputTaken = inputs[0] == kStereo || (inputs[0] == kMono && !kind.stereo);
    if (!inputTaken || outputs[0] != kStereo) {
        return kResultFalse;
    }
    stereoInput.set(inputs[0] == kStereo);
    return kResultOk;
}

tresult Effect::getBusArrangement(int32_t dir, int32_t index, SpeakerArrangement& arr) {
    if (index != 0 || (dir != kInput && dir != kOutput)) return kInvalidArgument;
    arr = dir == kInput && !kind.stereo && !stereoInput.get() ? kMono : kStereo;
    return kResultOk;
}

tresult Effect::canProcessSampleSize(int32_t symbolicSampleSize) {
    return symbolicSampleSize == kSample32 ? kResultOk : kResultFalse;
}

uint32_t Effect::getLatencySamples() { return 0; }
// Its farthest tap, every echo down to -120 dBFS.
uint32_t Effect::getTailSamples() {
    const DesignedFloatingPoint modes;
    return sound->tailSamples();
}

// A sound made for the host's rate, playing the values the old one played. Only while the effect
// is off, so that no block can be running on the sound that goes.
tresult Effect::setupProcessing(ProcessSetup& setup) {
    const DesignedFloatingPoint modes;
    if (active.get() || setup.symbolicSampleSize != kSample32 ||
        !SweepDelayCore::playsAt(setup.sampleRate)) {
        return kResultFalse;
    }
    // The scratch buffer holds the longest block the host will hand over, so that no block of
    // it is played in spans; a host that names none, or a wild number, gets one of its own.
    const int32_t longest = setup.maxSamplesPerBlock;
    if (!resizeScratch(longest < 1 ? kScratchDefault : std::min(longest, kScratchMost))) {
        return kOutOfMemory;
    }
    Sound* made = soundAt(kind, setup.sampleRate, applied, sweepTimeSent);
    if (made == nullptr) return kOutOfMemory;
    delete sound;
    sound = made;
    bypass.resize(rampSamplesAt(setup.sampleRate));  // the sound's ramp length at the rate
    return kResultOk;
}

tresult Effect::setProcessing(TBool) { return kResultOk; }

}  // namespace vst3
}  // namespace tavrenix
