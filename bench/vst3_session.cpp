/*
 * Opens and describes VST 3 effects for the bench, and picks the opener for a choice of any
 * format. A VST 3 choice runs through the same one-call session as an LV2 one, so opening hands
 * over to openLv2Plugin. Describing starts such a session on the bundle, runs no audio, and turns
 * the effect's description into text. Nothing is kept here between calls.
 */
#include "bench/vst3_session.h"

#include <cstdio>
#include <sstream>

#include "bench/lv2_session.h"
#include "bench/text.h"
#include "bench/vst_session.h"

namespace tavrenix::bench {

namespace {

// A missing value prints as "?". Six significant digits are kept, so 0.5 stays "0.5" and 1234567
// becomes "1.23457e+06".
std::string number(const std::optional<float>& value) {
    if (!value) return "?";
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(*value));
    return text;
}

}  // namespace

std::unique_ptr<SessionMaker> openVst3Plugin(const PluginChoice& choice, const Settings& settings,
                                             PluginReport& report, Failure& failure) {
    // The run-call session, its controls resolved by title or ID (resolveControls knows the
    // choice's format).
    return openLv2Plugin(choice, settings, report, failure);
}

bool describeVst3(const std::string& bundle, std::string& text, std::string& error) {
    std::unique_ptr<Lv2Session> session = Lv2Session::start(bundle, {}, 44100.0f, 512, error);
    if (!session) return false;
    // The description may belong to the session's effect, so the session has to live until the
    // text is built.
    const fxhost::Description& d = session->effect().description();
    std::ostringstream out;
    out << bundle << "\n";
    out << "  name: " << d.name << "\n";
    out << "  vendor: " << d.vendor << "\n";
    out << "  category: " << d.pluginClass << " (" << d.subCategories << ")\n";
    out << "  module: " << d.bundle << "\n";
    out << "  audio inputs: " << d.audioInputs.size() << ", outputs: " << d.audioOutputs.size()
        << "\n";
    out << "  paths: run (process)\n";
    out << "  parameters: " << d.controls.size()
        << " (TITLE=VALUE or ID=VALUE in the parameter's own units)\n";
    for (const fxhost::Control& c : d.controls) {
        out << "  " << padLeft(std::to_string(c.port), 6) << "  " << padRight(c.name, 20)
            << " default " << number(c.defaultValue) << ", " << number(c.minimum) << " to "
            << number(c.maximum) << (c.unit.empty() ? "" : " " + c.unit);
        std::string labels;
        for (const fxhost::ScalePoint& p : c.scalePoints) {
            // Points 0 "Off" and 1 "On" give "0 Off, 1 On".
            labels += (labels.empty() ? "" : ", ") + number(p.value) + " " + p.label;
        }
        if (!labels.empty()) out << " (" << labels << ")";
        out << "\n";
    }
    // Assigned only here, so a failed start leaves the caller's text as it was.
    text = out.str();
    return true;
}

std::unique_ptr<SessionMaker> openPlugin(const PluginChoice& choice, const Settings& settings,
                                         PluginReport& report, Failure& failure) {
    // Whatever is neither VST 3 nor LV2 is opened as a VST effect.
    if (choice.vst3()) return openVst3Plugin(choice, settings, report, failure);
    if (choice.lv2()) return openLv2Plugin(choice, settings, report, failure);
    return openVstPlugin(choice, settings, report, failure);
}

}  // namespace tavrenix::bench
