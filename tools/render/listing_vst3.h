// --list for a VST 3 effect: its class, buses and parameters, and the values they hold
// (listing.h).
#pragma once

#include <iosfwd>

#include "host/effect.h"

namespace tavrenix::render {

void vst3Text(std::ostream& out, const fxhost::Effect& plugin);
void vst3Json(std::ostream& out, const fxhost::Effect& plugin);

}  // namespace tavrenix::render
