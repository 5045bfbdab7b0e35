// --list: what a host learns from a plug-in before it draws the panel, as a table for people or
// as JSON for scripts.
#pragma once

#include <iosfwd>
#include <string>

#include "host/vst_host.h"

namespace tavrenix_render {

// The record's facts, every parameter (index, name, raw value, display, label) and every program
// name. Texts are given as the plug-in gives them, spaces and all. Reading the program names
// selects each program in turn; the current one is selected again afterwards.
void listText(std::ostream& out, const vsthost::PluginInstance& plugin, const std::string& path);
void listJson(std::ostream& out, const vsthost::PluginInstance& plugin, const std::string& path);

}  // namespace tavrenix_render
