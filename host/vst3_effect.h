// The VST 3 side of the format-neutral face (effect.h): a bundle's first audio effect class,
// its component, processor and controller driven by the project's own VST 3 host.
#pragma once

#include <memory>
#include <string>

#include "host/effect.h"

namespace tavrenix::fxhost {

// Loads the bundle's module and picks the audio effect class wanted names (its name in any case
// or its CID in hex; empty, the first); each instance the source makes is created, initialised,
// given its default buses and set up for the settings' rate and block size. Null with one line
// in error if the bundle cannot be loaded or has no effect (failure Load) or no class wanted
// names (failure Class).
std::unique_ptr<PluginSource> openVst3Source(const std::string& bundle, const std::string& wanted,
                                             std::string& error, OpenFailure& failure);

}  // namespace tavrenix::fxhost
