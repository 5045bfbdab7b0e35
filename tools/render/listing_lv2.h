// --list for an LV2 plug-in: its metadata and the values its controls hold (listing.h).
#pragma once

#include <iosfwd>

#include "host/effect.h"

namespace tavrenix::render {

void lv2Text(std::ostream& out, const fxhost::Effect& plugin);
void lv2Json(std::ostream& out, const fxhost::Effect& plugin);

}  // namespace tavrenix::render
