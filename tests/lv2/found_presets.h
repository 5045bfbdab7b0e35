// A plug-in's presets as a host finds them through lilv: each one the bundle relates to the
// plug-in, read from its own data, by label and by the values it gives each port symbol.
#pragma once

#include <lilv/lilv.h>

#include <map>
#include <string>
#include <vector>

#include "lv2/lilv_host.h"

namespace lv2test {

struct FoundPreset {
    std::string label;
    std::map<std::string, float> values;  // by port symbol
};

inline std::vector<FoundPreset> presetsOf(const LilvPlugin* plugin) {
    World& world = World::get();
    LilvWorld* w = world.world();
    LilvNode* presetClass = world.uri("http://lv2plug.in/ns/ext/presets#Preset");
    LilvNode* label = world.uri("http://www.w3.org/2000/01/rdf-schema#label");
    LilvNode* port = world.uri("http://lv2plug.in/ns/lv2core#port");
    LilvNode* symbol = world.uri("http://lv2plug.in/ns/lv2core#symbol");
    LilvNode* value = world.uri("http://lv2plug.in/ns/ext/presets#value");
    std::vector<FoundPreset> found;
    LilvNodes* related = lilv_plugin_get_related(plugin, presetClass);
    LILV_FOREACH(nodes, i, related) {
        const LilvNode* preset = lilv_nodes_get(related, i);
        lilv_world_load_resource(w, preset);
        FoundPreset p;
        if (LilvNode* l = lilv_world_get(w, preset, label, nullptr)) {
            p.label = lilv_node_as_string(l);
            lilv_node_free(l);
        }
        LilvNodes* ports = lilv_world_find_nodes(w, preset, port, nullptr);
        LILV_FOREACH(nodes, j, ports) {
            const LilvNode* entry = lilv_nodes_get(ports, j);
            LilvNode* s = lilv_world_get(w, entry, symbol, nullptr);
            LilvNode* v = lilv_world_get(w, entry, value, nullptr);
            if (s != nullptr && v != nullptr)
                p.values[lilv_node_as_string(s)] = lilv_node_as_float(v);
            lilv_node_free(s);
            lilv_node_free(v);
        }
        lilv_nodes_free(ports);
        found.push_back(p);
    }
    lilv_nodes_free(related);
    for (LilvNode* n : {presetClass, label, port, symbol, value}) lilv_node_free(n);
    return found;
}

}  // namespace lv2test
