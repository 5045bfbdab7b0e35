// The VST side of the format-neutral face (effect.h): a VST 1.x/2.x library through the project's
// own VST host.
#pragma once

#include <memory>
#include <string>

#include "host/effect.h"

namespace fxhost {

// Loads the library at path, creates and opens one instance and tells it the rate and block
// size; null with the reason in error if the library cannot be loaded or its record is unusable.
std::unique_ptr<Effect> openVst(const std::string& path, const OpenSettings& settings,
                                std::string& error);

}  // namespace fxhost
