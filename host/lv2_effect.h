// The LV2 side of the format-neutral face (effect.h): an LV2 plug-in found and made through
// lilv, with the features common effects require (lv2_features.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/effect.h"

namespace tavrenix::fxhost {

// The plug-in of this URI, found along LV2_PATH or the standard folders, else in the bundles of
// the folders given (see Lv2World); its instances share the world it was found in.
std::unique_ptr<PluginSource> openLv2UriSource(const std::string& uri,
                                               const std::vector<std::string>& folders,
                                               std::string& error);
// The one plug-in in the bundle in folder.
std::unique_ptr<PluginSource> openLv2BundleSource(const std::string& folder, std::string& error);

}  // namespace tavrenix::fxhost
