/*
 * Turns a plug-in's metadata, read through lilv, into a description for listings and a plan of
 * what to connect to each port. describeLv2 fills in identity, class, bundle and features, gives
 * up if a required feature is not provided, then walks the ports in index order, assigning roles
 * and sending control ports through readControl. Each refusal returns with the layout partly
 * filled, so it is usable only after true. Nodes that lilv hands over are freed here, by Owned or
 * explicitly.
 */
#include "host/lv2_ports.h"

#include <lv2/core/lv2.h>
#include <lv2/port-props/port-props.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "host/lv2_features.h"

namespace tavrenix::fxhost {

namespace {

// Room for an atom port's events when the plug-in asks for no particular size: ample for the
// empty sequence an input gets and for what a plug-in reports in a block.
constexpr std::size_t kAtomBytes = 8192;
constexpr uint32_t kNoPort = UINT32_MAX;
constexpr const char* kRdfType = "http://www.w3.org/1999/02/22-rdf-syntax-ns#type";

// The properties a listing shows, by URI.
struct PropertyName {
    const char* uri;
    const char* name;
};
constexpr PropertyName kProperties[] = {
    {LV2_CORE__enumeration, "enumeration"},
    {LV2_CORE__integer, "integer"},
    {LV2_CORE__toggled, "toggled"},
    {LV2_PORT_PROPS__logarithmic, "logarithmic"},
    {LV2_CORE__reportsLatency, "reportsLatency"},
    {LV2_CORE__connectionOptional, "optional"},
};

// A LilvNode the caller owns, freed when this goes.
struct Owned {
    explicit Owned(LilvNode* n) : node(n) {}
    // lilv_node_free ignores null, so a lookup that may find nothing can be wrapped without a
    // test.
    ~Owned() { lilv_node_free(node); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    LilvNode* node;
};

// Empty for a missing node and for one that is not numeric, so an absent bound stays distinct from
// a real 0. An integer node is converted: 3 comes back as 3.0.
std::optional<float> number(const LilvNode* node) {
    if (node == nullptr || !(lilv_node_is_float(node) || lilv_node_is_int(node))) return {};
    return lilv_node_as_float(node);
}

// Takes over the collection and frees it, so pass only what lilv gives the caller to own; the cast
// is there because lilv's free wants a non-const pointer. Sorting makes the result independent of
// the order lilv iterates in.
std::vector<std::string> uris(const LilvNodes* nodes) {
    std::vector<std::string> out;
    LILV_FOREACH(nodes, i, nodes) out.push_back(textOf(lilv_nodes_get(nodes, i)));
    lilv_nodes_free(const_cast<LilvNodes*>(nodes));
    std::sort(out.begin(), out.end());
    return out;
}

// The unit's own symbol if the world knows it, else the last part of its URI ("db").
void readUnit(const Lv2World& world, const LilvPlugin* plugin, const LilvPort* port, Control& c) {
    const Owned unit(lilv_port_get(plugin, port, world.nodes().unit));
    if (unit.node == nullptr) return;
    // A unit described inline is a blank node without a URI: unitUri then stays empty, and the
    // unit's text can come only from its symbol.
    c.unitUri = lilv_node_is_uri(unit.node) ? textOf(unit.node) : std::string();
    const Owned symbol(lilv_world_get(world.world(), unit.node, world.nodes().unitSymbol, nullptr));
    if (symbol.node != nullptr) {
        c.unit = textOf(symbol.node);
    } else {
        // For a URI ending in "units#db" the cut falls on the '#', leaving "db"; a URI with
        // neither separator is used whole.
        const auto cut = c.unitUri.find_last_of("#/");
        c.unit = cut == std::string::npos ? c.unitUri : c.unitUri.substr(cut + 1);
    }
}

// Fills in all that the port's own metadata tells; index and latency depend on the port's place
// among the others, so describeLv2 sets them afterwards.
Control readControl(const Lv2World& world, const LilvPlugin* plugin, const LilvPort* port,
                    double sampleRate) {
    Control c;
    c.port = lilv_port_get_index(plugin, port);
    c.symbol = textOf(lilv_port_get_symbol(plugin, port));
    const Owned name(lilv_port_get_name(plugin, port));
    c.name = textOf(name.node);

    LilvNode *def = nullptr, *min = nullptr, *max = nullptr;
    lilv_port_get_range(plugin, port, &def, &min, &max);
    c.defaultValue = number(def);
    c.minimum = number(min);
    c.maximum = number(max);
    // lilv gives copies of the range nodes to the caller, and leaves null for those the plug-in
    // omits.
    for (LilvNode* n : {def, min, max}) lilv_node_free(n);
    // Such a range is given per second of audio: a fraction of the rate.
    if (lilv_port_has_property(plugin, port, world.nodes().sampleRate)) {
        // A maximum of 0.5 becomes 24000 at a rate of 48000. Absent values stay absent, and the
        // product is taken in double before narrowing.
        for (std::optional<float>* v : {&c.defaultValue, &c.minimum, &c.maximum}) {
            if (*v) **v = static_cast<float>(static_cast<double>(**v) * sampleRate);
        }
    }
    readUnit(world, plugin, port, c);

    if (LilvScalePoints* points = lilv_port_get_scale_points(plugin, port)) {
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* p = lilv_scale_points_get(points, i);
            c.scalePoints.push_back({number(lilv_scale_point_get_value(p)).value_or(0.0f),
                                     textOf(lilv_scale_point_get_label(p))});
        }
        lilv_scale_points_free(points);
        // Ascending by value; points that share a value keep the order lilv gave them.
        std::stable_sort(
            c.scalePoints.begin(), c.scalePoints.end(),
            [](const ScalePoint& a, const ScalePoint& b) { return a.value < b.value; });
    }
    for (const PropertyName& property : kProperties) {
        const Owned uri(lilv_new_uri(world.world(), property.uri));
        if (lilv_port_has_property(plugin, port, uri.node)) c.properties.push_back(property.name);
    }
    return c;
}

// The port's classes other than its direction, for a refusal to name.
std::string kindsOf(const Lv2World& world, const LilvPlugin* plugin, const LilvPort* port) {
    std::string out;
    const LilvNodes* classes = lilv_port_get_classes(plugin, port);
    LILV_FOREACH(nodes, i, classes) {
        const LilvNode* c = lilv_nodes_get(classes, i);
        if (lilv_node_equals(c, world.nodes().input) || lilv_node_equals(c, world.nodes().output)) {
            continue;
        }
        out += (out.empty() ? "" : " ") + textOf(c);
    }
    // A port declared only as an input or output has nothing left after the skip, and the message
    // still needs a word for it.
    return out.empty() ? std::string("no type") : out;
}

}  // namespace

// The sample rate matters even before an instance exists, since ranges given as fractions of the
// rate are resolved with it here.
bool describeLv2(const Lv2World& world, const LilvPlugin* plugin, double sampleRate,
                 Lv2Layout& layout, std::string& error) {
    const Lv2Nodes& n = world.nodes();
    Description& d = layout.description;
    d.format = Format::Lv2;
    d.id = textOf(lilv_plugin_get_uri(plugin));
    const Owned name(lilv_plugin_get_name(plugin));
    d.name = textOf(name.node);
    const LilvPluginClass* pluginClass = lilv_plugin_get_class(plugin);
    d.pluginClass = textOf(lilv_plugin_class_get_label(pluginClass));
    d.classUri = textOf(lilv_plugin_class_get_uri(pluginClass));
    if (d.classUri == LV2_CORE__Plugin) {
        // lilv knows the classes only when the LV2 core's own bundle is on the path; without it
        // the plug-in's own type still says what it is. The core's classes first: a plug-in may
        // also be a doap:Project or of some other vocabulary's type, which says nothing of its
        // kind.
        const Owned type(lilv_new_uri(world.world(), kRdfType));
        LilvNodes* types = lilv_plugin_get_value(plugin, type.node);
        std::string other;
        LILV_FOREACH(nodes, i, types) {
            const std::string uri = textOf(lilv_nodes_get(types, i));
            if (uri == LV2_CORE__Plugin) continue;
            // True only when the URI starts with the core prefix. The first such class wins and
            // ends the search, even if a foreign type was noted in other before it.
            if (uri.rfind(LV2_CORE_PREFIX, 0) == 0) {
                d.classUri = uri;
                break;
            }
            if (other.empty()) other = uri;
        }
        lilv_nodes_free(types);
        // A foreign type is better than the bare Plugin class, but is used only when no core class
        // turned up.
        if (d.classUri == LV2_CORE__Plugin && !other.empty()) d.classUri = other;
        if (d.classUri != LV2_CORE__Plugin) {
            // Keeps what follows the last '#' or '/'. With neither present, npos + 1 wraps to 0
            // and the whole URI is the label.
            d.pluginClass = d.classUri.substr(d.classUri.find_last_of("#/") + 1);
        }
    }
    if (char* path =
            lilv_file_uri_parse(textOf(lilv_plugin_get_bundle_uri(plugin)).c_str(), nullptr)) {
        d.bundle = path;
        lilv_free(path);
    }
    const LilvPlugins* all = lilv_world_get_all_plugins(world.world());
    LILV_FOREACH(plugins, i, all) {
        const LilvPlugin* other = lilv_plugins_get(all, i);
        // The plug-in itself matches too, so the list holds at least its own URI.
        if (lilv_node_equals(lilv_plugin_get_bundle_uri(other), lilv_plugin_get_bundle_uri(plugin)))
            d.bundlePlugins.push_back(textOf(lilv_plugin_get_uri(other)));
    }
    std::sort(d.bundlePlugins.begin(), d.bundlePlugins.end());
    d.requiredFeatures = uris(lilv_plugin_get_required_features(plugin));
    d.optionalFeatures = uris(lilv_plugin_get_optional_features(plugin));
    d.paths = {AudioPath::Run};
    d.sampleRate = sampleRate;
    // requiredFeatures is sorted, so with several unsupported features the error names the
    // alphabetically first one.
    for (const std::string& feature : d.requiredFeatures) {
        if (!Lv2Features::supported(feature)) {
            error = "plug-in " + d.id + " requires feature " + feature +
                    ", which this host does not provide";
            return false;
        }
    }

    // No port has this index, so a plug-in without a latency port matches none.
    const uint32_t latency =
        lilv_plugin_has_latency(plugin) ? lilv_plugin_get_latency_port_index(plugin) : kNoPort;
    const uint32_t count = lilv_plugin_get_num_ports(plugin);
    for (uint32_t index = 0; index < count; ++index) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, index);
        const bool isInput = lilv_port_is_a(plugin, port, n.input);
        const bool isOutput = lilv_port_is_a(plugin, port, n.output);
        PortPlan plan;
        plan.port = index;
        Port described{index, textOf(lilv_port_get_symbol(plugin, port)), {}, {}, isOutput};
        const Owned portName(lilv_port_get_name(plugin, port));
        described.name = textOf(portName.node);

        if (isInput == isOutput) {
            // Neither or both: the host cannot tell which way the data goes.
        } else if (lilv_port_is_a(plugin, port, n.audio)) {
            auto& list = isInput ? d.audioInputs : d.audioOutputs;
            plan.role = isInput ? PortRole::AudioIn : PortRole::AudioOut;
            // Read the size before the push: it is then the index this port is about to get. Two
            // audio inputs at ports 0 and 3 take slots 0 and 1, whatever lies between them.
            plan.slot = list.size();
            described.kind = "audio";
            list.push_back(described);
        } else if (lilv_port_is_a(plugin, port, n.control)) {
            auto& list = isInput ? d.controls : d.controlOutputs;
            plan.role = isInput ? PortRole::ControlIn : PortRole::ControlOut;
            plan.slot = list.size();
            Control c = readControl(world, plugin, port, sampleRate);
            c.index = static_cast<int32_t>(list.size());
            c.latency = isOutput && latency == index;
            if (isInput) {
                // Pushed together with the control, so initial[i] belongs to controls[i]. The
                // default comes first, then the minimum; with only a maximum, 0 is used unless it
                // lies above it: a maximum of -6 starts at -6, one of 5 at 0. Values are already
                // scaled by the rate where that applies.
                layout.initial.push_back(c.defaultValue ? *c.defaultValue
                                         : c.minimum    ? *c.minimum
                                         : c.maximum    ? std::min(0.0f, *c.maximum)
                                                        : 0.0f);
            }
            list.push_back(std::move(c));
        } else if (lilv_port_is_a(plugin, port, n.atom)) {
            plan.role = isInput ? PortRole::AtomIn : PortRole::AtomOut;
            const Owned minimum(lilv_port_get(plugin, port, n.minimumSize));
            const std::optional<float> asked = number(minimum.node);
            // The plug-in's wish can only raise the size: asking for 512 still gives 8192, asking
            // for 16384 gives 16384. A missing, non-numeric or non-positive wish counts as 0.
            plan.atomBytes =
                std::max(kAtomBytes, asked && *asked > 0.0f ? static_cast<std::size_t>(*asked)
                                                            : std::size_t{0});
            described.kind = "atom";
            plan.position =
                isInput && lilv_port_supports_event(plugin, port, world.nodes().timePosition);
            d.followsTempo = d.followsTempo || plan.position;
            d.otherPorts.push_back(described);
        }
        // Reached with the default role by ports of unclear direction and by those of a class not
        // handled above. Leaving one unconnected is allowed only if the plug-in marks the
        // connection optional; otherwise it is refused.
        if (plan.role == PortRole::Unconnected) {
            if (!lilv_port_has_property(plugin, port, n.connectionOptional)) {
                error = "plug-in " + d.id + " has port " + described.symbol + " of type " +
                        kindsOf(world, plugin, port) + ", which this host cannot connect";
                return false;
            }
            described.kind = kindsOf(world, plugin, port) + " (not connected)";
            d.otherPorts.push_back(described);
        }
        // Exactly one plan per port, unconnected ones included, which keeps ports[i].port equal to
        // i.
        layout.ports.push_back(plan);
    }
    return true;
}

}  // namespace tavrenix::fxhost
