// How the LV2 edition lays out its ports: the one audio input, the two outputs, then one control
// input per parameter, in the order of the parameter indices, each with the symbol its row in
// params/parameters.h gives; after them, so that those keep their indices, the Sync control
// (params/sync.h) and the atom input that brings the host's tempo and transport. The stereo
// plug-in beside it in the bundle: two inputs and two outputs, then the same controls in the same
// order, with Spread (params/spread.h) in PAN's place, then Sync and the atom input. The adapter
// and the generator of the bundle's metadata both read it from here, so the two can never
// disagree. The indices are for good: hosts save them with their projects.
#pragma once

#include <cstdint>

#include "params/parameters.h"

namespace tavrenix {
namespace lv2port {

// The plug-in's URI: the project's own name for it, not a web address.
constexpr const char* kUri = "urn:tavrenix:tavrenix";
// The shared object's and the plug-in description's file names inside tavrenix.lv2/.
constexpr const char* kBinary = "tavrenix.so";
constexpr const char* kDescription = "tavrenix.ttl";
constexpr const char* kPresets = "presets.ttl";
// The factory presets' URIs: this and the preset's slug (params/presets.h).
constexpr const char* kPresetPrefix = "urn:tavrenix:preset:";

enum : uint32_t {
    kInput = 0,
    kLeft = 1,
    kRight = 2,
    kFirstControl = 3,
    kSync = kFirstControl + kNumParams,
    kEvents = kSync + 1,
    kCount = kEvents + 1,
};

// The atom input's symbol: what hosts know it by.
constexpr const char* kEventsSymbol = "events";

// The control port of a parameter.
constexpr uint32_t controlPort(int32_t parameter) {
    return kFirstControl + static_cast<uint32_t>(parameter);
}

}  // namespace lv2port

namespace lv2stereo {

constexpr const char* kUri = "urn:tavrenix:tavrenix-stereo";
constexpr const char* kDescription = "tavrenix-stereo.ttl";
// Its factory presets' URIs: this and the preset's slug (params/stereo_presets.h).
constexpr const char* kPresetPrefix = "urn:tavrenix:preset-stereo:";

enum : uint32_t {
    kInLeft = 0,
    kInRight = 1,
    kOutLeft = 2,
    kOutRight = 3,
    kFirstControl = 4,
    // Delay 4, Effect 5, Feedback 6, SweepTime 7, Range 8, SWEEP 9, then Spread where PAN stands.
    kSpread = kFirstControl + kPan,
    kSync = kFirstControl + kNumParams,
    kEvents = kSync + 1,
    kCount = kEvents + 1,
};

// The control port of a parameter; PAN's is Spread's.
constexpr uint32_t controlPort(int32_t parameter) {
    return kFirstControl + static_cast<uint32_t>(parameter);
}

}  // namespace lv2stereo
}  // namespace tavrenix
