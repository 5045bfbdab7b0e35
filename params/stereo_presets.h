// The stereo instance's factory presets: every mono factory preset played opposite (Spread
// 180°), then the stereo effect's own, which set Spread otherwise. Values in the units of the
// parameter table's rows, as the mono presets have them; PAN is held at its centre in stereo.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "params/parameters.h"
#include "params/presets.h"
#include "params/spread.h"

namespace tavrenix {

struct StereoPreset {
    const char* slug = nullptr;   // the last part of its URI
    const char* label = nullptr;  // what hosts list
    PresetValues values{};        // by parameter index, each in its row's unit
    int32_t spread = kDefaultSpread;
};

// clang-format off
constexpr StereoPreset kOwnStereoPresets[] = {
    //                                     delay ms, effect %, feedback %, sweep ms, range ms,
    //                                     sweep, pan %; spread
    // A slow Sin over a wide range, a quarter apart: the comb circles between the speakers.
    {"wide-slow-sin", "Wide Slow Sin",     {0.2f, 70.0f, 40.0f, 14000.0f, 1.2f, 2.0f, 0.0f},
     kSpreadQuarter},
    // A Triangle a quarter apart, fed back hard: two jets that chase each other across the field.
    {"chasing-jets", "Chasing Jets",       {0.1f, 90.0f, 70.0f, 8000.0f, 1.4f, 1.0f, 0.0f},
     kSpreadQuarter},
    // Both sides together, short and light: each channel flanged alike, the image left as it is.
    {"together-shimmer", "Together Shimmer",   {0.3f, 45.0f, 15.0f, 2500.0f, 0.4f, 2.0f, 0.0f},
     kSpreadTogether},
};
// clang-format on

constexpr std::size_t kNumStereoPresets = std::size(kFactoryPresets) + std::size(kOwnStereoPresets);

// The mono presets first, in their order and with their slugs and values, at the default
// Spread; then the stereo effect's own.
constexpr std::array<StereoPreset, kNumStereoPresets> stereoPresets() {
    std::array<StereoPreset, kNumStereoPresets> presets{};
    std::size_t i = 0;
    for (const FactoryPreset& mono : kFactoryPresets) {
        presets[i++] = StereoPreset{mono.slug, mono.label, mono.values, kDefaultSpread};
    }
    for (const StereoPreset& own : kOwnStereoPresets) presets[i++] = own;
    return presets;
}

constexpr std::array<StereoPreset, kNumStereoPresets> kStereoPresets = stereoPresets();

}  // namespace tavrenix
