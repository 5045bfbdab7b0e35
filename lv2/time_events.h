// The host's tempo and transport as the LV2 edition reads them: the time:Position objects of the
// sequence on its atom input, each with the frame of the block it comes at. A host's sequence is
// read as a sequence of untrusted bytes: nothing past the size it declares is ever read, whatever
// the sizes inside it say, and what is not a time:Position (or is one cut short) is passed over.
#pragma once

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <cstring>

namespace tavrenix {

// The URIs the reading needs, as the host's map numbers them; all 0 where the host offers no
// map, and then nothing on the atom input is read.
struct TimeUrids {
    LV2_URID sequence = 0;
    LV2_URID frameTime = 0;
    LV2_URID object = 0;
    LV2_URID blank = 0;
    LV2_URID position = 0;
    LV2_URID beatsPerMinute = 0;
    LV2_URID speed = 0;
    LV2_URID floatType = 0;
    LV2_URID doubleType = 0;
    LV2_URID intType = 0;
    LV2_URID longType = 0;

    bool mapped() const { return sequence != 0; }
};

// The URIDs from the urid:map among a host's features (a null list, or one without it, gives
// none). At instantiation: mapping may lock.
TimeUrids mapTimeUrids(const LV2_Feature* const* features);

// What one time:Position says of the tempo and the transport, at a frame of the block.
struct TimeChange {
    uint32_t frame = 0;
    bool hasTempo = false;
    double beatsPerMinute = 0.0;
    bool hasSpeed = false;
    double speed = 0.0;
};

// The positions of one block's sequence, in order. Their frames never go back and never pass the
// block: an event's frame below the one before it is taken at that one's, past the block at its
// end; a sequence timed in beats (which the block cannot place) has each at the frame before.
class PositionReader {
public:
    // sequence may be null (an atom port left unconnected), and so may its type be another's.
    PositionReader(const LV2_Atom_Sequence* sequence, const TimeUrids& urids, uint32_t frames);

    // Whether the sequence may hold any event at all: not where there is none, the host offers no
    // map, or the sequence is empty, as the host leaves it in most blocks. Reads its header only.
    static bool mayHoldEvents(const LV2_Atom_Sequence* sequence, const TimeUrids& urids) {
        if (sequence == nullptr || !urids.mapped()) return false;
        LV2_Atom atom;
        std::memcpy(&atom, sequence, sizeof atom);
        return atom.size > sizeof(LV2_Atom_Sequence_Body);
    }

    // The next time:Position, if there is one.
    bool next(TimeChange& change);

private:
    bool readPosition(const uint8_t* object, uint64_t size, TimeChange& change) const;
    bool readNumber(LV2_URID type, const uint8_t* value, uint64_t size, double& number) const;

    const TimeUrids& urids_;
    const uint8_t* body_ = nullptr;  // the sequence's body: its unit, then the events
    uint64_t size_ = 0;              // the body's size, as the host declared it
    uint64_t offset_ = 0;            // the next event's, in body_
    uint32_t frames_;
    uint32_t frame_ = 0;  // the last event's frame
    bool inFrames_ = false;
};

}  // namespace tavrenix
