// --list: what a host learns from a plug-in before it draws the panel, as a table for people or
// as JSON for scripts.
#pragma once

#include <iosfwd>
#include <string>

#include "host/effect.h"

namespace tavrenix::render {

// VST: the record's facts, every parameter (index, name, raw value, display, label) and every
// program name. Texts are given as the plug-in gives them, spaces and all. Reading the program
// names selects each program in turn; the current one is selected again afterwards.
// LV2: the URI, name, class and features, every audio port and every control with its range,
// default, unit and scale points, and the value it holds now, and the presets (label and URI).
// VST 3: the class's name, vendor, version and categories, the buses, and every parameter (ID,
// title, units, range and default in its units, steps and their labels, flags).
void listText(std::ostream& out, const fxhost::Effect& plugin, const std::string& path);
void listJson(std::ostream& out, const fxhost::Effect& plugin, const std::string& path);

}  // namespace tavrenix::render
