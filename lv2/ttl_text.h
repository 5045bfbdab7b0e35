// The pieces of Turtle both plug-ins' metadata are made of (lv2/make_ttl.cpp, lv2/ttl_stereo.cpp):
// numbers that read back to the same float, audio ports in their groups, the parameters' controls,
// the Sync control and the atom input, each at the index its plug-in's layout gives it.
#pragma once

#include <cstdint>
#include <string>

#include "params/presets.h"

namespace tavrenix {
namespace ttl {

// The prefixes every file of the bundle starts with.
extern const char* const kPrefixes;

// A label without the spaces around it.
std::string trimmed(const char* text);

// A float as Turtle reads it back to the same value: nine significant digits always do.
std::string number(float value);

// An audio port in a port group of the plug-in's URI (group a fragment such as "#in"), with its
// designation in the group (pg:left, pg:right, pg:center).
std::string audioPort(const char* uri, uint32_t index, const char* direction, const char* symbol,
                      const char* name, const char* group, const char* designation);

// An enumeration's point.
std::string scalePoint(const std::string& label, float value);

// A parameter's control in its unit, as its row describes it, at a port index.
std::string controlPort(int32_t parameter, uint32_t index);

// An integer enumeration of labels, by value from 0.
std::string enumerationPort(uint32_t index, const char* symbol, const char* name,
                            int32_t defaultValue, const char* const* labels, int32_t count);

// The Sync control: an enumeration of its marks, Off by default.
std::string syncPort(uint32_t index);

// The atom input for the host's tempo and transport.
std::string eventsPort(uint32_t index);

// The plug-in's DOAP facts, its name, version, optional features and main groups, up to the
// ports.
std::string pluginHeader(const char* uri, const char* name, const char* comment);

// A preset of the plug-in: its label, then the value of each port symbol given.
std::string presetHead(const std::string& presetUri, const char* pluginUri, const char* label);
std::string presetValue(bool first, const char* symbol, float value);

}  // namespace ttl
}  // namespace tavrenix
