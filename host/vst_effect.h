// The VST side of the format-neutral face (effect.h): a VST 1.x/2.x library through the project's
// own VST host.
#pragma once

#include <memory>
#include <string>

#include "host/effect.h"

namespace tavrenix::fxhost {

// Loads the library at path; each instance the source makes is created through the library's
// entry point, opened and told the rate and block size. Null with the reason in error if the
// library cannot be loaded; make() gives null if the record it returns is unusable.
std::unique_ptr<PluginSource> openVstSource(const std::string& path, std::string& error);

}  // namespace tavrenix::fxhost
