// What the LV2 fuzzer hands the edition's atom input: a URID map as a host offers it, and event
// sequences it builds itself, time:Position objects among them, some garbled inside the size the
// sequence declares. Everything past that size is poisoned under AddressSanitizer, so a read of
// it is reported where it happens, and the plug-in must not write any of the buffer.
#pragma once

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/guarded_audio.h"
#include "fuzz/host_input.h"

namespace tavrenix::fuzzing {

// URIs to numbers, the same for the whole run; the plug-in maps at instantiation only.
class UridMap {
public:
    UridMap() {
        map_.handle = this;
        map_.map = [](LV2_URID_Map_Handle self, const char* uri) {
            return static_cast<UridMap*>(self)->map(uri);
        };
        feature_ = {LV2_URID__map, &map_};
    }
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri) {
        for (std::size_t i = 0; i < uris_.size(); ++i) {
            if (uris_[i] == uri) return static_cast<LV2_URID>(i + 1);
        }
        uris_.emplace_back(uri);
        return static_cast<LV2_URID>(uris_.size());
    }
    LV2_URID_Map* feature() { return &map_; }
    const LV2_Feature* asFeature() const { return &feature_; }

private:
    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_Feature feature_;
};

// A sequence buffer of a fixed capacity: the sequence written from the input's bytes, its bytes
// then garbled as the input says, never past the size it declares.
class GuardedSequence {
public:
    static constexpr uint32_t kCapacity = 1024;  // bytes, a multiple of 8

    GuardedSequence() : storage_(new uint64_t[kCapacity / 8]) {}

    void* data() { return storage_.get(); }

    // A sequence of up to eight events in frames around the block's, most of them positions
    // with a tempo and a speed of any value, some other atoms; then up to eight bytes anywhere
    // within the declared size set to any value (the sizes and types among them).
    void build(Reader& in, UridMap& urids, uint32_t frames) {
        auto* bytes = reinterpret_cast<uint8_t*>(storage_.get());
        std::memset(bytes, 0, kCapacity);
        LV2_Atom_Forge forge;
        lv2_atom_forge_init(&forge, urids.feature());
        lv2_atom_forge_set_buffer(&forge, bytes, kCapacity);
        const LV2_URID position = urids.map(LV2_TIME__Position);
        const LV2_URID bpm = urids.map(LV2_TIME__beatsPerMinute);
        const LV2_URID speed = urids.map(LV2_TIME__speed);
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head(&forge, &sequence, 0);
        const uint8_t events = in.byte() % 9;
        for (uint8_t e = 0; e < events; ++e) {
            const uint8_t kind = in.byte();
            const int64_t frame = kind & 0x80 ? in.raw<int64_t>() : in.byte() * (frames / 255 + 1);
            if (lv2_atom_forge_frame_time(&forge, frame) == 0) break;
            if ((kind & 3) == 3) {
                lv2_atom_forge_int(&forge, static_cast<int32_t>(in.raw<uint32_t>()));
                continue;
            }
            LV2_Atom_Forge_Frame object;
            if (lv2_atom_forge_object(&forge, &object, 0, position) == 0) break;
            if ((kind & 4) != 0) {
                lv2_atom_forge_key(&forge, bpm);
                lv2_atom_forge_float(&forge, (kind & 8) ? in.raw<float>() : 20.0f + in.byte());
            }
            if ((kind & 16) != 0) {
                lv2_atom_forge_key(&forge, speed);
                lv2_atom_forge_float(&forge, (kind & 32) ? in.raw<float>() : in.byte() % 2);
            }
            lv2_atom_forge_pop(&forge, &object);
        }
        lv2_atom_forge_pop(&forge, &sequence);
        auto* atom = reinterpret_cast<LV2_Atom*>(bytes);
        declared_ = sizeof(LV2_Atom) + atom->size;
        const uint8_t garbles = in.byte() % 9;
        for (uint8_t g = 0; g < garbles; ++g) {
            // The header's own size stays within the buffer: a host declares what it holds.
            const uint32_t at =
                sizeof(LV2_Atom) + in.raw<uint16_t>() % (declared_ - sizeof(LV2_Atom));
            bytes[at] = in.byte();
        }
        std::memcpy(copy_, bytes, declared_);
    }

    void arm() {
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<uint8_t*>(storage_.get()) + declared_,
                                  kCapacity - declared_);
    }
    void disarm() { ASAN_UNPOISON_MEMORY_REGION(storage_.get(), kCapacity); }

    // Whether the run left the sequence as the host wrote it.
    bool intact() const { return std::memcmp(copy_, storage_.get(), declared_) == 0; }

private:
    std::unique_ptr<uint64_t[]> storage_;
    uint8_t copy_[kCapacity] = {};
    uint32_t declared_ = sizeof(LV2_Atom);
};

}  // namespace tavrenix::fuzzing
