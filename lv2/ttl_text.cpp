/*
 * Builds Turtle as plain strings that callers join into whole files. A port comes back as one
 * bracketed node with no separator after it, so the caller puts commas between ports and ends the
 * statement. pluginHeader and presetHead stop right after lv2:port for that list to follow, while
 * presetValue brings its own separator. Values pass through number(), so they are written alike
 * everywhere. Names, labels and symbols go in unescaped and must hold no quotation mark, backslash
 * or line break.
 */
#include "lv2/ttl_text.h"

#include <cstdio>
#include <sstream>

#include "lv2/ports.h"
#include "params/parameters.h"
#include "params/sync.h"

namespace tavrenix {
namespace ttl {

const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

namespace {

// The licence in LICENSE, by its SPDX identifier, as the LV2 libraries name theirs.
const char* const kLicense = "https://spdx.org/licenses/ISC";

}  // namespace

// Takes off spaces only, not tabs. Text that is empty or all spaces gives an empty string; past
// that check a last non-space character is sure to exist. " Off " has its first at 1 and its last
// at 3, so 3 characters are kept.
std::string trimmed(const char* text) {
    std::string s(text);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Turtle reads bare digits as an integer, so a whole value gets a fraction: 2 prints as "2" and
// becomes "2.0", while 0.1f gives "0.100000001" and 1e-5f keeps its exponent form. The value must
// be finite, as Turtle has no such shorthand for infinity or NaN.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string s(text);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The group's URI is uri and group run together, so it must come out the same as the subject under
// which the group itself is described.
std::string audioPort(const char* uri, uint32_t index, const char* direction, const char* symbol,
                      const char* name, const char* group, const char* designation) {
    std::ostringstream port;
    port << "    [\n        a lv2:" << direction << " , lv2:AudioPort ;\n"
         << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
         << "        lv2:name \"" << name << "\" ;\n"
         << "        pg:group <" << uri << group << "> ;\n"
         << "        lv2:designation pg:" << designation << "\n    ]";
    return port.str();
}

std::string scalePoint(const std::string& label, float value) {
    return "[ rdfs:label \"" + label + "\" ; rdf:value " + number(value) + " ]";
}

// The parameter indexes kParameters unchecked, so it must be from 0 to kNumParams - 1. Default,
// minimum and maximum are in the row's unit, not normalised.
std::string controlPort(int32_t parameter, uint32_t index) {
    const Parameter& row = kParameters[parameter];
    const Units& u = row.units;
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol \"" << row.symbol << "\" ;\n"
         << "        lv2:name \"" << trimmed(row.name) << "\" ;\n"
         << "        lv2:default " << number(u.defaultValue) << " ;\n"
         << "        lv2:minimum " << number(u.minimum) << " ;\n"
         << "        lv2:maximum " << number(u.maximum);
    // A row without a unit is taken as a choice among whole numbers, with its points as the
    // choices.
    if (u.unit != nullptr) {
        port << " ;\n        units:unit units:" << u.unit;
    } else {
        port << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
    }
    // Each point opens with the semicolon that continues the node, so a row without points still
    // leaves it well formed.
    for (const ScalePoint& point : row.points) {
        port << " ;\n        lv2:scalePoint " << scalePoint(trimmed(point.label), point.unitValue);
    }
    port << "\n    ]";
    return port.str();
}

// labels must hold count entries, and count must be at least 1. Three labels give the values 0.0,
// 1.0 and 2.0, with a maximum of 2.0.
std::string enumerationPort(uint32_t index, const char* symbol, const char* name,
                            int32_t defaultValue, const char* const* labels, int32_t count) {
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol \"" << symbol << "\" ;\n"
         << "        lv2:name \"" << name << "\" ;\n"
         << "        lv2:default " << number(static_cast<float>(defaultValue)) << " ;\n"
         << "        lv2:minimum " << number(0.0f) << " ;\n"
         << "        lv2:maximum " << number(static_cast<float>(count - 1)) << " ;\n"
         << "        lv2:portProperty lv2:integer , lv2:enumeration";
    for (int32_t value = 0; value < count; ++value) {
        port << " ;\n        lv2:scalePoint "
             << scalePoint(labels[value], static_cast<float>(value));
    }
    port << "\n    ]";
    return port.str();
}

// As with Spread, the mark's index in its table is the port's value, so reordering the table
// changes what a saved value means.
std::string syncPort(uint32_t index) {
    const char* labels[kSyncMarkCount];
    for (int32_t mark = 0; mark < kSyncMarkCount; ++mark) labels[mark] = kSyncMarks[mark].label;
    return enumerationPort(index, kSyncSymbol, kSyncName, kSyncOff, labels, kSyncMarkCount);
}

// A host may leave the port unconnected, as hosts that offer no features do.
std::string eventsPort(uint32_t index) {
    std::ostringstream port;
    // A sequence holding time:Position objects is what PositionReader looks for on this port.
    port << "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
         << "        lv2:index " << index << " ;\n"
         << "        lv2:symbol \"" << lv2port::kEventsSymbol << "\" ;\n"
         << "        lv2:name \"Tempo and transport\" ;\n"
         << "        atom:bufferType atom:Sequence ;\n"
         << "        atom:supports time:Position ;\n"
         << "        lv2:portProperty lv2:connectionOptional\n    ]";
    return port.str();
}

// The plug-in is a DOAP project too, as the maintainer is a project's property. Hosts show the
// maintainer's name beside the plug-in's ("by ...") and sort by it; with none they show "Unknown"
// or "n/a". DOAP's range for a maintainer is foaf:Person, which the validators hold the node to,
// so the project's name stands in a Person node.
std::string pluginHeader(const char* uri, const char* name, const char* comment) {
    std::ostringstream out;
    // The prefixes come first, so this belongs at the start of a file and once in it. urid:map is
    // only optional because without it mapTimeUrids returns zeros and the atom input goes unread.
    out << kPrefixes << "<" << uri << ">\n"
        << "    a lv2:Plugin , lv2:FlangerPlugin , doap:Project ;\n"
        << "    doap:name \"" << name << "\" ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Person ;\n"
        << "        foaf:name \"Tavrenix\"\n"
        << "    ] ;\n"
        << "    doap:license <" << kLicense << "> ;\n"
        << "    rdfs:comment \"" << comment << "\" ;\n"
        << "    lv2:minorVersion " << TAVRENIX_VERSION_MINOR << " ;\n"
        << "    lv2:microVersion " << TAVRENIX_VERSION_PATCH << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    pg:mainInput <" << uri << "#in> ;\n"
        << "    pg:mainOutput <" << uri << "#out> ;\n"
        << "    lv2:port\n";
    return out.str();
}

// Ends without a space or line break, as the first presetValue supplies the space.
std::string presetHead(const std::string& presetUri, const char* pluginUri, const char* label) {
    return "<" + presetUri + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + pluginUri +
           "> ;\n    rdfs:label \"" + label + "\" ;\n    lv2:port";
}

// first must be true for exactly one value of a preset, the one right after presetHead; the others
// begin with a comma. The caller writes the closing full stop.
std::string presetValue(bool first, const char* symbol, float value) {
    return std::string(first ? " " : " ,\n        ") + "[ lv2:symbol \"" + symbol +
           "\" ; pset:value " + number(value) + " ]";
}

}  // namespace ttl
}  // namespace tavrenix
