/*
 * Writes the host's tempo and transport changes into an atom buffer with the LV2 forge.
 * writeTransport maps the URIs it needs, lets forgeEvents write the whole sequence, and on
 * overflow starts again to leave a valid empty one.
 */
#include "host/lv2_transport.h"

#include <lv2/atom/forge.h>
#include <lv2/time/time.h>

namespace tavrenix::fxhost {

namespace {

struct Vocabulary {
    explicit Vocabulary(UridMap& u)
        : position(u.map(LV2_TIME__Position)),
          beatsPerMinute(u.map(LV2_TIME__beatsPerMinute)),
          speed(u.map(LV2_TIME__speed)) {}
    LV2_URID position, beatsPerMinute, speed;
};

// A forge's writes return 0 once the buffer is full; every one is checked, as the forge asks.
bool forgeEvents(LV2_Atom_Forge& forge, const Vocabulary& v,
                 const std::vector<TransportEvent>& events) {
    LV2_Atom_Forge_Frame sequence;
    if (lv2_atom_forge_sequence_head(&forge, &sequence, 0) == 0) return false;
    // Events are not sorted here, and LV2 expects a sequence's times never to go back, so the
    // caller must pass them by ascending frame.
    for (const TransportEvent& e : events) {
        LV2_Atom_Forge_Frame object;
        if (lv2_atom_forge_frame_time(&forge, e.frame) == 0 ||
            lv2_atom_forge_object(&forge, &object, 0, v.position) == 0) {
            return false;
        }
        // An unset value leaves its key out of the object altogether.
        if (e.beatsPerMinute && (lv2_atom_forge_key(&forge, v.beatsPerMinute) == 0 ||
                                 lv2_atom_forge_float(&forge, *e.beatsPerMinute) == 0)) {
            return false;
        }
        if (e.speed && (lv2_atom_forge_key(&forge, v.speed) == 0 ||
                        lv2_atom_forge_float(&forge, *e.speed) == 0)) {
            return false;
        }
        lv2_atom_forge_pop(&forge, &object);
    }
    lv2_atom_forge_pop(&forge, &sequence);
    return true;
}

}  // namespace

bool writeTransport(void* buffer, std::size_t bytes, UridMap& urids,
                    const std::vector<TransportEvent>& events) {
    LV2_Atom_Forge forge;
    lv2_atom_forge_init(&forge, urids.mapFeature());
    const Vocabulary vocabulary(urids);
    lv2_atom_forge_set_buffer(&forge, static_cast<uint8_t*>(buffer), bytes);
    if (forgeEvents(forge, vocabulary, events)) return true;
    // Setting the buffer again rewinds to its start and clears the forge's frame stack, which
    // after a failure still points at forgeEvents' dead locals. The empty sequence takes 16 bytes.
    lv2_atom_forge_set_buffer(&forge, static_cast<uint8_t*>(buffer), bytes);
    LV2_Atom_Forge_Frame empty;
    lv2_atom_forge_sequence_head(&forge, &empty, 0);
    lv2_atom_forge_pop(&forge, &empty);
    return false;
}

}  // namespace tavrenix::fxhost
