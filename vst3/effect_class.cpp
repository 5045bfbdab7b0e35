// The factory's two classes: Tavrenix, the mono effect, and Tavrenix Stereo. Their IDs are the
// project's own and must never change, or hosts lose every session's link to the plug-in.
#include "vst3/effect_class.h"

#include <iterator>
#include <new>

#include "params/presets.h"
#include "params/spread.h"
#include "params/stereo_presets.h"
#include "params/sync.h"
#include "vst3/abi/controller.h"
#include "vst3/abi/iids.h"
#include "vst3/programs.h"
#include "vst3/steps.h"
#include "vst3/sync_list.h"

namespace tavrenix {
namespace vst3 {

namespace {

// Gathers what differs between the two effects into one constant record each: ID, list parameters,
// preset callbacks and sound maker. classOf turns a host's class ID into its record, the factory
// creates the effect from it, and Effect::change then goes through programFor and programValue to
// turn a chosen program into the seven parameter values. In the stereo record, index kPan carries
// Spread's step instead of PAN.
template <typename Kind>
Sound* make(double rate) {
    Sound* sound = new (std::nothrow) Kind(rate);
    // A non-null object may still lack memory it needs inside, so both failures end as null for
    // the caller. Deleting through Sound* relies on its virtual destructor.
    if (sound != nullptr && !sound->isComplete()) {
        delete sound;
        return nullptr;
    }
    return sound;
}

// The label functions index their tables unchecked: the step must lie from 0 to the list's count -
// 1.
const char* syncLabel(int32_t mark) { return kSyncMarks[mark].label; }
const char* spreadLabel(int32_t mark) { return kSpreadMarks[mark].label; }
const char* monoLabel(int32_t program) { return kFactoryPresets[program].label; }
const char* stereoLabel(int32_t program) {
    return kStereoPresets[static_cast<std::size_t>(program)].label;
}

constexpr int32_t kMonoPrograms = static_cast<int32_t>(std::size(kFactoryPresets));
constexpr int32_t kStereoPrograms = static_cast<int32_t>(kNumStereoPresets);

// The normalised value of a preset's value in its unit, as the LV2 edition's controls turn it.
float monoValue(int32_t program, int32_t index) {
    return normalisedFromUnits(index,
                               kFactoryPresets[program].values[static_cast<std::size_t>(index)]);
}

float stereoValue(int32_t program, int32_t index) {
    const StereoPreset& preset = kStereoPresets[static_cast<std::size_t>(program)];
    // Normalised here because StereoSound turns the value back into a step with stepOf, over the
    // same mark count.
    if (index == kPan) return static_cast<float>(normalisedOfStep(preset.spread, kNumSpreadMarks));
    return normalisedFromUnits(index, preset.values[static_cast<std::size_t>(index)]);
}

float monoStart(int32_t index) { return kParameters[index].programValue; }
float stereoStart(int32_t index) {
    // Same expression as Spread's defaultValue in kStereoLists, so a new instance starts at the
    // default its list gives.
    if (index == kPan) return static_cast<float>(normalisedOfStep(kDefaultSpread, kNumSpreadMarks));
    return kParameters[index].programValue;
}

constexpr NamedList kMonoLists[] = {
    {kProgramIndex, "Program", kMonoPrograms, monoLabel, ParameterInfo::kIsProgramChange, 0.0},
    {kSyncIndex, kSyncName, kSyncMarkCount, syncLabel, 0, 0.0},
};

// Spread takes kPan as its id, so listFor(kPan) finds a list here but null in the mono class.
constexpr NamedList kStereoLists[] = {
    {kPan, kSpreadName, kNumSpreadMarks, spreadLabel, 0,
     normalisedOfStep(kDefaultSpread, kNumSpreadMarks)},
    {kProgramIndex, "Program", kStereoPrograms, stereoLabel, ParameterInfo::kIsProgramChange, 0.0},
    {kSyncIndex, kSyncName, kSyncMarkCount, syncLabel, 0, 0.0},
};

}  // namespace

int32_t EffectClass::programFor(double normalised) const {
    return stepOf(normalised, programCount);
}

// Initialised by position, so the entries must keep the order of EffectClass's fields.
const EffectClass kMonoClass = {
    kTavrenixClass, "Tavrenix", false,     kMonoLists, static_cast<int32_t>(std::size(kMonoLists)),
    kMonoPrograms,  monoLabel,  monoValue, monoStart,  make<MonoSound>,
};

const EffectClass kStereoClass = {
    kTavrenixStereoClass,
    "Tavrenix Stereo",
    true,
    kStereoLists,
    static_cast<int32_t>(std::size(kStereoLists)),
    kStereoPrograms,
    stereoLabel,
    stereoValue,
    stereoStart,
    make<StereoSound>,
};

const EffectClass* classOf(const char* cid) {
    if (sameUid(cid, kMonoClass.cid)) return &kMonoClass;
    if (sameUid(cid, kStereoClass.cid)) return &kStereoClass;
    return nullptr;
}

}  // namespace vst3
}  // namespace tavrenix
