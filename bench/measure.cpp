#include "bench/measure.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>

#include "bench/allocations.h"
#include "bench/lv2_session.h"
#include "bench/session.h"
#include "bench/vst3_session.h"
#include "bench/vst_session.h"

// Counting instructions needs valgrind's client requests; without the header the tool times only.
#if defined(__has_include)
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define TAVRENIX_BENCH_CALLGRIND 1
#endif
#endif

using namespace tavrenix;

namespace tavrenix::bench {

namespace {

constexpr uint32_t kNoiseSeed = 0x7a3f19u;
// Untimed audio before the first noise repetition: lets caches, branch predictors and any
// lazily built state of the plug-in settle.
constexpr double kWarmUpSeconds = 0.25;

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

// One case of one plug-in: its own session, and the figures of each round.
struct Slot {
    std::size_t report;
    AudioPath path;
    Signal signal;
    int32_t block;
    std::unique_ptr<Session> session;
    std::vector<double> figures;
    double subnormal = 0.0;
    uint64_t allocations = 0;
    int64_t timedFrames = 0;
};

// One repetition of a case: the untimed lead-in, then the timed (or counted) stretch, with the
// allocator's calls during it.
void repeat(Slot& slot, const Settings& settings, int32_t rep) {
    Session& session = *slot.session;
    const int64_t frames = framesPerRepetition(settings, slot.block);
    if (slot.signal == Signal::Tail) {
        // Every repetition times the same stretch of the tail, from its own impulse on: echoes
        // that die away to exact zeros would otherwise leave the later repetitions plain silence.
        session.feedSilence(true);
        session.run(slot.path, slot.block);
        session.feedSilence(false);
        session.run(slot.path, static_cast<int64_t>(settings.tailLead * settings.sampleRate));
        if (rep == 0) {
            session.clearOutputs();
            session.run(slot.path, slot.block);
            slot.subnormal = session.subnormalShare();
        }
    } else {
        // The other sessions have had the caches since this one last ran.
        session.run(slot.path, static_cast<int64_t>(kWarmUpSeconds * settings.sampleRate));
    }
    session.clearOutputs();
    if (settings.countInstructions) {
        const std::string label =
            caseLabel(slot.report, slot.path, slot.signal, slot.block, frames);
        const uint64_t before = allocationsSoFar();
        countInstructionsOf(session, slot.path, frames, label);
        slot.allocations += allocationsSoFar() - before;
    } else {
        using Clock = std::chrono::steady_clock;
        const uint64_t before = allocationsSoFar();
        const auto start = Clock::now();
        session.run(slot.path, frames);
        const auto stop = Clock::now();
        slot.allocations += allocationsSoFar() - before;
        const double ns = std::chrono::duration<double, std::nano>(stop - start).count();
        slot.figures.push_back(ns / static_cast<double>(frames));
    }
    slot.timedFrames += frames;
}

}  // namespace

bool measure(const std::vector<PluginChoice>& choices, const Settings& settings,
             std::vector<PluginReport>& reports, Failure& failure,
             void (*progress)(const std::string& line)) {
    std::string& error = failure.message;
    reports.clear();
    if (choices.empty() || settings.blockSizes.empty() || settings.repetitions < 1 ||
        !(settings.seconds > 0.0) || !(settings.sampleRate > 0.0f) || !(settings.tailLead >= 0.0)) {
        error = "nothing to measure: give plug-ins, block sizes, repetitions and a duration";
        failure.commandLine = true;
        return false;
    }
    if (settings.countInstructions && !underCallgrind()) {
        error =
            "--instructions counts through callgrind: run under valgrind --tool=callgrind "
            "--collect-atstart=no";
        failure.commandLine = true;
        return false;
    }
    std::vector<std::unique_ptr<SessionMaker>> makers;
    for (const PluginChoice& choice : choices) {
        PluginReport report;
        report.choice = choice;
        report.allocationsCounted = allocationsCounted();
        auto maker = openPlugin(choice, settings, report, failure);
        if (!maker) return false;
        reports.push_back(report);
        makers.push_back(std::move(maker));
    }

    std::vector<Signal> signals{Signal::Noise};
    if (settings.tail) signals.push_back(Signal::Tail);
    std::mt19937 random(kNoiseSeed);

    // Every case of every plug-in is set up before anything is timed, then each repetition times
    // each of them once, the plug-ins of one case one right after the other. A machine that is
    // slow for a while is slow for a whole round, and the ratios, taken within a round, keep.
    std::vector<Slot> slots;
    // An LV2 plug-in's run goes with the accumulating cases, beside which the table shows it.
    for (AudioPath rowPath : {AudioPath::Replacing, AudioPath::Accumulating}) {
        for (int32_t block : settings.blockSizes) {
            for (Signal signal : signals) {
                for (std::size_t p = 0; p < reports.size(); ++p) {
                    const bool runs = reports[p].choice.named();
                    if (runs && rowPath == AudioPath::Replacing) continue;
                    const AudioPath path = runs ? AudioPath::Run : rowPath;
                    const std::vector<AudioPath> own = reports[p].paths();
                    if (std::find(own.begin(), own.end(), path) == own.end()) continue;
                    auto session = makers[p]->start(block, error);
                    if (!session) return false;
                    if (signal == Signal::Noise) session->feedNoise(random);
                    slots.push_back(
                        Slot{p, path, signal, block, std::move(session), {}, 0.0, 0, 0});
                }
            }
        }
    }

    for (int32_t rep = 0; rep < settings.repetitions; ++rep) {
        for (Slot& slot : slots) repeat(slot, settings, rep);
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
        report.allocations += slot.allocations;
        report.timedFrames += slot.timedFrames;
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

bool describePlugin(const std::string& path, std::string& text, std::string& error) {
    if (namesVst3(path)) return describeVst3(path, text, error);
    return namesLv2(path) ? describeLv2(path, text, error) : describeVst(path, text, error);
}

}  // namespace tavrenix::bench
