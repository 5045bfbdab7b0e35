// The LV2 side's view of what is installed: a lilv world loaded from LV2_PATH (or the standard
// folders) and any folders a tool adds, the URIs the host asks it about, the plug-in a user's
// choice names and the presets that apply to it.
#pragma once

#include <lilv/lilv.h>

#include <string>
#include <vector>

#include "host/effect.h"

namespace tavrenix::fxhost {

// The vocabulary the host queries, made once per world.
struct Lv2Nodes {
    explicit Lv2Nodes(LilvWorld* world);
    ~Lv2Nodes();
    Lv2Nodes(const Lv2Nodes&) = delete;
    Lv2Nodes& operator=(const Lv2Nodes&) = delete;

    LilvNode* input;
    LilvNode* output;
    LilvNode* audio;
    LilvNode* control;
    LilvNode* atom;
    LilvNode* cv;
    LilvNode* connectionOptional;
    LilvNode* sampleRate;  // lv2:sampleRate: the range is a fraction of the rate
    LilvNode* unit;
    LilvNode* unitSymbol;
    LilvNode* label;
    LilvNode* minimumSize;   // resize-port: how large an atom buffer must be
    LilvNode* preset;        // pset:Preset
    LilvNode* timePosition;  // time:Position, which an atom input may support
};

class Lv2World {
public:
    // With everything installed: every bundle along LV2_PATH (a relative folder there taken
    // from the working folder), or in the standard folders when it is not set, then every bundle (a
    // *.lv2 folder) in each of folders that those did not hold already; where two bundles hold one
    // URI, the first loaded is kept. Without, empty until inBundle() loads one bundle.
    enum class Load { Installed, Nothing };
    explicit Lv2World(Load load, const std::vector<std::string>& folders = {});
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    LilvWorld* world() const { return world_; }
    const Lv2Nodes& nodes() const { return *nodes_; }

    // The installed plug-in of this URI; null with one line in error naming the closest
    // installed URIs if there is none.
    const LilvPlugin* byUri(const std::string& uri, std::string& error) const;
    // The one plug-in of the bundle in folder, which is loaded now, or of several the one whose
    // URI begins every other's (a plug-in and its variants); null with one line in error if the
    // folder holds no bundle, or a bundle with no plug-in or with several and none such. In a world
    // of its own (Load::Nothing): lilv keeps the first of two plug-ins with the same URI, so an
    // installed copy would stand in for the bundle asked for.
    const LilvPlugin* inBundle(const std::string& folder, std::string& error);

    // The presets that apply to plugin, each one's own file loaded for its label; sorted by
    // label, then URI.
    std::vector<Preset> presetsOf(const LilvPlugin* plugin) const;

private:
    void loadBundlesIn(const std::string& folder);

    LilvWorld* world_;
    Lv2Nodes* nodes_;
    std::vector<std::string> folders_;  // the extra folders, for a message to name
};

// The text of a node, empty for null.
std::string textOf(const LilvNode* node);

// Up to count of candidates, the closest to wanted first: fewest single-character edits, then
// the longest prefix in common, then alphabetical.
std::vector<std::string> closest(const std::string& wanted, std::vector<std::string> candidates,
                                 std::size_t count);

}  // namespace tavrenix::fxhost
