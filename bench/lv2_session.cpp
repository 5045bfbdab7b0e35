/*
 * Drives an LV2 plug-in for the bench and prints what it says about itself. Opening a plug-in
 * makes a short-lived probe session, checks its channel counts and resolves the chosen controls
 * against its description, then returns a maker that holds the settings. The maker starts a
 * session for each block size asked of it, and that session owns its plug-in instance from
 * activation to deactivation. Running a session feeds input block by block, switching the moving
 * controls before each call.
 */
#include "bench/lv2_session.h"

#include <cstdio>
#include <sstream>

#include "bench/text.h"

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

// As for VST: more channels than this is not a plug-in this tool can feed sensibly.
constexpr int32_t kMaxChannels = 64;

// Six significant digits with trailing zeros dropped: 0.5f gives "0.5" and 1234567 gives
// "1.23457e+06".
std::string number(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

std::string optionalNumber(const std::optional<float>& value) {
    return value ? number(*value) : std::string("?");
}

// Keeps its own copies of the URI and the resolved control lists, so it outlives the probe they
// were checked on and can start one session after another with the same values.
class Lv2Maker final : public SessionMaker {
public:
    Lv2Maker(std::string uri, std::vector<std::pair<int32_t, float>> controls,
             std::vector<std::pair<int32_t, float>> otherBlocks, float rate)
        : uri_(std::move(uri)),
          controls_(std::move(controls)),
          otherBlocks_(std::move(otherBlocks)),
          rate_(rate) {}

    std::unique_ptr<Session> start(int32_t block, std::string& error) const override {
        return Lv2Session::start(uri_, controls_, rate_, block, error, otherBlocks_);
    }

private:
    std::string uri_;
    std::vector<std::pair<int32_t, float>> controls_;
    std::vector<std::pair<int32_t, float>> otherBlocks_;
    float rate_;
};

}  // namespace

std::unique_ptr<Lv2Session> Lv2Session::start(
    const std::string& uri, const std::vector<std::pair<int32_t, float>>& controls, float rate,
    int32_t block, std::string& error, const std::vector<std::pair<int32_t, float>>& otherBlocks) {
    resetFloatEnvironment();
    auto effect = fxhost::openEffect(uri, fxhost::OpenSettings{rate, block}, error);
    if (!effect) {
        resetFloatEnvironment();
        return nullptr;
    }
    if (!effect->offers(AudioPath::Run)) {
        error = "plug-in " + uri + " is not an LV2 plug-in (it has no run call)";
        return nullptr;
    }
    // The starting values go in before activation, so the plug-in is never activated with other
    // values than the run asks for.
    for (const auto& [index, value] : controls) effect->setControl(index, value);
    effect->activate();
    std::unique_ptr<Lv2Session> session(new Lv2Session(std::move(effect), block));
    // The even-block value is read back after the starting values are set. A control set to 0.2
    // with 0.8 as its other value therefore runs 0.2, 0.8, 0.2 and so on, and one left unset
    // alternates with the value it already holds.
    for (const auto& [index, other] : otherBlocks) {
        session->evenBlocks_.emplace_back(index, session->effect_->control(index));
        session->oddBlocks_.emplace_back(index, other);
    }
    session->settleEnvironment();
    return session;
}

// The base is initialised before effect_, so the channel counts are read from the parameter before
// it is moved from.
Lv2Session::Lv2Session(std::unique_ptr<fxhost::Effect> effect, int32_t block)
    : Session(effect->numInputs(), effect->numOutputs(), block), effect_(std::move(effect)) {}

// The instance is destroyed here rather than with the members, so that the reset comes after the
// last of the plug-in's code has run.
Lv2Session::~Lv2Session() {
    effect_->deactivate();
    effect_.reset();
    resetFloatEnvironment();
}

// Runs whole blocks, so frames is rounded up: 1000 frames in blocks of 512 make two calls and 1024
// samples.
void Lv2Session::run(AudioPath, int64_t frames) {
    fxhost::Effect& effect = *effect_;
    for (int64_t done = 0; done < frames; done += block_) {
        nextInputs();
        if (!oddBlocks_.empty()) {
            for (const auto& [index, value] : (blocks_ % 2 == 0 ? evenBlocks_ : oddBlocks_)) {
                effect.setControl(index, value);
            }
            // The count carries over from one run to the next, so the alternation goes on where it
            // stopped instead of restarting on an even block.
            ++blocks_;
        }
        effect.run(AudioPath::Run, inputPointers_.data(), outputPointers_.data(), block_);
    }
    settleEnvironment();
}

std::unique_ptr<SessionMaker> openLv2Plugin(const PluginChoice& choice, const Settings& settings,
                                            PluginReport& report, Failure& failure) {
    std::string& error = failure.message;
    // The host keeps the thread's modes across loading and making the plug-in, so a change
    // made there never reaches the tool: only the calls can show one.
    report.changedEnvironmentOnLoad = false;
    // Needs at least one block size, which measure checks before opening anything. No controls are
    // passed, as they can't be resolved until the description is at hand.
    std::unique_ptr<Lv2Session> probe =
        Lv2Session::start(choice.path, {}, settings.sampleRate, settings.blockSizes.front(), error);
    if (!probe) return nullptr;
    const fxhost::Description& description = probe->effect().description();
    report.inputs = probe->effect().numInputs();
    report.outputs = probe->effect().numOutputs();
    // No inputs is accepted, but without an output there would be nothing to measure.
    if (report.inputs > kMaxChannels || report.outputs < 1 || report.outputs > kMaxChannels) {
        error = "plug-in " + choice.path + " has " + std::to_string(report.inputs) +
                " audio inputs and " + std::to_string(report.outputs) +
                " audio outputs; can measure 0 to " + std::to_string(kMaxChannels) +
                " inputs and 1 to " + std::to_string(kMaxChannels) + " outputs";
        return nullptr;
    }
    std::vector<std::pair<int32_t, float>> controls;
    std::vector<std::pair<int32_t, float>> otherBlocks;
    // A copy of the choice with the moving values in place of the fixed ones, so both lists pass
    // through the same checks.
    PluginChoice moving = choice;
    moving.controls = choice.otherBlocks;
    if (!resolveControls(choice, description, controls, error) ||
        !resolveControls(moving, description, otherBlocks, error)) {
        failure.commandLine = true;
        return nullptr;
    }
    report.canReplace = false;
    report.name = description.name.empty() ? description.id : description.name;
    return std::make_unique<Lv2Maker>(choice.path, std::move(controls), std::move(otherBlocks),
                                      settings.sampleRate);
}

// The rate and block size merely serve to make an instance; no audio is run. On failure text is
// left untouched.
bool describeLv2(const std::string& uri, std::string& text, std::string& error) {
    std::unique_ptr<Lv2Session> session = Lv2Session::start(uri, {}, 44100.0f, 512, error);
    if (!session) return false;
    const fxhost::Description& d = session->effect().description();
    std::ostringstream out;
    out << uri << "\n";
    out << "  uri: " << d.id << "\n";
    out << "  name: " << d.name << "\n";
    out << "  class: " << d.pluginClass << "\n";
    out << "  bundle: " << d.bundle << "\n";
    out << "  audio inputs: " << d.audioInputs.size() << ", outputs: " << d.audioOutputs.size()
        << ", other ports: " << d.otherPorts.size() << "\n";
    out << "  paths: run\n";
    out << "  controls: " << d.controls.size() << " (symbol=VALUE in the port's own units)\n";
    for (const fxhost::Control& c : d.controls) {
        out << "  " << padLeft(std::to_string(c.index), 3) << "  " << padRight(c.symbol, 16) << " "
            << padRight(c.name, 20) << " default " << optionalNumber(c.defaultValue) << ", "
            << optionalNumber(c.minimum) << " to " << optionalNumber(c.maximum)
            << (c.unit.empty() ? "" : " " + c.unit);
        // Points valued 0 and 1, labelled Off and On, come out as "(0 Off, 1 On)"; a control
        // without any gets no brackets.
        std::string points;
        for (const fxhost::ScalePoint& p : c.scalePoints) {
            points += (points.empty() ? "" : ", ") + number(p.value) + " " + p.label;
        }
        if (!points.empty()) out << " (" << points << ")";
        out << "\n";
    }
    text = out.str();
    return true;
}

}  // namespace tavrenix::bench
