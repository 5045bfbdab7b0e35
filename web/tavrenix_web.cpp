// The browser edition: the C interface of web/tavrenix_web.h over one SweepDelayCore. It takes the
// controls as the LV2 edition does (lv2/adapter.h): a value in its unit becomes the normalised
// value it stands for, and each one that differs from the one sent last goes to the effect before
// the block, in index order, at once in the first block since the line was emptied and ramped
// after. So a render here plays the LV2 edition's bits.
#include "web/tavrenix_web.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/dispatch.h"
#include "dsp/floating_point.h"
#include "params/parameters.h"

using namespace tavrenix;

struct TavrenixWeb {
    explicit TavrenixWeb(double sampleRate) : effect(sampleRate) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            asked[i] = kParameters[i].programValue;
            sent[i] = bitsOf(kParameters[i].programValue);
        }
    }

    // Each control whose value differs from the one sent last, in index order.
    void takeControls() {
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (bitsOf(asked[i]) == sent[i]) continue;
            sent[i] = bitsOf(asked[i]);
            if (started && ramped[i]) {
                effect.rampParameter(i, asked[i]);
            } else {
                effect.setParameter(i, asked[i]);
            }
        }
    }

    SweepDelayCore effect;
    float input[TAVRENIX_WEB_BLOCK] = {};
    float left[TAVRENIX_WEB_BLOCK] = {};
    float right[TAVRENIX_WEB_BLOCK] = {};
    float asked[kNumParams] = {};    // the normalised value each control asks for
    uint32_t sent[kNumParams] = {};  // the normalised value last given to the effect
    bool ramped[kNumParams] = {};    // whether the change asked for glides there
    bool started = false;            // a block has run since the line was emptied
};

extern "C" {

TavrenixWeb* tavrenix_create(double sampleRate) {
    if (!SweepDelayCore::playsAt(sampleRate)) return nullptr;
    const DesignedFloatingPoint modes;
    auto* instance = new (std::nothrow) TavrenixWeb(sampleRate);
    if (instance != nullptr && !instance->effect.isComplete()) {
        delete instance;
        return nullptr;
    }
    // As the LV2 edition is switched on before its first block.
    if (instance != nullptr) instance->effect.suspend();
    return instance;
}

void tavrenix_free(TavrenixWeb* instance) { delete instance; }

int32_t tavrenix_control_count(void) { return kNumParams; }

int32_t tavrenix_set_control(TavrenixWeb* instance, int32_t index, float value, int32_t ramp) {
    if (instance == nullptr || rowFor(index) == nullptr) return 0;
    const DesignedFloatingPoint modes;
    const float normalised = normalisedFromUnits(index, value);
    if (std::isnan(normalised)) return 0;
    instance->asked[index] = normalised;
    instance->ramped[index] = ramp != 0;
    return 1;
}

int32_t tavrenix_block_frames(void) { return TAVRENIX_WEB_BLOCK; }

float* tavrenix_input(TavrenixWeb* instance) {
    return instance == nullptr ? nullptr : instance->input;
}
float* tavrenix_left(TavrenixWeb* instance) {
    return instance == nullptr ? nullptr : instance->left;
}
float* tavrenix_right(TavrenixWeb* instance) {
    return instance == nullptr ? nullptr : instance->right;
}

void tavrenix_run(TavrenixWeb* instance, int32_t frames) {
    if (instance == nullptr || frames <= 0) return;
    const DesignedFloatingPoint modes;
    instance->takeControls();
    instance->started = true;
    const int32_t n = frames < TAVRENIX_WEB_BLOCK ? frames : TAVRENIX_WEB_BLOCK;
    instance->effect.writePannedMix(instance->input, instance->left, instance->right, n);
}

void tavrenix_reset(TavrenixWeb* instance) {
    if (instance == nullptr) return;
    const DesignedFloatingPoint modes;
    instance->effect.suspend();
    instance->started = false;
}

float tavrenix_delay_ms(const TavrenixWeb* instance) {
    if (instance == nullptr) return 0.0f;
    const double position = instance->effect.view().sweepPos.get();
    return static_cast<float>(position * parameter_table::kDisplayPerPosition);
}

const char* tavrenix_lanes(void) { return dispatch::nameOf(dispatch::chosen()); }

}  // extern "C"
