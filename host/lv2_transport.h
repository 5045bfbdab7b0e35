// The host's tempo and transport as an LV2 plug-in reads them: time:Position objects in the event
// sequence of an atom input that supports them, each at its frame of the block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "host/lv2_features.h"

namespace tavrenix::fxhost {

// What one time:Position says: the tempo, the transport's speed (0 stopped, 1 rolling), and the
// frame of the block it applies from.
struct TransportEvent {
    uint32_t frame = 0;
    std::optional<float> beatsPerMinute;
    std::optional<float> speed;
};

// Writes into buffer (bytes long, 8-byte aligned) a sequence timed in frames holding one
// time:Position for each event, in the order given. False, with the buffer an empty sequence, if
// they do not fit.
bool writeTransport(void* buffer, std::size_t bytes, UridMap& urids,
                    const std::vector<TransportEvent>& events);

}  // namespace tavrenix::fxhost
