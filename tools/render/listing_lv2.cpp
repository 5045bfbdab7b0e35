/*
 * Lists an LV2 plug-in as text tables or as one JSON object, both built from its
 * fxhost::Description, its presets and the control values it holds now. The description carries no
 * current values, so valuesOf fetches them into vectors that run parallel to the description's
 * control lists, and the row and JSON builders pair the two by position. Control inputs and
 * control outputs share the same builders, as do audio ports and other ports. Nothing here sets a
 * control or runs audio.
 */
#include "tools/render/listing_lv2.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/render/listing_text.h"

namespace tavrenix::render {

namespace {

using fxhost::Control;
using fxhost::Port;
using nlohmann::json;

// Puts each point's number before its label, so a reader can see which value stands for a named
// choice.
std::string scalePoints(const Control& c) {
    std::vector<std::string> parts;
    for (const auto& p : c.scalePoints) parts.push_back(number(p.value) + " " + printable(p.label));
    return listed(parts, " | ");
}

// The member pointer lets one loop measure either the symbols or the names. least is the length of
// the column's heading and also the answer for an empty list: symbols "gain" and "cutoff_hz" with
// least 6 give 9, "gain" alone gives 6.
std::size_t widest(const std::vector<Control>& controls, std::string Control::*field,
                   std::size_t least) {
    std::size_t width = least;
    for (const Control& c : controls) width = std::max(width, (c.*field).size());
    return width;
}

// values must have an entry for each control, in the same order, as valuesOf builds it: values[i]
// is read without a bounds check. The index printed is the control's own c.index, not the position
// i.
void controlRows(std::ostream& out, const std::vector<Control>& controls,
                 const std::vector<float>& values) {
    const std::size_t symbolWidth = widest(controls, &Control::symbol, 6);
    // The 2 is added after measuring, for the bars around each name; symbols are printed without
    // bars and need no extra room.
    const std::size_t nameWidth = widest(controls, &Control::name, 4) + 2;
    out << "  #  port  " << padded("symbol", symbolWidth) << "  " << padded("name", nameWidth)
        << "  value       default     minimum     maximum     unit\n";
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        char head[32];
        // Three, two, four and two characters make 11, the length of "  #  port  " in the heading;
        // change one and the other must follow. The value columns match likewise: 10 characters
        // and a gap of 2 for headings spaced 12 apart.
        std::snprintf(head, sizeof head, "%3d  %4u  ", c.index, c.port);
        out << head << padded(printable(c.symbol), symbolWidth) << "  "
            << padded("|" + printable(c.name) + "|", nameWidth) << "  "
            << padded(number(values[i]), 10) << "  " << padded(maybe(c.defaultValue), 10) << "  "
            << padded(maybe(c.minimum), 10) << "  " << padded(maybe(c.maximum), 10) << "  |"
            << printable(c.unit) << "|";
        if (!c.properties.empty()) out << "  " << listed(c.properties, ", ");
        if (c.latency) out << "  (the latency, in samples)";
        out << "\n";
        if (!c.scalePoints.empty()) out << "           scale points: " << scalePoints(c) << "\n";
    }
}

// Serves both the audio ports and the other ports. "out  " and "in   " are padded to the same
// length, so the symbols line up.
void portRows(std::ostream& out, const char* title, const std::vector<Port>& ports) {
    out << title << "\n";
    for (const Port& p : ports) {
        char head[32];
        std::snprintf(head, sizeof head, "  %4u  ", p.port);
        out << head << (p.output ? "out  " : "in   ") << padded(printable(p.symbol), 16) << "  |"
            << printable(p.name) << "|";
        // The kind is left out for audio ports, where the table's title already tells it, and
        // shown for the others, which can differ from row to row.
        if (p.kind != "audio") out << "  " << printable(p.kind);
        out << "\n";
    }
}

// A missing bound becomes null, so a script can tell it from a real 0. Both branches are wrapped
// in json because a float and nullptr have no common type for the conditional.
json optionalNumber(const std::optional<float>& value) {
    return value ? json(*value) : json(nullptr);
}

// Pairs controls and values by position, under the same rule as controlRows. A control without
// scale points gets an empty array, not null, so the key has one type throughout.
json controlsJson(const std::vector<Control>& controls, const std::vector<float>& values) {
    json all = json::array();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const Control& c = controls[i];
        json points = json::array();
        for (const auto& p : c.scalePoints)
            points.push_back({{"value", p.value}, {"label", p.label}});
        all.push_back({{"index", c.index},
                       {"port", c.port},
                       {"symbol", c.symbol},
                       {"name", c.name},
                       {"value", values[i]},
                       {"default", optionalNumber(c.defaultValue)},
                       {"minimum", optionalNumber(c.minimum)},
                       {"maximum", optionalNumber(c.maximum)},
                       {"unit", c.unit},
                       {"unitUri", c.unitUri},
                       {"properties", c.properties},
                       {"latency", c.latency},
                       {"scalePoints", points}});
    }
    return all;
}

// Unlike the text table, this writes the kind for audio ports too, so that objects from the three
// port lists have the same keys.
json portsJson(const std::vector<Port>& ports) {
    json all = json::array();
    for (const Port& p : ports) {
        all.push_back({{"port", p.port},
                       {"symbol", p.symbol},
                       {"name", p.name},
                       {"kind", p.kind},
                       {"direction", p.output ? "output" : "input"}});
    }
    return all;
}

json presetsJson(const std::vector<fxhost::Preset>& presets) {
    json all = json::array();
    for (const fxhost::Preset& p : presets) all.push_back({{"label", p.label}, {"uri", p.uri}});
    return all;
}

// The current values, kept apart for control inputs and control outputs. Each vector matches its
// list in the description entry for entry.
struct Values {
    std::vector<float> inputs, outputs;
};

// Asks the plug-in by c.index but stores by position: a control with index 5 that stands first in
// the list is read with control(5) and lands in inputs[0]. Skipping a control here would shift the
// values after it onto the wrong rows.
Values valuesOf(const fxhost::Effect& plugin) {
    Values v;
    const auto& d = plugin.description();
    for (const Control& c : d.controls) v.inputs.push_back(plugin.control(c.index));
    for (const Control& c : d.controlOutputs) v.outputs.push_back(plugin.controlOutput(c.index));
    return v;
}

}  // namespace

void lv2Text(std::ostream& out, const fxhost::Effect& plugin) {
    const fxhost::Description& d = plugin.description();
    const Values values = valuesOf(plugin);
    // Fetched once, so the count in the header and the list at the end agree.
    const std::vector<fxhost::Preset> presets = plugin.presets();
    out << "plug-in            " << d.id << " (LV2)\n";
    out << "name               " << printable(d.name) << "\n";
    out << "class              " << printable(d.pluginClass) << " (" << d.classUri << ")\n";
    out << "bundle             " << printable(d.bundle) << "\n";
    out << "bundle's plug-ins  " << printable(listed(d.bundlePlugins, " ")) << "\n";
    out << "audio inputs       " << d.audioInputs.size() << "\n";
    out << "audio outputs      " << d.audioOutputs.size() << "\n";
    out << "control inputs     " << d.controls.size() << "\n";
    out << "control outputs    " << d.controlOutputs.size() << "\n";
    out << "presets            " << presets.size() << "\n";
    out << "required features  " << listed(d.requiredFeatures, " ") << "\n";
    out << "optional features  " << listed(d.optionalFeatures, " ") << "\n";
    // The instance listed runs at this rate; a control marked lv2:sampleRate gives its range as a
    // fraction of the rate, so what its row shows holds at this rate only.
    out << "sample rate        " << d.sampleRate
        << " Hz (the listing's; ranges that follow the sample rate are shown at it)\n";

    out << "\n";
    // A copy, because the description is const and the table wants inputs and outputs in one list,
    // inputs first.
    std::vector<Port> audio = d.audioInputs;
    audio.insert(audio.end(), d.audioOutputs.begin(), d.audioOutputs.end());
    portRows(out, "audio ports", audio);
    out << "\ncontrols (--param INDEX, SYMBOL or NAME; in the port's units)\n";
    controlRows(out, d.controls, values.inputs);
    // The sections from here on are dropped when empty, whereas the audio ports and controls above
    // keep their headings even with no rows.
    if (!d.controlOutputs.empty()) {
        out << "\ncontrol outputs (before any audio)\n";
        controlRows(out, d.controlOutputs, values.outputs);
    }
    if (!d.otherPorts.empty()) {
        out << "\n";
        portRows(out, "other ports", d.otherPorts);
    }
    if (!presets.empty()) {
        out << "\npresets (--preset LABEL)\n";
        for (const fxhost::Preset& p : presets) {
            out << "  |" << printable(p.label) << "|  " << printable(p.uri) << "\n";
        }
    }
}

void lv2Json(std::ostream& out, const fxhost::Effect& plugin) {
    const fxhost::Description& d = plugin.description();
    const Values values = valuesOf(plugin);
    // The "format" key marks the object as LV2; the VST listing writes no such key. As object keys
    // come out sorted, the order here does not show in the output.
    const json listing = {
        {"format", "lv2"},
        {"uri", d.id},
        {"name", d.name},
        {"class", d.pluginClass},
        {"classUri", d.classUri},
        {"bundle", d.bundle},
        {"bundlePlugins", d.bundlePlugins},
        {"sampleRate", d.sampleRate},
        {"requiredFeatures", d.requiredFeatures},
        {"optionalFeatures", d.optionalFeatures},
        {"audioInputs", portsJson(d.audioInputs)},
        {"audioOutputs", portsJson(d.audioOutputs)},
        {"controls", controlsJson(d.controls, values.inputs)},
        {"controlOutputs", controlsJson(d.controlOutputs, values.outputs)},
        {"otherPorts", portsJson(d.otherPorts)},
        {"presets", presetsJson(plugin.presets())},
    };
    out << listing.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

}  // namespace tavrenix::render
