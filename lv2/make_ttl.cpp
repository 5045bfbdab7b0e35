// Writes the LV2 bundle's metadata, manifest.ttl, tavrenix.ttl and presets.ttl, into the folder it
// is given. Run at build time: the port names, symbols, units, ranges, defaults and marks come
// from the parameter table, the presets from the factory presets beside it, and the layout from
// lv2/ports.h, so that the LV2 and VST editions cannot drift apart.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "lv2/ports.h"
#include "params/parameters.h"
#include "params/presets.h"
#include "params/sync.h"

namespace tavrenix {
namespace {

std::string trimmed(const char* text) {
    std::string s(text);
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// A float as Turtle reads it back to the same value: nine significant digits always do.
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string s(text);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

// The audio ports: the mono input and the stereo pair of outputs, each in its port group, so that
// hosts wire them as one source and one stereo pair.
std::string audioPort(uint32_t index, const char* direction, const char* symbol, const char* name,
                      const char* group, const char* designation) {
    std::ostringstream port;
    port << "    [\n        a lv2:" << direction << " , lv2:AudioPort ;\n"
         << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
         << "        lv2:name \"" << name << "\" ;\n"
         << "        pg:group <" << lv2port::kUri << group << "> ;\n"
         << "        lv2:designation pg:" << designation << "\n    ]";
    return port.str();
}

std::string scalePoint(const std::string& label, float value) {
    return "[ rdfs:label \"" + label + "\" ; rdf:value " + number(value) + " ]";
}

// A control in its unit, as the parameter's row describes it.
std::string controlPort(int32_t parameter) {
    const Parameter& row = kParameters[parameter];
    const Units& u = row.units;
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << lv2port::controlPort(parameter) << " ;\n"
         << "        lv2:symbol \"" << row.symbol << "\" ;\n"
         << "        lv2:name \"" << trimmed(row.name) << "\" ;\n"
         << "        lv2:default " << number(u.defaultValue) << " ;\n"
         << "        lv2:minimum " << number(u.minimum) << " ;\n"
         << "        lv2:maximum " << number(u.maximum);
    if (u.unit != nullptr) {
        port << " ;\n        units:unit units:" << u.unit;
    } else {
        port << " ;\n        lv2:portProperty lv2:integer , lv2:enumeration";
    }
    for (const ScalePoint& point : row.points) {
        port << " ;\n        lv2:scalePoint " << scalePoint(trimmed(point.label), point.unitValue);
    }
    port << "\n    ]";
    return port.str();
}

// The Sync control: an enumeration of its marks, Off by default.
std::string syncPort() {
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << lv2port::kSync << " ;\n"
         << "        lv2:symbol \"" << kSyncSymbol << "\" ;\n"
         << "        lv2:name \"" << kSyncName << "\" ;\n"
         << "        lv2:default " << number(static_cast<float>(kSyncOff)) << " ;\n"
         << "        lv2:minimum " << number(static_cast<float>(kSyncOff)) << " ;\n"
         << "        lv2:maximum " << number(static_cast<float>(kLastSyncMark)) << " ;\n"
         << "        lv2:portProperty lv2:integer , lv2:enumeration";
    for (int32_t mark = 0; mark < kSyncMarkCount; ++mark) {
        port << " ;\n        lv2:scalePoint "
             << scalePoint(kSyncMarks[mark].label, static_cast<float>(mark));
    }
    port << "\n    ]";
    return port.str();
}

// The host's tempo and transport come as time:Position objects; a host may leave the port
// unconnected, as hosts that offer no features do.
std::string eventsPort() {
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , atom:AtomPort ;\n"
         << "        lv2:index " << lv2port::kEvents << " ;\n"
         << "        lv2:symbol \"" << lv2port::kEventsSymbol << "\" ;\n"
         << "        lv2:name \"Tempo and transport\" ;\n"
         << "        atom:bufferType atom:Sequence ;\n"
         << "        atom:supports time:Position ;\n"
         << "        lv2:portProperty lv2:connectionOptional\n    ]";
    return port.str();
}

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

// The licence in LICENSE, by its SPDX identifier, as the LV2 libraries name theirs.
const char* const kLicense = "https://spdx.org/licenses/ISC";

std::string presetUri(const FactoryPreset& preset) {
    return std::string(lv2port::kPresetPrefix) + preset.slug;
}

std::string manifest() {
    std::ostringstream out;
    out << kPrefixes << "<" << lv2port::kUri << ">\n    a lv2:Plugin ;\n    lv2:binary <"
        << lv2port::kBinary << "> ;\n    rdfs:seeAlso <" << lv2port::kDescription << "> .\n";
    for (const FactoryPreset& preset : kFactoryPresets) {
        out << "\n<" << presetUri(preset) << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
            << lv2port::kUri << "> ;\n    rdfs:seeAlso <" << lv2port::kPresets << "> .\n";
    }
    return out.str();
}

// The plug-in is a DOAP project too, as the maintainer is a project's property. Hosts show the
// maintainer's name beside the plug-in's ("by ...") and sort by it; with none they show "Unknown"
// or "n/a". DOAP's range for a maintainer is foaf:Person, which the validators hold the node to,
// so the project's name stands in a Person node.
std::string description() {
    std::ostringstream out;
    out << kPrefixes << "<" << lv2port::kUri << ">\n"
        << "    a lv2:Plugin , lv2:FlangerPlugin , doap:Project ;\n"
        << "    doap:name \"Tavrenix\" ;\n"
        << "    doap:maintainer [\n"
        << "        a foaf:Person ;\n"
        << "        foaf:name \"Tavrenix\"\n"
        << "    ] ;\n"
        << "    doap:license <" << kLicense << "> ;\n"
        << "    rdfs:comment \"A swept delay: the input and a fed-back part of the echo go into a "
           "short delay line whose length a slow triangle or raised-cosine sweep moves up and "
           "down.\" ;\n"
        << "    lv2:minorVersion " << TAVRENIX_VERSION_MINOR << " ;\n"
        << "    lv2:microVersion " << TAVRENIX_VERSION_PATCH << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
        << "    pg:mainInput <" << lv2port::kUri << "#in> ;\n"
        << "    pg:mainOutput <" << lv2port::kUri << "#out> ;\n"
        << "    lv2:port\n"
        << audioPort(lv2port::kInput, "InputPort", "in", "In", "#in", "center") << " ,\n"
        << audioPort(lv2port::kLeft, "OutputPort", "out_left", "Left", "#out", "left") << " ,\n"
        << audioPort(lv2port::kRight, "OutputPort", "out_right", "Right", "#out", "right");
    for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
        out << " ,\n" << controlPort(parameter);
    }
    out << " ,\n"
        << syncPort() << " ,\n"
        << eventsPort() << " .\n\n"
        << "<" << lv2port::kUri << "#in>\n    a pg:MonoGroup , pg:InputGroup ;\n"
        << "    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n"
        << "<" << lv2port::kUri << "#out>\n    a pg:StereoGroup , pg:OutputGroup ;\n"
        << "    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" ;\n"
        << "    pg:source <" << lv2port::kUri << "#in> .\n";
    return out.str();
}

// Each factory preset with every parameter's value; Sync is left as it stands.
std::string presets() {
    std::ostringstream out;
    out << kPrefixes;
    for (const FactoryPreset& preset : kFactoryPresets) {
        out << "<" << presetUri(preset) << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
            << lv2port::kUri << "> ;\n    rdfs:label \"" << preset.label << "\" ;\n    lv2:port";
        for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
            out << (parameter == 0 ? " " : " ,\n        ") << "[ lv2:symbol \""
                << kParameters[parameter].symbol << "\" ; pset:value "
                << number(preset.values[parameter]) << " ]";
        }
        out << " .\n\n";
    }
    return out.str();
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::cerr << "tavrenix-lv2-ttl: cannot write " << path << "\n";
    return static_cast<bool>(file);
}

}  // namespace
}  // namespace tavrenix

int main(int argc, char** argv) {
    using namespace tavrenix;
    if (argc != 2) {
        std::cerr << "usage: tavrenix-lv2-ttl BUNDLE_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = write(folder + "/manifest.ttl", manifest()) &&
                    write(folder + "/" + lv2port::kDescription, description()) &&
                    write(folder + "/" + lv2port::kPresets, presets());
    return ok ? 0 : 1;
}
