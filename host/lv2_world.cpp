#include "host/lv2_world.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/presets/presets.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/time/time.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <system_error>
#include <tuple>

namespace tavrenix::fxhost {

namespace {

namespace fs = std::filesystem;

// Suggestions a user can still read on one line.
constexpr std::size_t kSuggestions = 3;
constexpr const char* kRdfsLabel = "http://www.w3.org/2000/01/rdf-schema#label";

std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::size_t commonPrefix(const std::string& a, const std::string& b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
    return out;
}

// A bundle's folder as one path whatever the way to it (links, "..", the final slash), so that
// one bundle reached from two folders is loaded once.
std::string canonicalFolder(const std::string& path) {
    std::error_code error;
    const fs::path where = fs::canonical(path, error);
    return error ? path : where.string();
}

std::string bundleFolder(const LilvPlugin* plugin) {
    std::string folder;
    if (char* path =
            lilv_file_uri_parse(textOf(lilv_plugin_get_bundle_uri(plugin)).c_str(), nullptr)) {
        folder = canonicalFolder(path);
        lilv_free(path);
    }
    return folder;
}

// LV2_PATH with each relative folder taken from the working folder, as a user who types one
// means it: lilv (0.24) makes an invalid URI of a bundle in a relative folder and then crashes on
// it. Folders lilv expands itself (~/.lv2, $HOME/.lv2) are left to it, and empty ones out.
std::string withAbsoluteFolders(const std::string& path) {
    std::string out;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const bool keep = folder[0] == '/' || folder[0] == '~' || folder[0] == '$';
        std::error_code error;
        const fs::path whole = keep ? fs::path(folder) : fs::absolute(folder, error);
        out += (out.empty() ? "" : ":") + (error ? folder : whole.lexically_normal().string());
    }
    return out;
}

// The URIs of the plug-ins a bundle's manifest names, read in a world of their own so that
// nothing of it reaches the one asking.
std::vector<std::string> pluginsNamedBy(const LilvNode* bundle) {
    LilvWorld* world = lilv_world_new();
    LilvNode* uri = lilv_new_uri(world, lilv_node_as_uri(bundle));
    lilv_world_load_bundle(world, uri);
    lilv_node_free(uri);
    std::vector<std::string> out;
    const LilvPlugins* all = lilv_world_get_all_plugins(world);
    LILV_FOREACH(plugins, i, all) {
        out.push_back(textOf(lilv_plugin_get_uri(lilv_plugins_get(all, i))));
    }
    lilv_world_free(world);
    return out;
}

// A bundle of a plug-in and its variants, whose URIs extend its own (Tavrenix's:
// urn:tavrenix:tavrenix and urn:tavrenix:tavrenix-stereo): the plug-in whose URI begins every
// other's. Null where there is none.
const LilvPlugin* mainOf(const std::vector<const LilvPlugin*>& plugins,
                         const std::vector<std::string>& uris) {
    for (std::size_t i = 0; i < uris.size(); ++i) {
        const bool beginsAll = std::all_of(uris.begin(), uris.end(), [&](const std::string& u) {
            return u.compare(0, uris[i].size(), uris[i]) == 0;
        });
        if (beginsAll) return plugins[i];
    }
    return nullptr;
}

}  // namespace

Lv2Nodes::Lv2Nodes(LilvWorld* world)
    : input(lilv_new_uri(world, LV2_CORE__InputPort)),
      output(lilv_new_uri(world, LV2_CORE__OutputPort)),
      audio(lilv_new_uri(world, LV2_CORE__AudioPort)),
      control(lilv_new_uri(world, LV2_CORE__ControlPort)),
      atom(lilv_new_uri(world, LV2_ATOM__AtomPort)),
      cv(lilv_new_uri(world, LV2_CORE__CVPort)),
      connectionOptional(lilv_new_uri(world, LV2_CORE__connectionOptional)),
      sampleRate(lilv_new_uri(world, LV2_CORE__sampleRate)),
      unit(lilv_new_uri(world, LV2_UNITS__unit)),
      unitSymbol(lilv_new_uri(world, LV2_UNITS__symbol)),
      label(lilv_new_uri(world, kRdfsLabel)),
      minimumSize(lilv_new_uri(world, LV2_RESIZE_PORT__minimumSize)),
      preset(lilv_new_uri(world, LV2_PRESETS__Preset)),
      timePosition(lilv_new_uri(world, LV2_TIME__Position)) {}

Lv2Nodes::~Lv2Nodes() {
    for (LilvNode* node : {input, output, audio, control, atom, cv, connectionOptional, sampleRate,
                           unit, unitSymbol, label, minimumSize, preset, timePosition}) {
        lilv_node_free(node);
    }
}

Lv2World::Lv2World(Load load, const std::vector<std::string>& folders) : world_(lilv_world_new()) {
    nodes_ = new Lv2Nodes(world_);
    if (load != Load::Installed) return;
    if (const char* path = std::getenv("LV2_PATH")) {
        LilvNode* absolute = lilv_new_string(world_, withAbsoluteFolders(path).c_str());
        lilv_world_set_option(world_, LILV_OPTION_LV2_PATH, absolute);
        lilv_node_free(absolute);
    }
    // lilv_world_load_all() offers no way to add to the path, so the extra folders' bundles are
    // loaded one by one after it.
    lilv_world_load_all(world_);
    for (const std::string& folder : folders) loadBundlesIn(folder);
}

void Lv2World::loadBundlesIn(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    folders_.push_back(folder);
    std::set<std::string> loadedBundles, knownPlugins;
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    LILV_FOREACH(plugins, i, all) {
        const LilvPlugin* plugin = lilv_plugins_get(all, i);
        loadedBundles.insert(bundleFolder(plugin));
        knownPlugins.insert(textOf(lilv_plugin_get_uri(plugin)));
    }

    std::vector<fs::path> bundles;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".lv2" &&
            fs::is_regular_file(entry.path() / "manifest.ttl", error)) {
            bundles.push_back(entry.path());
        }
    }
    // The same order on every machine, whatever order the directory lists its entries in.
    std::sort(bundles.begin(), bundles.end());
    for (const fs::path& bundle : bundles) {
        // A bundle on LV2_PATH as well (an install into /usr/local, say) is loaded already, and
        // one whose plug-ins all came from there (a copy in ~/.lv2) would lose to them anyway:
        // loading either would only have lilv warn, on several lines, of each plug-in twice.
        const std::string where = canonicalFolder(bundle.string());
        if (!loadedBundles.insert(where).second) continue;
        LilvNode* uri = lilv_new_file_uri(world_, nullptr, (where + "/").c_str());
        const std::vector<std::string> plugins = pluginsNamedBy(uri);
        const bool known = !plugins.empty() &&
                           std::all_of(plugins.begin(), plugins.end(), [&](const std::string& p) {
                               return knownPlugins.count(p) > 0;
                           });
        if (!known) lilv_world_load_bundle(world_, uri);
        lilv_node_free(uri);
    }
}

Lv2World::~Lv2World() {
    delete nodes_;
    lilv_world_free(world_);
}

const LilvPlugin* Lv2World::byUri(const std::string& uri, std::string& error) const {
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    LilvNode* wanted = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(all, wanted);
    lilv_node_free(wanted);
    if (plugin != nullptr) return plugin;

    std::vector<std::string> installed;
    LILV_FOREACH(plugins, i, all) {
        installed.push_back(textOf(lilv_plugin_get_uri(lilv_plugins_get(all, i))));
    }
    std::string where = "LV2_PATH or the standard folders";
    for (const std::string& folder : folders_) where += ", then " + folder;
    error = "no LV2 plug-in " + uri + " is installed (" + where + "); ";
    error += installed.empty() ? std::string("there are no LV2 plug-ins at all")
                               : "closest: " + joined(closest(uri, installed, kSuggestions));
    return nullptr;
}

const LilvPlugin* Lv2World::inBundle(const std::string& folder, std::string& error) {
    std::error_code fsError;
    const fs::path where = fs::canonical(folder, fsError);
    if (fsError || !fs::is_regular_file(where / "manifest.ttl", fsError)) {
        error = "folder " + folder + " is not an LV2 bundle (it has no manifest.ttl)";
        return nullptr;
    }
    // A bundle's URI is its folder's, with the final slash.
    LilvNode* bundle = lilv_new_file_uri(world_, nullptr, (where.string() + "/").c_str());
    lilv_world_load_bundle(world_, bundle);

    std::vector<const LilvPlugin*> found;
    const LilvPlugins* all = lilv_world_get_all_plugins(world_);
    LILV_FOREACH(plugins, i, all) {
        const LilvPlugin* p = lilv_plugins_get(all, i);
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(p), bundle)) found.push_back(p);
    }
    lilv_node_free(bundle);
    if (found.size() == 1) return found[0];
    if (found.empty()) {
        error = "LV2 bundle " + folder + " holds no plug-in";
        return nullptr;
    }
    std::vector<std::string> uris;
    for (const LilvPlugin* p : found) uris.push_back(textOf(lilv_plugin_get_uri(p)));
    if (const LilvPlugin* main = mainOf(found, uris)) return main;
    std::sort(uris.begin(), uris.end());
    error = "LV2 bundle " + folder + " holds " + std::to_string(found.size()) +
            " plug-ins; give one of their URIs: " + joined(uris);
    return nullptr;
}

std::vector<Preset> Lv2World::presetsOf(const LilvPlugin* plugin) const {
    std::vector<Preset> presets;
    LilvNodes* related = lilv_plugin_get_related(plugin, nodes_->preset);
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        // The manifest names a preset and where it is; its label is usually in that file alone.
        lilv_world_load_resource(world_, preset);
        LilvNode* label = lilv_world_get(world_, preset, nodes_->label, nullptr);
        presets.push_back({textOf(label), textOf(preset)});
        lilv_node_free(label);
    }
    lilv_nodes_free(related);
    std::sort(presets.begin(), presets.end(), [](const Preset& a, const Preset& b) {
        return std::tie(a.label, a.uri) < std::tie(b.label, b.uri);
    });
    return presets;
}

std::string textOf(const LilvNode* node) {
    if (node == nullptr) return {};
    const char* text = lilv_node_as_string(node);
    return text != nullptr ? text : std::string();
}

std::vector<std::string> closest(const std::string& wanted, std::vector<std::string> candidates,
                                 std::size_t count) {
    using Rank = std::tuple<std::size_t, std::size_t, std::string>;
    std::vector<Rank> ranked;
    for (std::string& c : candidates) {
        // More in common ranks first, hence the complement.
        const std::size_t prefix = commonPrefix(wanted, c);
        ranked.emplace_back(editDistance(wanted, c), ~prefix, std::move(c));
    }
    std::sort(ranked.begin(), ranked.end());
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ranked.size() && i < count; ++i) {
        out.push_back(std::get<2>(ranked[i]));
    }
    return out;
}

}  // namespace tavrenix::fxhost
