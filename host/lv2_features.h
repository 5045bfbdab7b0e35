// What the LV2 side offers a plug-in when it makes an instance: URID map and unmap, the options
// (block lengths and sample rate) and the promises about blocks that need no data of their own.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrenix::fxhost {

// URIs to numbers and back, the same number for the same URI for as long as this lives. A
// plug-in may map from any thread, so both directions lock.
class UridMap {
public:
    UridMap();
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID map(const char* uri);
    const char* unmap(LV2_URID urid);

    LV2_URID_Map* mapFeature() { return &map_; }
    LV2_URID_Unmap* unmapFeature() { return &unmap_; }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, LV2_URID> numbers_;
    std::vector<std::string> uris_;  // by number - 1; strings never move once stored
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
};

// The features for one instance, terminated as instantiate() wants them. Holds the values the
// options point at, so it must outlive the instance.
class Lv2Features {
public:
    Lv2Features(double sampleRate, int32_t maxBlock);
    Lv2Features(const Lv2Features&) = delete;
    Lv2Features& operator=(const Lv2Features&) = delete;

    const LV2_Feature* const* list() const { return pointers_.data(); }
    UridMap& urids() { return urids_; }

    // Whether a plug-in requiring this feature can be served.
    static bool supported(const std::string& uri);

private:
    UridMap urids_;
    int32_t minBlock_;
    int32_t maxBlock_;
    float sampleRate_;
    std::vector<LV2_Options_Option> options_;
    std::vector<LV2_Feature> features_;
    std::vector<const LV2_Feature*> pointers_;
};

}  // namespace tavrenix::fxhost
