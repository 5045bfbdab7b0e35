// The LV2 side of the format-neutral face (effect.h): an LV2 plug-in found and made through
// lilv, with the features common effects require (lv2_features.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/effect.h"

namespace fxhost {

// The plug-in of this URI, found along LV2_PATH or the standard folders, else in the bundles of
// the folders given (see Lv2World).
std::unique_ptr<Effect> openLv2Uri(const std::string& uri, const OpenSettings& settings,
                                   const std::vector<std::string>& folders, std::string& error);
// The one plug-in in the bundle in folder.
std::unique_ptr<Effect> openLv2Bundle(const std::string& folder, const OpenSettings& settings,
                                      std::string& error);

}  // namespace fxhost
