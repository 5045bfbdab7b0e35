#include "bench/measure.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "bench/session.h"
#include "host/vst_host.h"

// Counting instructions needs valgrind's client requests; without the header the tool times only.
#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAVRENIX_BENCH_CALLGRIND 1
#endif
#endif

namespace bench {

namespace {

// A plug-in reporting more channels than this is not one this tool can feed sensibly.
constexpr int32_t kMaxChannels = 64;
constexpr uint32_t kNoiseSeed = 0x7a3f19u;
// Untimed audio before the first noise repetition: lets caches, branch predictors and any
// lazily built state of the plug-in settle.
constexpr double kWarmUpSeconds = 0.25;
// Room for the text a plug-in writes in answer to a name request.
constexpr std::size_t kTextBuffer = 256;

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool parseIndex(const std::string& text, int32_t& index) {
    if (text.empty() || text.size() > 6) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    index = static_cast<int32_t>(std::stol(text));
    return true;
}

bool parseValue(const std::string& text, float& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

std::string effectText(const vsthost::PluginInstance& instance, int32_t opcode) {
    std::array<char, kTextBuffer> buffer{};
    instance.dispatch(opcode, 0, 0, buffer.data());
    buffer.back() = '\0';
    return std::string(buffer.data());
}

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Loaded {
    std::shared_ptr<vsthost::PluginLibrary> library;
    std::size_t report;  // index of the plug-in's report, which holds its choice
};

// What the plug-in's record says, checked before any audio is sent.
bool inspect(const std::shared_ptr<vsthost::PluginLibrary>& library, const PluginChoice& choice,
             const Settings& settings, PluginReport& report, std::string& error) {
    std::unique_ptr<Session> session = Session::start(
        library, choice.parameters, settings.sampleRate, settings.blockSizes.front(), error);
    if (!session) return false;
    const vsthost::PluginInstance& instance = session->instance();
    report.inputs = instance.numInputs();
    report.outputs = instance.numOutputs();
    if (report.inputs < 0 || report.inputs > kMaxChannels || report.outputs < 1 ||
        report.outputs > kMaxChannels) {
        error = "plug-in " + choice.path + " reports " + std::to_string(report.inputs) +
                " inputs and " + std::to_string(report.outputs) + " outputs; can measure 0 to " +
                std::to_string(kMaxChannels) + " inputs and 1 to " + std::to_string(kMaxChannels) +
                " outputs";
        return false;
    }
    for (const auto& parameter : choice.parameters) {
        if (parameter.first >= instance.numParams()) {
            error = "plug-in " + choice.path + " has " + std::to_string(instance.numParams()) +
                    " parameters; there is no parameter " + std::to_string(parameter.first);
            return false;
        }
    }
    if (instance.effect()->process == nullptr) {
        error = "plug-in " + choice.path + " has no accumulating process entry";
        return false;
    }
    report.canReplace = instance.canReplace() && instance.effect()->processReplacing != nullptr;
    report.name = effectText(instance, effGetEffectName);
    if (report.name.empty()) report.name = effectText(instance, effGetProductString);
    if (report.name.empty()) report.name = baseName(choice.path);
    return true;
}

std::string fixed(double value, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// Two significant decimals at least, whatever the size of the figure.
std::string figure(double value) {
    if (value >= 100.0) return fixed(value, 0);
    if (value >= 10.0) return fixed(value, 1);
    return fixed(value, 2);
}

std::string padLeft(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padRight(const std::string& text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Lays out rows of cells as columns, each as wide as its widest entry; the first column is
// left-aligned, the rest right-aligned, separated by " | " after the first.
std::string layOut(const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        if (widths.size() < row.size()) widths.resize(row.size(), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i == 0) {
                line += padRight(row[i], widths[i]);
            } else {
                line += " | " + padLeft(row[i], widths[i]);
            }
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line + "\n";
    }
    return text;
}

std::string choiceText(const PluginChoice& choice) {
    std::string text;
    for (const auto& [index, value] : choice.parameters) {
        char item[64];
        std::snprintf(item, sizeof item, "%s%d=%g", text.empty() ? "" : ",", index,
                      static_cast<double>(value));
        text += item;
    }
    return text.empty() ? "defaults" : text;
}

const AudioPath kPaths[] = {AudioPath::Replacing, AudioPath::Accumulating};

std::string caseLabel(std::size_t report, AudioPath path, Signal signal, int32_t block,
                      int64_t frames) {
    return "tavrenix-bench plugin=" + std::to_string(report + 1) + " path=" + pathName(path) +
           " signal=" + signalName(signal) + " block=" + std::to_string(block) +
           " frames=" + std::to_string(frames);
}

bool underCallgrind() {
#if defined(TAVRENIX_BENCH_CALLGRIND)
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// The case's audio alone is collected and written out as a dump of its own, labelled.
void countInstructionsOf(Session& session, AudioPath path, int64_t frames,
                         const std::string& label) {
#if defined(TAVRENIX_BENCH_CALLGRIND)
    CALLGRIND_ZERO_STATS;
    CALLGRIND_TOGGLE_COLLECT;
    session.run(path, frames);
    CALLGRIND_TOGGLE_COLLECT;
    CALLGRIND_DUMP_STATS_AT(label.c_str());
#else
    (void)session;
    (void)path;
    (void)frames;
    (void)label;
#endif
}

}  // namespace

bool parsePluginChoice(const std::string& text, PluginChoice& choice, std::string& error) {
    choice = PluginChoice{};
    const std::size_t at = text.find_last_of('@');
    if (at == std::string::npos || isFile(text)) {
        choice.path = text;
        if (choice.path.empty()) {
            error = "empty plug-in path";
            return false;
        }
        return true;
    }
    choice.path = text.substr(0, at);
    if (choice.path.empty()) {
        error = "plug-in argument '" + text + "' has no path before '@'";
        return false;
    }
    std::stringstream list(text.substr(at + 1));
    std::string item;
    bool any = false;
    while (std::getline(list, item, ',')) {
        const std::size_t eq = item.find('=');
        int32_t index = 0;
        float value = 0.0f;
        if (eq == std::string::npos || !parseIndex(item.substr(0, eq), index) ||
            !parseValue(item.substr(eq + 1), value)) {
            error = "plug-in argument '" + text + "': '" + item +
                    "' is not INDEX=VALUE (a parameter number and a finite value)";
            return false;
        }
        choice.parameters.emplace_back(index, value);
        any = true;
    }
    if (!any) {
        error = "plug-in argument '" + text + "' has no INDEX=VALUE after '@'";
        return false;
    }
    return true;
}

const char* signalName(Signal signal) { return signal == Signal::Noise ? "noise" : "tail"; }

int64_t framesPerRepetition(const Settings& settings, int32_t blockSize) {
    const double frames = std::ceil(settings.seconds * settings.sampleRate / blockSize);
    return std::max<int64_t>(1, static_cast<int64_t>(frames)) * blockSize;
}

Summary summarise(std::vector<double> figures) {
    Summary s;
    if (figures.empty()) return s;
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    s.min = figures.front();
    s.max = figures.back();
    s.median = n % 2 == 1 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2.0;
    return s;
}

const Cell* PluginReport::find(AudioPath path, Signal signal, int32_t blockSize) const {
    for (const Cell& cell : cells) {
        if (cell.path == path && cell.signal == signal && cell.blockSize == blockSize) return &cell;
    }
    return nullptr;
}

bool measure(const std::vector<PluginChoice>& choices, const Settings& settings,
             std::vector<PluginReport>& reports, std::string& error,
             void (*progress)(const std::string& line)) {
    reports.clear();
    if (choices.empty() || settings.blockSizes.empty() || settings.repetitions < 1 ||
        !(settings.seconds > 0.0) || !(settings.sampleRate > 0.0f) || !(settings.tailLead >= 0.0)) {
        error = "nothing to measure: give plug-ins, block sizes, repetitions and a duration";
        return false;
    }
    if (settings.countInstructions && !underCallgrind()) {
        error =
            "--instructions counts through callgrind: run under valgrind --tool=callgrind "
            "--collect-atstart=no";
        return false;
    }
    std::vector<Loaded> loaded;
    for (const PluginChoice& choice : choices) {
        resetFloatEnvironment();
        auto library = vsthost::PluginLibrary::open(choice.path, error);
        PluginReport report;
        report.changedEnvironmentOnLoad = !floatEnvironmentIsDefault();
        resetFloatEnvironment();
        if (!library) return false;
        report.choice = choice;
        if (!inspect(library, choice, settings, report, error)) return false;
        reports.push_back(report);
        loaded.push_back(Loaded{library, reports.size() - 1});
    }

    std::vector<Signal> signals{Signal::Noise};
    if (settings.tail) signals.push_back(Signal::Tail);
    const auto leadFrames = static_cast<int64_t>(settings.tailLead * settings.sampleRate);
    const auto warmUpFrames = static_cast<int64_t>(kWarmUpSeconds * settings.sampleRate);
    std::mt19937 random(kNoiseSeed);

    // Every case of every plug-in is set up before anything is timed, then each repetition times
    // each of them once, the plug-ins of one case one right after the other. A machine that is
    // slow for a while is slow for a whole round, and the ratios, taken within a round, keep.
    struct Slot {
        std::size_t report;
        AudioPath path;
        Signal signal;
        int32_t block;
        std::unique_ptr<Session> session;
        std::vector<double> figures;
        double subnormal = 0.0;
    };
    std::vector<Slot> slots;
    for (AudioPath path : kPaths) {
        for (int32_t block : settings.blockSizes) {
            for (Signal signal : signals) {
                for (const Loaded& plugin : loaded) {
                    if (path == AudioPath::Replacing && !reports[plugin.report].canReplace)
                        continue;
                    auto session =
                        Session::start(plugin.library, reports[plugin.report].choice.parameters,
                                       settings.sampleRate, block, error);
                    if (!session) return false;
                    if (signal == Signal::Noise) session->feedNoise(random);
                    slots.push_back(
                        Slot{plugin.report, path, signal, block, std::move(session), {}, 0.0});
                }
            }
        }
    }

    using Clock = std::chrono::steady_clock;
    for (int32_t rep = 0; rep < settings.repetitions; ++rep) {
        for (Slot& slot : slots) {
            Session& session = *slot.session;
            const int64_t frames = framesPerRepetition(settings, slot.block);
            if (slot.signal == Signal::Tail) {
                // Every repetition times the same stretch of the tail, from its own impulse on:
                // echoes that die away to exact zeros would otherwise leave the later
                // repetitions plain silence.
                session.feedSilence(true);
                session.run(slot.path, slot.block);
                session.feedSilence(false);
                session.run(slot.path, leadFrames);
                if (rep == 0) {
                    session.clearOutputs();
                    session.run(slot.path, slot.block);
                    slot.subnormal = session.subnormalShare();
                }
            } else {
                // The other sessions have had the caches since this one last ran.
                session.run(slot.path, warmUpFrames);
            }
            session.clearOutputs();
            if (settings.countInstructions) {
                countInstructionsOf(
                    session, slot.path, frames,
                    caseLabel(slot.report, slot.path, slot.signal, slot.block, frames));
                continue;
            }
            const auto start = Clock::now();
            session.run(slot.path, frames);
            const auto stop = Clock::now();
            const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
            slot.figures.push_back(ns / static_cast<double>(frames));
        }
        if (settings.countInstructions) break;  // one counted run of each case is exact
        if (progress != nullptr) {
            progress("repetition " + std::to_string(rep + 1) + " of " +
                     std::to_string(settings.repetitions) + " done");
        }
    }

    for (Slot& slot : slots) {
        PluginReport& report = reports[slot.report];
        if (slot.signal == Signal::Noise) {
            slot.session->clearOutputs();
            slot.session->run(slot.path, slot.block);
            slot.subnormal = slot.session->subnormalShare();
        }
        if (slot.session->changedFloatEnvironment()) report.changedEnvironmentInCalls = true;
        Cell cell;
        cell.path = slot.path;
        cell.signal = slot.signal;
        cell.blockSize = slot.block;
        cell.nsPerSample = summarise(slot.figures);
        cell.subnormalShare = slot.subnormal;
        cell.figures = slot.figures;
        report.cells.push_back(cell);
    }
    return true;
}

Summary pairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (b[i] > 0.0) ratios.push_back(a[i] / b[i]);
    }
    return summarise(ratios);
}

double flatness(const PluginReport& report, AudioPath path, const std::vector<int32_t>& blocks) {
    double low = 0.0;
    double high = 0.0;
    for (int32_t block : blocks) {
        const Cell* cell = report.find(path, Signal::Noise, block);
        if (cell == nullptr) continue;
        const double m = cell->nsPerSample.median;
        low = low == 0.0 ? m : std::min(low, m);
        high = std::max(high, m);
    }
    return low > 0.0 ? high / low : 0.0;
}

std::string formatTable(const std::vector<PluginReport>& reports, const Settings& settings) {
    std::ostringstream out;
    out << "tavrenix-bench: " << settings.sampleRate << " Hz, " << settings.seconds
        << " s of audio per repetition, " << settings.repetitions << " repetitions";
    if (settings.tail) out << ", tail timed from " << settings.tailLead << " s after its impulse";
    out << "\n";
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const PluginReport& r = reports[i];
        out << "  [" << i + 1 << "] " << r.name << ": " << r.choice.path << ", " << r.inputs
            << " in / " << r.outputs << " out, "
            << (r.canReplace ? "both paths" : "accumulating only") << ", parameters "
            << choiceText(r.choice) << "\n";
        if (r.changedEnvironmentOnLoad || r.changedEnvironmentInCalls) {
            out << "      changed the floating-point environment (flush-to-zero, "
                   "denormals-are-zero "
                   "or rounding)"
                << (r.changedEnvironmentOnLoad ? " when loaded" : "")
                << (r.changedEnvironmentOnLoad && r.changedEnvironmentInCalls ? " and" : "")
                << (r.changedEnvironmentInCalls ? " after its calls" : "")
                << "; put back each time\n";
        }
    }
    out << "\nns per sample: median [min-max] of the repetitions; xN: median over the repetitions "
           "of the ratio to [1] in the same round\n";

    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> head{"path         signal  block"};
    for (std::size_t i = 0; i < reports.size(); ++i) {
        head.push_back("[" + std::to_string(i + 1) + "] " + reports[i].name);
    }
    rows.push_back(head);
    std::vector<Signal> signals{Signal::Noise};
    if (settings.tail) signals.push_back(Signal::Tail);
    for (AudioPath path : kPaths) {
        for (Signal signal : signals) {
            for (int32_t block : settings.blockSizes) {
                char label[64];
                std::snprintf(label, sizeof label, "%-12s %-6s %6d", pathName(path),
                              signalName(signal), block);
                std::vector<std::string> row{label};
                const Cell* first = reports.front().find(path, signal, block);
                for (const PluginReport& r : reports) {
                    const Cell* cell = r.find(path, signal, block);
                    if (cell == nullptr) {
                        row.emplace_back("-");
                        continue;
                    }
                    std::string text = figure(cell->nsPerSample.median) + " [" +
                                       figure(cell->nsPerSample.min) + "-" +
                                       figure(cell->nsPerSample.max) + "]";
                    if (&r != &reports.front()) {
                        const Summary ratio = first == nullptr
                                                  ? Summary{}
                                                  : pairedRatio(cell->figures, first->figures);
                        text += ratio.median > 0.0 ? " x" + fixed(ratio.median, 2) : " x-";
                    }
                    row.push_back(text);
                }
                rows.push_back(row);
            }
        }
    }
    out << layOut(rows);

    if (settings.tail) {
        out << "\ntail-to-noise: median over the repetitions of tail / noise in the same round "
               "[min-max] (share of subnormal outputs on the tail)\n";
        rows.clear();
        head[0] = "path               block";
        rows.push_back(head);
        for (AudioPath path : kPaths) {
            for (int32_t block : settings.blockSizes) {
                char label[64];
                std::snprintf(label, sizeof label, "%-12s %10d", pathName(path), block);
                std::vector<std::string> row{label};
                for (const PluginReport& r : reports) {
                    const Cell* noise = r.find(path, Signal::Noise, block);
                    const Cell* tail = r.find(path, Signal::Tail, block);
                    const Summary ratio = noise == nullptr || tail == nullptr
                                              ? Summary{}
                                              : pairedRatio(tail->figures, noise->figures);
                    if (!(ratio.median > 0.0)) {
                        row.emplace_back("-");
                        continue;
                    }
                    row.push_back(fixed(ratio.median, 2) + " [" + fixed(ratio.min, 2) + "-" +
                                  fixed(ratio.max, 2) + "] (" +
                                  fixed(100.0 * tail->subnormalShare, 0) + "% sub)");
                }
                rows.push_back(row);
            }
        }
        out << layOut(rows);
    }

    out << "\nflatness on noise: largest / smallest median over the block sizes "
           "(1.00: the same cost at every size)\n";
    rows.clear();
    head[0] = "path";
    rows.push_back(head);
    for (AudioPath path : kPaths) {
        std::vector<std::string> row{pathName(path)};
        for (const PluginReport& r : reports) {
            const double f = flatness(r, path, settings.blockSizes);
            row.push_back(f > 0.0 ? fixed(f, 2) : "-");
        }
        rows.push_back(row);
    }
    out << layOut(rows);
    return out.str();
}

bool describePlugin(const std::string& path, std::string& text, std::string& error) {
    resetFloatEnvironment();
    auto library = vsthost::PluginLibrary::open(path, error);
    const bool changedOnLoad = !floatEnvironmentIsDefault();
    if (!library) return false;
    std::unique_ptr<Session> session = Session::start(library, {}, 44100.0f, 512, error);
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
    out << "  floating-point environment: "
        << (changedOnLoad ? "changed when the library was loaded" : "left alone when loaded")
        << (session->changedFloatEnvironment() ? ", changed by opening or switching on" : "")
        << "\n";
    for (int32_t i = 0; i < instance.numParams(); ++i) {
        out << "  " << padLeft(std::to_string(i), 3) << "  "
            << padRight(instance.parameterName(i), 24) << " = "
            << fixed(static_cast<double>(instance.getParameter(i)), 4) << "  ("
            << instance.parameterDisplay(i) << " " << instance.parameterLabel(i) << ")\n";
    }
    text = out.str();
    return true;
}

}  // namespace bench
