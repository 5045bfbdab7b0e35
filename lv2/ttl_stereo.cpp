// The stereo plug-in as hosts read it: a stereo input group and a stereo output group, left and
// right designated, the mono plug-in's controls but Spread in PAN's place, Sync and the atom
// input; its factory presets (params/stereo_presets.h), each with every control but Sync.
#include "lv2/ttl_stereo.h"

#include <sstream>

#include "lv2/ports.h"
#include "lv2/ttl_text.h"
#include "params/parameters.h"
#include "params/spread.h"
#include "params/stereo_presets.h"

namespace tavrenix {
namespace {

// A label's place in the array is its mark's number, and enumerationPort writes that place as the
// scale point's value. The array only borrows the table's strings.
std::string spreadPort() {
    const char* labels[kNumSpreadMarks];
    for (int32_t mark = 0; mark < kNumSpreadMarks; ++mark) labels[mark] = kSpreadMarks[mark].label;
    return ttl::enumerationPort(lv2stereo::kSpread, kSpreadSymbol, kSpreadName, kDefaultSpread,
                                labels, kNumSpreadMarks);
}

// Leaves its last property open: the caller ends the group with " ." or goes on with " ;" and a
// further property, as the output group does to name its pg:source.
std::string group(const char* fragment, const char* kind, const char* symbol, const char* label) {
    return std::string("<") + lv2stereo::kUri + fragment + ">\n    a pg:StereoGroup , pg:" + kind +
           " ;\n    lv2:symbol \"" + symbol + "\" ;\n    rdfs:label \"" + label + "\"";
}

// Both the presets' text and the list for the manifest take the URI from here, so that the two
// name the same subject.
std::string presetUri(const StereoPreset& preset) {
    return std::string(lv2stereo::kPresetPrefix) + preset.slug;
}

}  // namespace

std::string stereoDescription() {
    const char* uri = lv2stereo::kUri;
    std::ostringstream out;
    // The header stops after lv2:port, so the first port follows it bare and the later ones are
    // each preceded by a comma.
    out << ttl::pluginHeader(uri, "Tavrenix Stereo",
                             "The swept delay on each of two sides, the right side's sweep Spread "
                             "ahead of the left's along its course.")
        << ttl::audioPort(uri, lv2stereo::kInLeft, "InputPort", "in_left", "Left In", "#in", "left")
        << " ,\n"
        << ttl::audioPort(uri, lv2stereo::kInRight, "InputPort", "in_right", "Right In", "#in",
                          "right")
        << " ,\n"
        << ttl::audioPort(uri, lv2stereo::kOutLeft, "OutputPort", "out_left", "Left", "#out",
                          "left")
        << " ,\n"
        << ttl::audioPort(uri, lv2stereo::kOutRight, "OutputPort", "out_right", "Right", "#out",
                          "right");
    // Each control carries its own port index, so Spread can be written at PAN's turn without
    // moving the others.
    for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
        out << " ,\n"
            << (parameter == kPan ? spreadPort()
                                  : ttl::controlPort(parameter, lv2stereo::controlPort(parameter)));
    }
    // The full stop after the atom input closes the plug-in's statements. The groups follow as
    // subjects of their own: their fragments must match those given to audioPort and those
    // pluginHeader names as main groups.
    out << " ,\n"
        << ttl::syncPort(lv2stereo::kSync) << " ,\n"
        << ttl::eventsPort(lv2stereo::kEvents) << " .\n\n"
        << group("#in", "InputGroup", "in", "Input") << " .\n\n"
        << group("#out", "OutputGroup", "out", "Output") << " ;\n"
        << "    pg:source <" << uri << "#in> .\n";
    return out.str();
}

std::string stereoPresetsText() {
    std::ostringstream out;
    for (const StereoPreset& preset : kStereoPresets) {
        out << ttl::presetHead(presetUri(preset), lv2stereo::kUri, preset.label);
        for (int32_t parameter = 0; parameter < kNumParams; ++parameter) {
            // Spread is written with a comma before it, which holds as long as PAN is not
            // parameter 0, the one that opens the list.
            if (parameter == kPan) {
                out << ttl::presetValue(false, kSpreadSymbol, static_cast<float>(preset.spread));
            } else {
                out << ttl::presetValue(parameter == 0, kParameters[parameter].symbol,
                                        preset.values[parameter]);
            }
        }
        out << " .\n\n";
    }
    return out.str();
}

std::vector<std::string> stereoPresetUris() {
    std::vector<std::string> uris;
    for (const StereoPreset& preset : kStereoPresets) uris.push_back(presetUri(preset));
    return uris;
}

}  // namespace tavrenix
