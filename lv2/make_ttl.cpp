// Writes the LV2 bundle's metadata, manifest.ttl and tavrenix.ttl, into the folder it is given.
// Run at build time: the port names, symbols and marks come from the parameter table, the
// defaults from a fresh instance of the effect itself (program 0, read back as a host would) and
// the layout from lv2/ports.h, so that the LV2 and VST editions cannot drift apart.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "core/sweep_delay_core.h"
#include "lv2/ports.h"
#include "params/parameters.h"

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

std::string audioPort(uint32_t index, const char* direction, const char* symbol, const char* name) {
    std::ostringstream port;
    port << "    [\n        a lv2:" << direction << " , lv2:AudioPort ;\n"
         << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
         << "        lv2:name \"" << name << "\"\n    ]";
    return port.str();
}

std::string scalePoint(const std::string& label, float value) {
    return "[ rdfs:label \"" + label + "\" ; rdf:value " + number(value) + " ]";
}

std::string controlPort(const SweepDelayCore& effect, int32_t parameter) {
    const Parameter& row = kParameters[parameter];
    const float start = effect.getParameter(parameter);
    std::ostringstream port;
    port << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
         << "        lv2:index " << lv2port::controlPort(parameter) << " ;\n"
         << "        lv2:symbol \"" << row.symbol << "\" ;\n"
         << "        lv2:name \"" << trimmed(row.name) << "\" ;\n"
         << "        lv2:default " << number(start) << " ;\n"
         << "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0";
    if (row.shown == Shown::SweepMode) {
        port << " ;\n        lv2:portProperty lv2:enumeration";
    }
    for (const ScalePoint& point : row.points) {
        float value = point.value;
        // A mode's band that holds the default is marked at the default itself, so that a host
        // offering only the marks finds the starting value among them.
        if (row.shown == Shown::SweepMode && sweepModeFor(value) == sweepModeFor(start)) {
            value = start;
        }
        port << " ;\n        lv2:scalePoint " << scalePoint(trimmed(point.label), value);
    }
    port << "\n    ]";
    return port.str();
}

const char* const kPrefixes =
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n\n";

std::string manifest() {
    std::ostringstream out;
    out << kPrefixes << "<" << lv2port::kUri << ">\n    a lv2:Plugin ;\n    lv2:binary <"
        << lv2port::kBinary << "> ;\n    rdfs:seeAlso <" << lv2port::kDescription << "> .\n";
    return out.str();
}

std::string description() {
    const SweepDelayCore effect;
    std::ostringstream out;
    out << kPrefixes << "<" << lv2port::kUri << ">\n"
        << "    a lv2:Plugin , lv2:FlangerPlugin ;\n"
        << "    doap:name \"Tavrenix\" ;\n"
        << "    rdfs:comment \"A swept delay: the input and a fed-back part of the echo go into a "
           "short delay line whose length a slow triangle or raised-cosine sweep moves up and "
           "down.\" ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable ;\n"
        << "    lv2:port\n"
        << audioPort(lv2port::kInput, "InputPort", "in", "In") << " ,\n"
        << audioPort(lv2port::kLeft, "OutputPort", "out_left", "Left") << " ,\n"
        << audioPort(lv2port::kRight, "OutputPort", "out_right", "Right");
    for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
        out << " ,\n" << controlPort(effect, parameter);
    }
    out << " .\n";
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

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tavrenix-lv2-ttl BUNDLE_FOLDER\n";
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = write(folder + "/manifest.ttl", manifest()) &&
                    write(folder + "/" + lv2port::kDescription, description());
    return ok ? 0 : 1;
}
