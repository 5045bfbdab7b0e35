/*
 * Prints what a loaded VST 3 effect says about itself, as aligned text for a reader or as one JSON
 * object for a program. Both forms read the same description and ask the effect for each
 * parameter's present value, so anything applied to the instance beforehand shows in either. They
 * differ in how they treat the plug-in's own strings: the text form puts most of them through
 * printable and frames names and units in bars so that stray spaces show, while the JSON form
 * keeps them as they are and leaves escaping to the library.
 */
#include "tools/render/listing_vst3.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "tools/render/listing_text.h"

namespace tavrenix::render {

namespace {

using fxhost::Bus;
using fxhost::Control;
using nlohmann::json;

// "Fx|Delay" as its parts.
std::vector<std::string> subCategories(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    // For "Fx|Delay", from is 0 and bar 2, giving "Fx"; then from is 3 and bar 8, the text's
    // length, giving "Delay"; then from is 9 and the loop ends. Empty text gives no parts.
    while (from <= text.size() && !text.empty()) {
        // With no further bar, find returns npos; the clamp turns that into the end of the text,
        // so the last part is cut like the others.
        const std::size_t bar = std::min(text.find('|', from), text.size());
        // Two bars in a row, or one at either end, add no empty part.
        if (bar > from) parts.push_back(text.substr(from, bar - from));
        from = bar + 1;
    }
    return parts;
}

std::string busRow(const Bus& b, std::size_t index) {
    // Only the fixed columns go through this buffer; the name is joined on afterwards as a string,
    // so its length is not bound by the 64 bytes.
    char head[64];
    std::snprintf(head, sizeof head, "  %-3s %2zu  %-4s %-8s %3d ch  ", b.output ? "out" : "in",
                  index, b.main ? "main" : "aux", b.active ? "active" : "inactive", b.channels);
    return head + ("|" + printable(b.name) + "|");
}

std::string labels(const Control& c) {
    std::vector<std::string> parts;
    // Two points at 0 and 1 labelled Off and On read "0 Off | 1 On".
    for (const auto& p : c.scalePoints) parts.push_back(number(p.value) + " " + printable(p.label));
    return listed(parts, " | ");
}

}  // namespace

void vst3Text(std::ostream& out, const fxhost::Effect& plugin) {
    const fxhost::Description& d = plugin.description();
    out << "plug-in        " << printable(d.id) << " (VST 3)\n";
    out << "name           " << printable(d.name) << "\n";
    out << "class ID       " << d.classId << "\n";
    out << "vendor         " << printable(d.vendor) << "\n";
    out << "version        " << printable(d.version) << "\n";
    out << "category       " << printable(d.pluginClass) << "\n";
    out << "sub-categories " << printable(listed(subCategories(d.subCategories), ", ")) << "\n";
    out << "module         " << printable(d.bundle) << "\n";
    out << "audio inputs   " << d.audioInputs.size() << " (channels of the active buses)\n";
    out << "audio outputs  " << d.audioOutputs.size() << "\n";
    out << "parameters     " << d.controls.size() << "\n";
    out << "sample rate    " << d.sampleRate << " Hz (the listing's)\n";

    out << "\naudio classes (--class NAME or CID)\n";
    for (const fxhost::ModuleClass& c : d.moduleClasses) {
        out << "  " << c.cid << "  |" << printable(c.name) << "|"
            << (c.cid == d.classId ? "  (this one)" : "") << "\n";
    }

    out << "\nbuses\n";
    std::size_t inputs = 0, outputs = 0;
    // Each direction has its own count, so a row's number is the bus's place among the inputs or
    // among the outputs, not its place in the whole list.
    for (const Bus& b : d.buses) out << busRow(b, b.output ? outputs++ : inputs++) << "\n";

    // Starts at the length of "title" so the heading fits even with no parameters; the 2 is for
    // the bars around each name. Measuring the raw name works because printable swaps bytes one
    // for one and keeps the length.
    std::size_t titleWidth = 5;
    for (const Control& c : d.controls) titleWidth = std::max(titleWidth, c.name.size() + 2);
    out << "\nparameters (--param ID or TITLE; in their units)\n";
    out << "        ID  " << padded("title", titleWidth)
        << "  value       default     minimum     maximum     units\n";
    for (const Control& c : d.controls) {
        char head[32];
        // The first column is the ID that --param takes, while the present value is fetched by
        // index below; the two numbers need not agree.
        std::snprintf(head, sizeof head, "%10u  ", c.port);
        out << head << padded("|" + printable(c.name) + "|", titleWidth) << "  "
            << padded(number(plugin.control(c.index)), 10) << "  "
            << padded(maybe(c.defaultValue), 10) << "  " << padded(maybe(c.minimum), 10) << "  "
            << padded(maybe(c.maximum), 10) << "  |" << printable(c.unit) << "|";
        if (!c.properties.empty()) out << "  " << listed(c.properties, ", ");
        out << "\n";
        if (!c.scalePoints.empty()) out << "            labels: " << labels(c) << "\n";
    }
}

void vst3Json(std::ostream& out, const fxhost::Effect& plugin) {
    const fxhost::Description& d = plugin.description();
    // Made an array from the start, so that an effect without buses gives [] and not null; the
    // other lists here do the same.
    json buses = json::array();
    for (const Bus& b : d.buses) {
        buses.push_back({{"name", b.name},
                         {"direction", b.output ? "output" : "input"},
                         {"type", b.main ? "main" : "aux"},
                         {"channels", b.channels},
                         {"active", b.active}});
    }
    json classes = json::array();
    for (const fxhost::ModuleClass& c : d.moduleClasses) {
        classes.push_back({{"name", c.name}, {"cid", c.cid}});
    }
    json parameters = json::array();
    for (const Control& c : d.controls) {
        json points = json::array();
        for (const auto& p : c.scalePoints) {
            points.push_back({{"value", p.value}, {"label", p.label}});
        }
        // A bound or default the plug-in leaves unsaid becomes null, so the keys are the same for
        // each parameter.
        parameters.push_back({{"index", c.index},
                              {"id", c.port},
                              {"title", c.name},
                              {"units", c.unit},
                              {"value", plugin.control(c.index)},
                              {"default", c.defaultValue ? json(*c.defaultValue) : json(nullptr)},
                              {"minimum", c.minimum ? json(*c.minimum) : json(nullptr)},
                              {"maximum", c.maximum ? json(*c.maximum) : json(nullptr)},
                              {"steps", c.steps},
                              {"flags", c.properties},
                              {"labels", points}});
    }
    const json listing = {
        {"format", "vst3"},
        {"bundle", d.id},
        {"module", d.bundle},
        {"name", d.name},
        {"classId", d.classId},
        {"classes", classes},
        {"vendor", d.vendor},
        {"version", d.version},
        {"category", d.pluginClass},
        {"subCategories", subCategories(d.subCategories)},
        {"sampleRate", d.sampleRate},
        {"audioInputs", d.audioInputs.size()},
        {"audioOutputs", d.audioOutputs.size()},
        {"buses", buses},
        {"parameters", parameters},
    };
    // A plug-in's text may not be valid UTF-8, on which dump would throw by default; with replace
    // the bad bytes become the replacement character and the listing still comes out.
    out << listing.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

}  // namespace tavrenix::render
