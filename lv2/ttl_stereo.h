// The stereo plug-in's metadata (lv2/make_ttl.cpp writes it into the bundle).
#pragma once

#include <string>
#include <vector>

namespace tavrenix {

// tavrenix-stereo.ttl: the plug-in and its ports.
std::string stereoDescription();
// Its factory presets, for presets.ttl, and their URIs, for the manifest.
std::string stereoPresetsText();
std::vector<std::string> stereoPresetUris();

}  // namespace tavrenix
