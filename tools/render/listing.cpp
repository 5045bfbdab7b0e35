/*
 * Writes what a loaded plug-in reports about itself to a stream, as an aligned table or as one
 * JSON object. listText and listJson pick the writer by format: VST plug-ins are handled here
 * through their vsthost::PluginInstance, while VST 3 and LV2 ones go to the functions of the
 * included listing headers. Both VST writers take their parameters from parameterRows and read the
 * program names only after that, because reading the names switches programs. The text writer
 * passes the plug-in's strings through printable; the JSON writer stores them raw and leaves the
 * escaping to the library.
 */
#include "tools/render/listing.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <vector>

#include "host/vst_host.h"
#include "tools/render/listing_lv2.h"
#include "tools/render/listing_text.h"
#include "tools/render/listing_vst3.h"

namespace tavrenix::render {

namespace {

struct ParameterRow {
    int32_t index;
    std::string name;
    float value;
    std::string display;
    std::string label;
};

// Reads value, display and label together, so the texts in a row belong to the number beside them.
// A plug-in without parameters gives an empty vector, which leaves the table with its headings
// alone.
std::vector<ParameterRow> parameterRows(const vsthost::PluginInstance& plugin) {
    std::vector<ParameterRow> rows;
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        rows.push_back({i, plugin.parameterName(i), plugin.getParameter(i),
                        plugin.parameterDisplay(i), plugin.parameterLabel(i)});
    }
    return rows;
}

// The space goes in front of a part once there is text before it, so {"a", "b"} gives "a b" with
// nothing trailing. An empty list gives "none", which keeps the flags line from ending in a blank.
std::string joined(const std::vector<std::string>& parts) {
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out.empty() ? "none" : out;
}

// %x takes an unsigned argument, hence the cast: 17 gives 0x11, and -1 gives 0xffffffff, whose ten
// characters still fit the buffer.
std::string hex(int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
    return text;
}

// Fixed decimals keep the column straight: 0.5 gives "0.500000", eight characters, which with the
// two spaces after it match the ten that the table's "value" heading takes up.
std::string rawValue(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
    return text;
}

void vstText(std::ostream& out, const vsthost::PluginInstance& plugin, const std::string& path) {
    // The parameters and the current program must be read before programNames, which selects other
    // programs on its way. Read later, the rows could show what a reselected program loads instead
    // of what the plug-in held when the listing began.
    const std::vector<ParameterRow> rows = parameterRows(plugin);
    const int32_t current = plugin.program();
    const std::vector<std::string> programs = plugin.programNames();

    out << "plug-in        " << path << "\n";
    out << "unique id      " << vsthost::uniqueIdText(plugin.uniqueId()) << " ("
        << plugin.uniqueId() << ")\n";
    out << "version        " << plugin.version() << "\n";
    out << "effect name    " << printable(plugin.effectName()) << "\n";
    out << "vendor         " << printable(plugin.vendorString()) << "\n";
    out << "product        " << printable(plugin.productString()) << "\n";
    out << "VST version    " << plugin.vstVersion() << "\n";
    out << "inputs         " << plugin.numInputs() << "\n";
    out << "outputs        " << plugin.numOutputs() << "\n";
    out << "programs       " << plugin.numPrograms() << "\n";
    out << "parameters     " << plugin.numParams() << "\n";
    out << "flags          " << hex(plugin.flags()) << " "
        << joined(vsthost::flagNames(plugin.flags())) << "\n";
    out << "initial delay  " << plugin.initialDelay() << "\n";
    out << "sample rate    " << plugin.sampleRate()
        << " Hz (the displays below are at this rate)\n";

    // The starting widths are the lengths of the headings "name" and "display", so short texts
    // never make a column narrower than its title. The 2 added at each use is for the bars: a
    // longest name "Cutoff" gives 6, and "|Cutoff|" takes 8.
    std::size_t nameWidth = 4;
    std::size_t displayWidth = 7;
    for (const ParameterRow& r : rows) {
        nameWidth = std::max(nameWidth, r.name.size());
        displayWidth = std::max(displayWidth, r.display.size());
    }
    out << "\nparameters (texts between | as the plug-in gives them)\n";
    out << "  #   " << padded("name", nameWidth + 2) << "  value     "
        << padded("display", displayWidth + 2) << "  label\n";
    for (const ParameterRow& r : rows) {
        char index[32];
        std::snprintf(index, sizeof index, "%3d", r.index);
        out << index << "   " << padded("|" + printable(r.name) + "|", nameWidth + 2) << "  "
            << rawValue(r.value) << "  "
            << padded("|" + printable(r.display) + "|", displayWidth + 2) << "  |"
            << printable(r.label) << "|\n";
    }

    out << "\nprograms (current: " << current << ")\n";
    for (std::size_t p = 0; p < programs.size(); ++p) {
        char index[32];
        std::snprintf(index, sizeof index, "%3zu", p);
        out << index << "   |" << printable(programs[p]) << "|\n";
    }
}

void vstJson(std::ostream& out, const vsthost::PluginInstance& plugin, const std::string& path) {
    using nlohmann::json;
    const int32_t current = plugin.program();
    // Made an array explicitly, since a default json value is null: a plug-in without parameters
    // then gives [] and scripts can loop over it. The programs below are built the same way.
    json parameters = json::array();
    for (const ParameterRow& r : parameterRows(plugin)) {
        // The float is stored as a double, so 0.1 appears as 0.10000000149011612, where the text
        // table rounds to 0.100000.
        parameters.push_back({{"index", r.index},
                              {"name", r.name},
                              {"value", r.value},
                              {"display", r.display},
                              {"label", r.label}});
    }
    json programs = json::array();
    const std::vector<std::string> names = plugin.programNames();
    for (std::size_t p = 0; p < names.size(); ++p) {
        programs.push_back({{"index", p}, {"name", names[p]}});
    }
    // nlohmann::json keeps object keys sorted, so the output is in alphabetical order whatever the
    // order here. Scripts look these keys up by name, so renaming one breaks them.
    const json listing = {
        {"plugin", path},
        {"uniqueId", vsthost::uniqueIdText(plugin.uniqueId())},
        {"uniqueIdNumber", plugin.uniqueId()},
        {"version", plugin.version()},
        {"effectName", plugin.effectName()},
        {"vendor", plugin.vendorString()},
        {"product", plugin.productString()},
        {"vstVersion", plugin.vstVersion()},
        {"inputs", plugin.numInputs()},
        {"outputs", plugin.numOutputs()},
        {"numPrograms", plugin.numPrograms()},
        {"numParameters", plugin.numParams()},
        {"flags", plugin.flags()},
        {"flagNames", vsthost::flagNames(plugin.flags())},
        {"initialDelay", plugin.initialDelay()},
        {"sampleRate", plugin.sampleRate()},
        {"currentProgram", current},
        {"parameters", parameters},
        {"programs", programs},
    };
    // A plug-in's text need not be UTF-8; bytes that are not become U+FFFD rather than an error.
    out << listing.dump(2, ' ', false, json::error_handler_t::replace) << "\n";
}

}  // namespace

// A VST instance is tested for first, and whatever is neither that nor Vst3 falls through to the
// LV2 writer, so a new format needs its own branch here and in listJson. Only the VST writer is
// given path; the other two work from plugin alone.
void listText(std::ostream& out, const fxhost::Effect& plugin, const std::string& path) {
    if (const vsthost::PluginInstance* vst = plugin.vstInstance()) {
        vstText(out, *vst, path);
    } else if (plugin.description().format == fxhost::Format::Vst3) {
        vst3Text(out, plugin);
    } else {
        lv2Text(out, plugin);
    }
}

void listJson(std::ostream& out, const fxhost::Effect& plugin, const std::string& path) {
    if (const vsthost::PluginInstance* vst = plugin.vstInstance()) {
        vstJson(out, *vst, path);
    } else if (plugin.description().format == fxhost::Format::Vst3) {
        vst3Json(out, plugin);
    } else {
        lv2Json(out, plugin);
    }
}

}  // namespace tavrenix::render
