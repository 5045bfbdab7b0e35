// The LV2 plug-ins of the renderer's tests, all in one bundle (lv2_bundle/*.ttl.in):
//   urn:tavrenix:test:mixer       two channels in and out, times Gain (0 to 4), straight,
//                                 swapped or each one sample late (Mode, an enumeration); Peak
//                                 reports the largest output since activation and Latency the
//                                 delay. It needs the URID map and the block-length and
//                                 sample-rate options, and an event input and a notification
//                                 output: whatever the host got wrong shows in the audio as NaN;
//   urn:tavrenix:test:teleporter  a copy of its one input that requires a feature no host has;
//   urn:tavrenix:test:cv          a copy with a CV input that cannot be left unconnected.
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace {

enum MixerPort : uint32_t {
    kInLeft,
    kInRight,
    kOutLeft,
    kOutRight,
    kGain,
    kMode,
    kPeak,
    kLatency,
    kEvents,
    kNotify,
    kMixerPorts
};
enum Mode { kStraight = 0, kSwapped = 1, kDelayed = 2 };

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct Mixer {
    void* ports[kMixerPorts] = {};
    LV2_URID sequence = 0;
    int32_t maxBlock = 0;
    float optionRate = 0.0f;
    double rate = 0.0;
    float last[2] = {};
    float peak = 0.0f;

    float* audio(uint32_t port) const { return static_cast<float*>(ports[port]); }
    float control(uint32_t port) const { return *static_cast<const float*>(ports[port]); }

    // The host's part: every port connected, an empty event sequence in, room for one out,
    // blocks within the bound it gave and the rate it gave both ways.
    bool hostDidItsPart(uint32_t frames) const {
        for (void* p : ports) {
            if (p == nullptr) return false;
        }
        const auto* events = static_cast<const LV2_Atom_Sequence*>(ports[kEvents]);
        const auto* notify = static_cast<const LV2_Atom*>(ports[kNotify]);
        return events->atom.type == sequence &&
               events->atom.size == sizeof(LV2_Atom_Sequence_Body) &&
               notify->size >= sizeof(LV2_Atom_Sequence_Body) &&
               frames <= static_cast<uint32_t>(maxBlock) && static_cast<double>(optionRate) == rate;
    }

    void run(uint32_t frames) {
        const bool fine = hostDidItsPart(frames);
        if (ports[kNotify] != nullptr) {
            // What a plug-in with nothing to say leaves in its notification port.
            auto* notify = static_cast<LV2_Atom_Sequence*>(ports[kNotify]);
            notify->atom.type = sequence;
            notify->atom.size = sizeof(LV2_Atom_Sequence_Body);
            notify->body.unit = 0;
            notify->body.pad = 0;
        }
        if (ports[kOutLeft] == nullptr || ports[kOutRight] == nullptr) return;
        const float gain = ports[kGain] != nullptr ? control(kGain) : kNaN;
        const int mode = ports[kMode] != nullptr ? static_cast<int>(control(kMode)) : kStraight;
        for (uint32_t i = 0; i < frames; ++i) {
            float in[2] = {ports[kInLeft] != nullptr ? audio(kInLeft)[i] : kNaN,
                           ports[kInRight] != nullptr ? audio(kInRight)[i] : kNaN};
            float out[2];
            for (int c = 0; c < 2; ++c) {
                const float scaled = in[mode == kSwapped ? 1 - c : c] * gain;
                if (mode == kDelayed) {
                    out[c] = last[c];
                    last[c] = scaled;
                } else {
                    out[c] = scaled;
                }
                if (!fine) out[c] = kNaN;
                if (std::fabs(out[c]) > peak) peak = std::fabs(out[c]);
            }
            audio(kOutLeft)[i] = out[0];
            audio(kOutRight)[i] = out[1];
        }
        if (ports[kPeak] != nullptr) *static_cast<float*>(ports[kPeak]) = peak;
        if (ports[kLatency] != nullptr) {
            *static_cast<float*>(ports[kLatency]) = mode == kDelayed ? 1.0f : 0.0f;
        }
    }
};

const void* feature(const LV2_Feature* const* features, const char* uri) {
    for (; features != nullptr && *features != nullptr; ++features) {
        if (std::strcmp((*features)->URI, uri) == 0) return (*features)->data;
    }
    return nullptr;
}

LV2_Handle instantiateMixer(const LV2_Descriptor*, double rate, const char*,
                            const LV2_Feature* const* features) {
    const auto* map = static_cast<const LV2_URID_Map*>(feature(features, LV2_URID__map));
    const auto* options =
        static_cast<const LV2_Options_Option*>(feature(features, LV2_OPTIONS__options));
    if (map == nullptr || options == nullptr) return nullptr;
    auto* m = new (std::nothrow) Mixer;
    if (m == nullptr) return nullptr;
    m->rate = rate;
    m->sequence = map->map(map->handle, LV2_ATOM__Sequence);
    const LV2_URID intType = map->map(map->handle, LV2_ATOM__Int);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    const LV2_URID maxBlock = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID sampleRate = map->map(map->handle, LV2_PARAMETERS__sampleRate);
    for (const LV2_Options_Option* o = options; o->key != 0; ++o) {
        if (o->key == maxBlock && o->type == intType)
            m->maxBlock = *static_cast<const int32_t*>(o->value);
        if (o->key == sampleRate && o->type == floatType) {
            m->optionRate = *static_cast<const float*>(o->value);
        }
    }
    if (m->maxBlock <= 0) {
        delete m;
        return nullptr;
    }
    return m;
}

void connectMixer(LV2_Handle h, uint32_t port, void* data) {
    if (port < kMixerPorts) static_cast<Mixer*>(h)->ports[port] = data;
}

void activateMixer(LV2_Handle h) {
    auto* m = static_cast<Mixer*>(h);
    m->last[0] = m->last[1] = 0.0f;
    m->peak = 0.0f;
}

void runMixer(LV2_Handle h, uint32_t frames) { static_cast<Mixer*>(h)->run(frames); }
void cleanupMixer(LV2_Handle h) { delete static_cast<Mixer*>(h); }

// The copies: port 0 in, port 1 out (and the CV plug-in's port 2, ignored).
struct Copy {
    const float* in = nullptr;
    float* out = nullptr;
};

LV2_Handle instantiateCopy(const LV2_Descriptor*, double, const char*, const LV2_Feature* const*) {
    return new (std::nothrow) Copy;
}
void connectCopy(LV2_Handle h, uint32_t port, void* data) {
    auto* c = static_cast<Copy*>(h);
    if (port == 0) c->in = static_cast<const float*>(data);
    if (port == 1) c->out = static_cast<float*>(data);
}
void runCopy(LV2_Handle h, uint32_t frames) {
    const auto* c = static_cast<Copy*>(h);
    if (c->in != nullptr && c->out != nullptr) std::memcpy(c->out, c->in, frames * sizeof(float));
}
void cleanupCopy(LV2_Handle h) { delete static_cast<Copy*>(h); }

void nothing(LV2_Handle) {}
const void* noExtensions(const char*) { return nullptr; }

const LV2_Descriptor kDescriptors[] = {
    {"urn:tavrenix:test:mixer", instantiateMixer, connectMixer, activateMixer, runMixer, nothing,
     cleanupMixer, noExtensions},
    {"urn:tavrenix:test:teleporter", instantiateCopy, connectCopy, nothing, runCopy, nothing,
     cleanupCopy, noExtensions},
    {"urn:tavrenix:test:cv", instantiateCopy, connectCopy, nothing, runCopy, nothing, cleanupCopy,
     noExtensions},
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const LV2_Descriptor* lv2_descriptor(
    uint32_t index) {
    return index < sizeof kDescriptors / sizeof kDescriptors[0] ? &kDescriptors[index] : nullptr;
}
