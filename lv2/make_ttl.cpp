// Writes the LV2 bundle's metadata, manifest.ttl, tavrenix.ttl, tavrenix-stereo.ttl and
// presets.ttl, into the folder it is given. Run at build time: the port names, symbols, units,
// ranges, defaults and marks come from the parameter table, the presets from the factory presets
// beside it, and the layout from lv2/ports.h, so that the LV2 and VST editions cannot drift apart.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "lv2/ports.h"
#include "lv2/ttl_stereo.h"
#include "lv2/ttl_text.h"
#include "params/parameters.h"
#include "params/presets.h"

namespace tavrenix {
namespace {

std::string presetUri(const FactoryPreset& preset) {
    return std::string(lv2port::kPresetPrefix) + preset.slug;
}

// A plug-in, in the bundle's one shared object.
std::string manifestPlugin(const char* uri, const char* description) {
    std::ostringstream out;
    out << "<" << uri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << lv2port::kBinary
        << "> ;\n    rdfs:seeAlso <" << description << "> .\n";
    return out.str();
}

std::string manifestPreset(const std::string& preset, const char* plugin) {
    return "\n<" + preset + ">\n    a pset:Preset ;\n    lv2:appliesTo <" + plugin +
           "> ;\n    rdfs:seeAlso <" + lv2port::kPresets + "> .\n";
}

std::string manifest() {
    std::string out = ttl::kPrefixes;
    out += manifestPlugin(lv2port::kUri, lv2port::kDescription);
    for (const FactoryPreset& preset : kFactoryPresets) {
        out += manifestPreset(presetUri(preset), lv2port::kUri);
    }
    out += "\n" + manifestPlugin(lv2stereo::kUri, lv2stereo::kDescription);
    for (const std::string& preset : stereoPresetUris()) {
        out += manifestPreset(preset, lv2stereo::kUri);
    }
    return out;
}

// The mono input and the stereo pair of outputs, each in its port group, so that hosts wire them
// as one source and one stereo pair.
std::string description() {
    const char* uri = lv2port::kUri;
    std::ostringstream out;
    out << ttl::pluginHeader(uri, "Tavrenix",
                             "A swept delay: the input and a fed-back part of the echo go into a "
                             "short delay line whose length a slow triangle or raised-cosine sweep "
                             "moves up and down.")
        << ttl::audioPort(uri, lv2port::kInput, "InputPort", "in", "In", "#in", "center") << " ,\n"
        << ttl::audioPort(uri, lv2port::kLeft, "OutputPort", "out_left", "Left", "#out", "left")
        << " ,\n"
        << ttl::audioPort(uri, lv2port::kRight, "OutputPort", "out_right", "Right", "#out",
                          "right");
    for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
        out << " ,\n" << ttl::controlPort(parameter, lv2port::controlPort(parameter));
    }
    out << " ,\n"
        << ttl::syncPort(lv2port::kSync) << " ,\n"
        << ttl::eventsPort(lv2port::kEvents) << " .\n\n"
        << "<" << uri << "#in>\n    a pg:MonoGroup , pg:InputGroup ;\n"
        << "    lv2:symbol \"in\" ;\n    rdfs:label \"Input\" .\n\n"
        << "<" << uri << "#out>\n    a pg:StereoGroup , pg:OutputGroup ;\n"
        << "    lv2:symbol \"out\" ;\n    rdfs:label \"Output\" ;\n"
        << "    pg:source <" << uri << "#in> .\n";
    return out.str();
}

// Each factory preset with every parameter's value; Sync is left as it stands.
std::string presets() {
    std::ostringstream out;
    out << ttl::kPrefixes;
    for (const FactoryPreset& preset : kFactoryPresets) {
        out << ttl::presetHead(presetUri(preset), lv2port::kUri, preset.label);
        for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
            out << ttl::presetValue(parameter == 0, kParameters[parameter].symbol,
                                    preset.values[parameter]);
        }
        out << " .\n\n";
    }
    out << stereoPresetsText();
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
                    write(folder + "/" + lv2stereo::kDescription, stereoDescription()) &&
                    write(folder + "/" + lv2port::kPresets, presets());
    return ok ? 0 : 1;
}
