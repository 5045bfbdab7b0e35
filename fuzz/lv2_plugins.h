// The two plug-ins of the LV2 bundle as the LV2 fuzzer drives them: each one's descriptor, from
// the built library, and where its ports lie.
#pragma once

#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "lv2/ports.h"
#include "params/parameters.h"

namespace tavrenix::fuzzing {

// Each plug-in's ports: its audio inputs first, then its outputs, then the controls from
// firstControl in the parameters' order, Sync and the atom input (lv2/ports.h).
struct Shape {
    uint32_t descriptor;  // lv2_descriptor's index
    uint32_t inputs;
    uint32_t audioPorts;
    uint32_t sync;
    uint32_t events;
    bool stereo;
};
constexpr Shape kShapes[] = {
    {0, 1, lv2port::kFirstControl, lv2port::kSync, lv2port::kEvents, false},
    {1, 2, lv2stereo::kFirstControl, lv2stereo::kSync, lv2stereo::kEvents, true},
};
constexpr uint32_t kAudioPorts = lv2stereo::kFirstControl;  // the most either has

uint32_t controlPortOf(const Shape& shape, int control) {
    return control < kNumParams ? shape.audioPorts + static_cast<uint32_t>(control) : shape.sync;
}

// The plug-in's descriptor, from the library loaded once; the program ends, saying why, if the
// library lacks either.
inline const LV2_Descriptor* descriptor(const Shape& shape) {
    using Entry = const LV2_Descriptor* (*)(uint32_t);
    static const Entry entry = [] {
        void* library = dlopen(TAVRENIX_LV2_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "lv2_fuzzer: %s\n", dlerror());
            std::exit(1);
        }
        const auto found = reinterpret_cast<Entry>(dlsym(library, "lv2_descriptor"));
        for (const Shape& s : kShapes) {
            if (found == nullptr || found(s.descriptor) == nullptr) {
                std::fprintf(stderr, "lv2_fuzzer: %s has no descriptor %u\n",
                             TAVRENIX_LV2_PLUGIN_PATH, s.descriptor);
                std::exit(1);
            }
        }
        return found;
    }();
    return entry(shape.descriptor);
}

}  // namespace tavrenix::fuzzing
