#include "host/lv2_features.h"

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/parameters/parameters.h>

#include <iterator>

namespace tavrenix::fxhost {

namespace {

// The renderer's blocks are all of the block size but the last, which may be as short as one
// frame: bounded, but neither fixed nor a power of two.
constexpr int32_t kShortestBlock = 1;

// Features that carry no data: the host keeps them by how it runs the plug-in. It never hands
// an input and an output in the same buffer (inPlaceBroken), and hardRTCapable and isLive say
// something of the plug-in or of the session that a file render has no quarrel with.
constexpr const char* kPromises[] = {
    LV2_BUF_SIZE__boundedBlockLength,
    LV2_CORE__inPlaceBroken,
    LV2_CORE__hardRTCapable,
    LV2_CORE__isLive,
};

// The features with data, by URI, as list() hands them over.
constexpr const char* kWithData[] = {LV2_URID__map, LV2_URID__unmap, LV2_OPTIONS__options};

}  // namespace

UridMap::UridMap() {
    map_.handle = this;
    map_.map = [](LV2_URID_Map_Handle self, const char* uri) {
        return static_cast<UridMap*>(self)->map(uri);
    };
    unmap_.handle = this;
    unmap_.unmap = [](LV2_URID_Unmap_Handle self, LV2_URID urid) {
        return static_cast<UridMap*>(self)->unmap(urid);
    };
}

LV2_URID UridMap::map(const char* uri) {
    if (uri == nullptr) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = numbers_.find(uri);
    if (found != numbers_.end()) return found->second;
    uris_.emplace_back(uri);
    const auto number = static_cast<LV2_URID>(uris_.size());
    numbers_.emplace(uri, number);
    return number;
}

const char* UridMap::unmap(LV2_URID urid) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (urid == 0 || urid > uris_.size()) return nullptr;
    return uris_[urid - 1].c_str();
}

Lv2Features::Lv2Features(double sampleRate, int32_t maxBlock)
    : minBlock_(kShortestBlock), maxBlock_(maxBlock), sampleRate_(static_cast<float>(sampleRate)) {
    const LV2_URID intType = urids_.map(LV2_ATOM__Int);
    const LV2_URID floatType = urids_.map(LV2_ATOM__Float);
    const auto option = [this](const char* key, LV2_URID type, const void* value, uint32_t size) {
        options_.push_back({LV2_OPTIONS_INSTANCE, 0, urids_.map(key), size, type, value});
    };
    option(LV2_BUF_SIZE__minBlockLength, intType, &minBlock_, sizeof minBlock_);
    option(LV2_BUF_SIZE__maxBlockLength, intType, &maxBlock_, sizeof maxBlock_);
    option(LV2_BUF_SIZE__nominalBlockLength, intType, &maxBlock_, sizeof maxBlock_);
    option(LV2_PARAMETERS__sampleRate, floatType, &sampleRate_, sizeof sampleRate_);
    options_.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});

    features_.push_back({LV2_URID__map, urids_.mapFeature()});
    features_.push_back({LV2_URID__unmap, urids_.unmapFeature()});
    features_.push_back({LV2_OPTIONS__options, options_.data()});
    for (const char* uri : kPromises) features_.push_back({uri, nullptr});
    for (const LV2_Feature& f : features_) pointers_.push_back(&f);
    pointers_.push_back(nullptr);
}

bool Lv2Features::supported(const std::string& uri) {
    for (const char* known : kWithData) {
        if (uri == known) return true;
    }
    for (const char* known : kPromises) {
        if (uri == known) return true;
    }
    return false;
}

}  // namespace tavrenix::fxhost
