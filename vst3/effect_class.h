// What sets the factory's two classes apart, for the effect and its controller: the class's name
// and ID, its input, the parameters beside the table's rows that are lists of named steps (the
// stereo class's Spread in PAN's place among them), its factory presets and the sound it plays.
// The rest, ids included, is the same in both, so that one block call and one controller serve
// both.
#pragma once

#include <cstdint>

#include "vst3/abi/base.h"
#include "vst3/sounds.h"

namespace tavrenix {
namespace vst3 {

// A parameter of named steps (vst3/steps.h): the factory presets, Sync's marks, Spread's.
struct NamedList {
    int32_t id;
    const char* title;
    int32_t count;
    const char* (*label)(int32_t step);
    int32_t flags;  // beyond kCanAutomate and kIsList
    double defaultValue;
};

struct EffectClass {
    Uid cid;
    const char* name;
    // Two inputs, each side played from its own; else one, a stereo one played as its mean.
    bool stereo;
    const NamedList* lists;
    int32_t listCount;
    int32_t programCount;
    const char* (*programLabel)(int32_t program);
    // The normalised value a preset gives parameter `index` of the table's seven.
    float (*programValue)(int32_t program, int32_t index);
    // The normalised value of each of the seven in a new instance.
    float (*startValue)(int32_t index);
    // The sound at a rate, or null when memory ran out.
    Sound* (*makeSound)(double rate);

    // The list parameter `id` is, or null.
    const NamedList* listFor(uint32_t id) const {
        for (int32_t i = 0; i < listCount; ++i) {
            if (static_cast<uint32_t>(lists[i].id) == id) return &lists[i];
        }
        return nullptr;
    }
    int32_t programFor(double normalised) const;
};

extern const EffectClass kMonoClass;
extern const EffectClass kStereoClass;

// The class a host names by its ID, or null.
const EffectClass* classOf(const char* cid);

}  // namespace vst3
}  // namespace tavrenix
