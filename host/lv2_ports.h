// What the LV2 side reads from a plug-in's metadata before it makes an instance: its name, class
// and features, and what the host connects to each port.
#pragma once

#include <lilv/lilv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/lv2_world.h"

namespace tavrenix::fxhost {

enum class PortRole { AudioIn, AudioOut, ControlIn, ControlOut, AtomIn, AtomOut, Unconnected };

// One port and what it gets: slot is its index among the ports of its role, atomBytes the size
// of an atom port's buffer, position whether an atom input takes the host's time:Position.
struct PortPlan {
    uint32_t port = 0;
    PortRole role = PortRole::Unconnected;
    std::size_t slot = 0;
    std::size_t atomBytes = 0;
    bool position = false;
};

struct Lv2Layout {
    Description description;
    std::vector<PortPlan> ports;  // by port index
    std::vector<float> initial;   // each control input's starting value, by control index
};

// Reads the plug-in's description for an instance at sampleRate. False, with one line in
// error, if it requires a feature this host lacks or has a port it cannot connect.
bool describeLv2(const Lv2World& world, const LilvPlugin* plugin, double sampleRate,
                 Lv2Layout& layout, std::string& error);

}  // namespace tavrenix::fxhost
