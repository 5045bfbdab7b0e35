// Reading the host's time:Position objects by offsets within the sizes the host declared. The LV2
// atom utilities' iterators (LV2_ATOM_SEQUENCE_FOREACH, LV2_ATOM_OBJECT_FOREACH) stop only when an
// iterator passes the end: they read an event's or a property's header before checking that it
// fits, trust each body's size, and step by a padded size that wraps around for one near 2^32.
// Here every header is checked to lie within what holds it before it is read, every size against
// what is left, in 64 bits, and the values are copied out, so that no alignment is assumed.
#include "lv2/time_events.h"

#include <lv2/time/time.h>

#include <algorithm>
#include <cstring>

namespace tavrenix {

namespace {

// An atom's body is padded to 8 bytes, as lv2_atom_pad_size does it, without its wrap-around.
constexpr uint64_t padded(uint64_t size) { return (size + 7u) & ~uint64_t{7}; }

template <typename T>
T readAt(const uint8_t* bytes) {
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

const LV2_URID_Map* uridMap(const LV2_Feature* const* features) {
    if (features == nullptr) return nullptr;
    for (const LV2_Feature* const* f = features; *f != nullptr; ++f) {
        if ((*f)->URI != nullptr && std::strcmp((*f)->URI, LV2_URID__map) == 0) {
            return static_cast<const LV2_URID_Map*>((*f)->data);
        }
    }
    return nullptr;
}

}  // namespace

TimeUrids mapTimeUrids(const LV2_Feature* const* features) {
    const LV2_URID_Map* map = uridMap(features);
    TimeUrids u;
    if (map == nullptr || map->map == nullptr) return u;
    const auto id = [map](const char* uri) { return map->map(map->handle, uri); };
    u.frameTime = id(LV2_ATOM__frameTime);
    u.object = id(LV2_ATOM__Object);
    u.blank = id(LV2_ATOM__Blank);
    u.position = id(LV2_TIME__Position);
    u.beatsPerMinute = id(LV2_TIME__beatsPerMinute);
    u.speed = id(LV2_TIME__speed);
    u.floatType = id(LV2_ATOM__Float);
    u.doubleType = id(LV2_ATOM__Double);
    u.intType = id(LV2_ATOM__Int);
    u.longType = id(LV2_ATOM__Long);
    // Last: a map that gives 0 for it leaves the reading off.
    u.sequence = id(LV2_ATOM__Sequence);
    return u;
}

PositionReader::PositionReader(const LV2_Atom_Sequence* sequence, const TimeUrids& urids,
                               uint32_t frames)
    : urids_(urids), frames_(frames) {
    if (sequence == nullptr || !urids.mapped()) return;
    const auto* header = reinterpret_cast<const uint8_t*>(sequence);
    const auto atom = readAt<LV2_Atom>(header);
    if (atom.type != urids.sequence || atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
    body_ = header + sizeof(LV2_Atom);
    size_ = atom.size;
    offset_ = sizeof(LV2_Atom_Sequence_Body);
    const auto unit = readAt<LV2_Atom_Sequence_Body>(body_).unit;
    inFrames_ = unit == 0 || unit == urids.frameTime;
}

bool PositionReader::next(TimeChange& change) {
    while (body_ != nullptr && offset_ + sizeof(LV2_Atom_Event) <= size_) {
        const uint8_t* at = body_ + offset_;
        const auto event = readAt<LV2_Atom_Event>(at);
        const uint64_t bodySize = event.body.size;
        if (bodySize > size_ - offset_ - sizeof(LV2_Atom_Event)) break;  // cut short: the end
        offset_ += sizeof(LV2_Atom_Event) + padded(bodySize);
        if (inFrames_) {
            const int64_t asked = event.time.frames;
            const int64_t held = std::clamp<int64_t>(asked, frame_, frames_);
            frame_ = static_cast<uint32_t>(held);
        }
        const bool object = event.body.type == urids_.object || event.body.type == urids_.blank;
        change = TimeChange{};
        change.frame = frame_;
        if (object && readPosition(at + sizeof(LV2_Atom_Event), bodySize, change)) return true;
    }
    body_ = nullptr;
    return false;
}

bool PositionReader::readPosition(const uint8_t* object, uint64_t size, TimeChange& change) const {
    if (size < sizeof(LV2_Atom_Object_Body)) return false;
    if (readAt<LV2_Atom_Object_Body>(object).otype != urids_.position) return false;
    for (uint64_t p = sizeof(LV2_Atom_Object_Body); p + sizeof(LV2_Atom_Property_Body) <= size;) {
        const auto property = readAt<LV2_Atom_Property_Body>(object + p);
        const uint64_t valueSize = property.value.size;
        if (valueSize > size - p - sizeof(LV2_Atom_Property_Body)) break;
        const uint8_t* value = object + p + sizeof(LV2_Atom_Property_Body);
        p += sizeof(LV2_Atom_Property_Body) + padded(valueSize);
        if (property.key == urids_.beatsPerMinute) {
            change.hasTempo =
                readNumber(property.value.type, value, valueSize, change.beatsPerMinute);
        } else if (property.key == urids_.speed) {
            change.hasSpeed = readNumber(property.value.type, value, valueSize, change.speed);
        }
    }
    return true;
}

// A number of any of the atom types a host may give it as.
bool PositionReader::readNumber(LV2_URID type, const uint8_t* value, uint64_t size,
                                double& number) const {
    if (type == urids_.floatType && size >= sizeof(float)) {
        number = readAt<float>(value);
    } else if (type == urids_.doubleType && size >= sizeof(double)) {
        number = readAt<double>(value);
    } else if (type == urids_.intType && size >= sizeof(int32_t)) {
        number = readAt<int32_t>(value);
    } else if (type == urids_.longType && size >= sizeof(int64_t)) {
        number = static_cast<double>(readAt<int64_t>(value));
    } else {
        return false;
    }
    return true;
}

}  // namespace tavrenix
