#include "host/lv2_world.h"

#include <lv2/atom/atom.h>
#include <lv2/core/lv2.h>
#include <lv2/resize-port/resize-port.h>
#include <lv2/units/units.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <tuple>

namespace fxhost {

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
      minimumSize(lilv_new_uri(world, LV2_RESIZE_PORT__minimumSize)) {}

Lv2Nodes::~Lv2Nodes() {
    for (LilvNode* node : {input, output, audio, control, atom, cv, connectionOptional, sampleRate,
                           unit, unitSymbol, label, minimumSize}) {
        lilv_node_free(node);
    }
}

Lv2World::Lv2World(Load load) : world_(lilv_world_new()) {
    if (load == Load::Installed) lilv_world_load_all(world_);
    nodes_ = new Lv2Nodes(world_);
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
    error = "no LV2 plug-in " + uri + " is installed (LV2_PATH or the standard folders); ";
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
    std::sort(uris.begin(), uris.end());
    error = "LV2 bundle " + folder + " holds " + std::to_string(found.size()) +
            " plug-ins; give one of their URIs: " + joined(uris);
    return nullptr;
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

}  // namespace fxhost
