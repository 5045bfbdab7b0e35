// How the LV2 edition lays out its ports: the one audio input, the two outputs, then one control
// input per parameter, in the order of the parameter indices. The adapter and the generator of the
// bundle's metadata both read it from here, so the two can never disagree.
#pragma once

#include <cstdint>

#include "params/parameters.h"

namespace lv2port {

// The plug-in's URI: the project's own name for it, not a web address.
constexpr const char* kUri = "urn:tavrenix:tavrenix";
// The shared object's and the plug-in description's file names inside tavrenix.lv2/.
constexpr const char* kBinary = "tavrenix.so";
constexpr const char* kDescription = "tavrenix.ttl";

enum : uint32_t {
    kInput = 0,
    kLeft = 1,
    kRight = 2,
    kFirstControl = 3,
    kCount = kFirstControl + kNumParams,
};

// The control port of a parameter, and back.
constexpr uint32_t controlPort(int32_t parameter) {
    return kFirstControl + static_cast<uint32_t>(parameter);
}

// The C-identifier symbols of the control ports, by parameter index. The names shown beside them
// are the VST parameter names without their surrounding spaces.
constexpr const char* kControlSymbols[kNumParams] = {
    "delay", "effect", "feedback", "sweep_time", "range", "sweep", "pan",
};

// Values inside each band of SWEEP, for its scale points: OFF below 0.345, Triangle below 0.690,
// Sin above; the band of the default is marked at the default instead. The labels are the
// plug-in's own mode names.
constexpr float kSweepPoints[] = {0.0f, 0.5f, 0.9f};
// PAN's ends and centre.
struct PanPoint {
    const char* label;
    float value;
};
constexpr PanPoint kPanPoints[] = {{"left", 0.0f}, {"centre", 0.5f}, {"right", 1.0f}};

}  // namespace lv2port
