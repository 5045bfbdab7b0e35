// The LV2 edition's factory presets, beside the parameters: each sets every control, in the unit of
// the parameter's row (params/parameters.h). The VST edition keeps its bank of sixteen programs
// as it always had it.
#pragma once

#include <array>

#include "params/parameters.h"

namespace tavrenix {

using PresetValues = std::array<float, kNumParams>;

struct FactoryPreset {
    const char* slug;     // the last part of its URI
    const char* label;    // what hosts list
    PresetValues values;  // by parameter index, each in its row's unit
};

// Every control at its default, in its unit: program 0's values, which a new instance plays.
constexpr PresetValues unitDefaults() {
    PresetValues values{};
    for (int32_t i = 0; i < kNumParams; ++i) {
        values[static_cast<std::size_t>(i)] = kParameters[i].units.defaultValue;
    }
    return values;
}

// clang-format off
constexpr FactoryPreset kFactoryPresets[] = {
    //                                          delay ms, effect %, feedback %, sweep ms, range ms,
    //                                          sweep, pan %
    // Program 0: the sound a new instance makes.
    {"classic", "Classic Flange",               unitDefaults()},
    // The whole range, slowly, fully wet and fed back hard: the roar of a passing jet.
    {"slow-jet", "Slow Jet",                    {0.1f, 100.0f, 75.0f, 16000.0f, 1.4f, 2.0f, 0.0f}},
    // A short sweep, quickly, little feedback: a shimmer over the top of the sound.
    {"fast-shimmer", "Fast Shimmer",            {0.25f, 50.0f, 20.0f, 400.0f, 0.35f, 2.0f, 0.0f}},
    // A triangle from the shortest delay over the widest range, near-unity feedback: the comb's
    // peaks ring as they sweep.
    {"deep-resonant-sweep", "Deep Resonant Sweep", {0.05f, 70.0f, 90.0f, 9000.0f, 1.5f, 1.0f,
                                                    0.0f}},
    // The longest delay, barely moving, a third wet and no feedback: a second voice close behind.
    {"subtle-doubling", "Subtle Doubling",      {1.5f, 30.0f, 0.0f, 18000.0f, 0.15f, 2.0f, 0.0f}},
    // No sweep: a fixed comb whose feedback gives the sound a metallic ring.
    {"metallic-comb", "Metallic Comb",          {0.4f, 100.0f, 85.0f, 4000.0f, 0.0f, 0.0f, 0.0f}},
    // The slowest sweep over a middle range, moderate feedback: a gentle, wandering colour.
    {"gentle-drift", "Gentle Drift",            {0.6f, 60.0f, 35.0f, 20000.0f, 0.9f, 2.0f, 0.0f}},
};
// clang-format on

}  // namespace tavrenix
