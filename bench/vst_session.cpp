/*
 * Runs VST effects for the bench and describes them as text. openVstPlugin loads the library,
 * starts one probe session to check channels, parameters and process entries, and returns a maker
 * that starts a fresh instance for each requested block size. VstSession::start is the common way
 * in: it publishes the rate and block size for the host callback, then creates, sets up and
 * switches on the instance. Loading, starting and closing a plug-in can disturb the thread's
 * floating-point environment, so it is reset around them, and whether loading changed it is read
 * before the next reset.
 */
#include "bench/vst_session.h"

#include <array>
#include <sstream>

#include "bench/text.h"

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

// A plug-in reporting more channels than this is not one this tool can feed sensibly.
constexpr int32_t kMaxChannels = 64;
// Room for the text a plug-in writes in answer to a name request.
constexpr std::size_t kTextBuffer = 256;

// The rate and block size of the instance being set up. Sessions are started on one thread.
float gHostRate = 44100.0f;
int32_t gHostBlock = 512;

// The buffer starts zeroed, so a plug-in that writes nothing yields an empty string, which
// openVstPlugin's fallback names rely on. The last byte is set to zero so that building the string
// cannot read past the buffer.
std::string effectText(const vsthost::PluginInstance& instance, int32_t opcode) {
    std::array<char, kTextBuffer> buffer{};
    instance.dispatch(opcode, 0, 0, buffer.data());
    buffer.back() = '\0';
    return std::string(buffer.data());
}

// "/usr/lib/a.so" gives "a.so"; a path ending in a slash gives an empty string.
std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Holds its own copy of the choice and a share of the library, so sessions can be started long
// after openVstPlugin has returned and its probe instance is gone.
class VstMaker final : public SessionMaker {
public:
    VstMaker(std::shared_ptr<vsthost::PluginLibrary> library, PluginChoice choice, float rate)
        : library_(std::move(library)), choice_(std::move(choice)), rate_(rate) {}

    std::unique_ptr<Session> start(int32_t block, std::string& error) const override {
        return VstSession::start(library_, choice_.parameters, rate_, block, error);
    }

private:
    std::shared_ptr<vsthost::PluginLibrary> library_;
    PluginChoice choice_;
    float rate_;
};

}  // namespace

intptr_t sessionHostCallback(AEffect* effect, int32_t opcode, int32_t index, intptr_t value,
                             void* ptr, float opt) {
    switch (opcode) {
        case audioMasterGetSampleRate:
            // The answer is an integer, so a fractional rate loses its fraction here;
            // setSampleRate in start passes the full value.
            return static_cast<intptr_t>(gHostRate);
        case audioMasterGetBlockSize:
            return gHostBlock;
        default:
            return vsthost::defaultHostCallback(effect, opcode, index, value, ptr, opt);
    }
}

std::unique_ptr<VstSession> VstSession::start(
    const std::shared_ptr<vsthost::PluginLibrary>& library,
    const std::vector<std::pair<int32_t, float>>& parameters, float rate, int32_t block,
    std::string& error) {
    // Set before create, since the plug-in may call back from inside it. Each start overwrites
    // both, so an older session still alive would be answered with the newest values.
    gHostRate = rate;
    gHostBlock = block;
    resetFloatEnvironment();
    auto instance = vsthost::PluginInstance::create(library, error, sessionHostCallback);
    if (!instance) {
        resetFloatEnvironment();
        return nullptr;
    }
    instance->open();
    // Told directly as well, because a plug-in need not ask the callback. Rate, block size and
    // parameters all arrive while the effect is still switched off.
    instance->setSampleRate(rate);
    instance->setBlockSize(block);
    for (const auto& [index, value] : parameters) {
        instance->setParameter(index, value);
    }
    instance->resume();
    // The constructor is private, so make_unique could not reach it.
    std::unique_ptr<VstSession> session(new VstSession(std::move(instance), block));
    session->settleEnvironment();
    return session;
}

// The base reads the channel counts before the instance is moved from. The record and both entries
// are then read through instance_, so the members must stay declared in this order. The entries
// are fetched once, and runBlock calls them without looking them up again.
VstSession::VstSession(std::unique_ptr<vsthost::PluginInstance> instance, int32_t block)
    : Session(instance->numInputs(), instance->numOutputs(), block),
      instance_(std::move(instance)),
      record_(instance_->effect()),
      replacing_(record_->processReplacing),
      accumulating_(record_->process) {}

VstSession::~VstSession() {
    instance_->suspend();
    // Destroyed here rather than with the members, so that the reset below comes after the
    // plug-in's closing code has run.
    instance_.reset();
    resetFloatEnvironment();
}

void VstSession::run(AudioPath path, int64_t frames) {
    // Whole blocks only: 1000 frames at a block of 512 run two blocks, 1024 frames. The block size
    // must be above zero or the loop would not end.
    for (int64_t done = 0; done < frames; done += block_) runBlock(path);
    settleEnvironment();
}

std::unique_ptr<SessionMaker> openVstPlugin(const PluginChoice& choice, const Settings& settings,
                                            PluginReport& report, Failure& failure) {
    // An alias, so each message written below lands in the caller's failure.
    std::string& error = failure.message;
    resetFloatEnvironment();
    auto library = vsthost::PluginLibrary::open(choice.path, error);
    // Read before the reset on the next line, which would wipe out what loading changed.
    report.changedEnvironmentOnLoad = !floatEnvironmentIsDefault();
    resetFloatEnvironment();
    if (!library) return nullptr;
    // The probe uses the first block size, so the settings must list at least one. It is closed
    // when this function returns.
    std::unique_ptr<VstSession> session = VstSession::start(
        library, choice.parameters, settings.sampleRate, settings.blockSizes.front(), error);
    if (!session) return nullptr;
    const vsthost::PluginInstance& instance = session->instance();
    report.inputs = instance.numInputs();
    report.outputs = instance.numOutputs();
    // An effect without inputs can be measured, one without outputs cannot.
    if (report.inputs < 0 || report.inputs > kMaxChannels || report.outputs < 1 ||
        report.outputs > kMaxChannels) {
        error = "plug-in " + choice.path + " reports " + std::to_string(report.inputs) +
                " inputs and " + std::to_string(report.outputs) + " outputs; can measure 0 to " +
                std::to_string(kMaxChannels) + " inputs and 1 to " + std::to_string(kMaxChannels) +
                " outputs";
        return nullptr;
    }
    for (const auto& parameter : choice.parameters) {
        if (parameter.first >= instance.numParams()) {
            error = "plug-in " + choice.path + " has " + std::to_string(instance.numParams()) +
                    " parameters; there is no parameter " + std::to_string(parameter.first);
            failure.commandLine = true;
            return nullptr;
        }
    }
    // The accumulating entry is required, while a missing replacing entry only clears canReplace
    // below.
    if (instance.effect()->process == nullptr) {
        error = "plug-in " + choice.path + " has no accumulating process entry";
        return nullptr;
    }
    // The flag alone is not enough: runBlock calls the entry directly, so a null one must not be
    // reported as usable.
    report.canReplace = instance.canReplace() && instance.effect()->processReplacing != nullptr;
    report.name = effectText(instance, effGetEffectName);
    if (report.name.empty()) report.name = effectText(instance, effGetProductString);
    if (report.name.empty()) report.name = baseName(choice.path);
    return std::make_unique<VstMaker>(library, choice, settings.sampleRate);
}

bool describeVst(const std::string& path, std::string& text, std::string& error) {
    resetFloatEnvironment();
    auto library = vsthost::PluginLibrary::open(path, error);
    // Taken before VstSession::start, which resets the environment first.
    const bool changedOnLoad = !floatEnvironmentIsDefault();
    if (!library) return false;
    std::unique_ptr<VstSession> session = VstSession::start(library, {}, 44100.0f, 512, error);
    if (!session) return false;
    const vsthost::PluginInstance& instance = session->instance();
    std::ostringstream out;
    out << path << "\n";
    out << "  name: " << effectText(instance, effGetEffectName) << "\n";
    out << "  vendor: " << effectText(instance, effGetVendorString) << "\n";
    out << "  product: " << effectText(instance, effGetProductString) << "\n";
    out << "  unique id: " << vsthost::uniqueIdText(instance.effect()->uniqueID) << "\n";
    out << "  inputs: " << instance.numInputs() << ", outputs: " << instance.numOutputs() << "\n";
    out << "  paths: accumulating" << (instance.canReplace() ? ", replacing" : "") << "\n";
    out << "  programs: " << instance.numPrograms() << ", parameters: " << instance.numParams()
        << "\n";
    // Loading and starting are reported apart: the first from the flag saved above, the second
    // from the session itself.
    out << "  floating-point environment: "
        << (changedOnLoad ? "changed when the library was loaded" : "left alone when loaded")
        << (session->changedFloatEnvironment() ? ", changed by opening or switching on" : "")
        << "\n";
    // Values are the ones the effect opens with, as the session was started with no parameters
    // set.
    for (int32_t i = 0; i < instance.numParams(); ++i) {
        out << "  " << padLeft(std::to_string(i), 3) << "  "
            << padRight(instance.parameterName(i), 24) << " = "
            << fixed(static_cast<double>(instance.getParameter(i)), 4) << "  ("
            << instance.parameterDisplay(i) << " " << instance.parameterLabel(i) << ")\n";
    }
    text = out.str();
    return true;
}

}  // namespace tavrenix::bench
