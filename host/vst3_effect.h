// The VST 3 side of the format-neutral face (effect.h): a bundle's first audio effect class,
// its component, processor and controller driven by the project's own VST 3 host.
#pragma once

#include <memory>
#include <string>

#include "host/effect.h"

namespace tavrenix::fxhost {

// Loads the bundle's module and picks its first audio effect class; each instance the source
// makes is created, initialised, given its default buses and set up for the settings' rate and
// block size. Null with one line in error if the bundle cannot be loaded or has no effect.
std::unique_ptr<PluginSource> openVst3Source(const std::string& bundle, std::string& error);

}  // namespace tavrenix::fxhost
