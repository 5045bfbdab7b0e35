// What tavrenix-bench measures: the cost per sample of each audio path of any VST effect, on
// white noise and on the silent tail after an impulse, for several plug-ins side by side.
//
// The plug-ins of one run are timed in turn, one repetition each, round and round, so that a
// machine that slows down for a while slows every plug-in of the comparison alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bench/session.h"

namespace bench {

// A plug-in to measure and the parameter values to give it before any audio: "PATH" or
// "PATH@INDEX=VALUE,INDEX=VALUE...". The values apply to the noise and to the tail alike, so that
// the tail-to-noise ratio compares the same settings and shows only what the signal costs.
struct PluginChoice {
    std::string path;
    std::vector<std::pair<int32_t, float>> parameters;
};

// Reads a plug-in argument; on failure returns false and says in error what was wrong. A path
// that names an existing file is taken whole, even when it holds an '@'.
bool parsePluginChoice(const std::string& text, PluginChoice& choice, std::string& error);

enum class Signal { Noise, Tail };

const char* signalName(Signal signal);

struct Settings {
    float sampleRate = 44100.0f;
    std::vector<int32_t> blockSizes{32, 512, 4096};
    double seconds = 3.0;  // audio per repetition
    int32_t repetitions = 7;
    // Seconds of silence after the impulse before the tail is timed. Each repetition of the tail
    // starts with its own impulse. At Feedback 0.99, 2 s bring Tavrenix's echoes below the normal
    // range on both paths, where a plug-in that lets subnormal numbers through meets them at
    // every sample (Tavrenix stores zeros there instead); the replacing path's single
    // recirculating impulse is lost to the Sin sweep some 5 s after it came in.
    double tailLead = 2.0;
    bool tail = true;  // measure the tail as well as the noise
    // Count instead of timing: the tool runs under callgrind (valgrind --tool=callgrind
    // --collect-atstart=no), each case once, and callgrind writes each case's instructions to a
    // dump of its own, described "tavrenix-bench plugin=N path=P signal=S block=B frames=F".
    bool countInstructions = false;
};

// Frames of audio one repetition processes at a block size: at least one block, whole blocks.
int64_t framesPerRepetition(const Settings& settings, int32_t blockSize);

// The median, smallest and largest of a set of figures (the median of an even count is the mean
// of the two middle ones). All zero for an empty set.
struct Summary {
    double median = 0.0;
    double min = 0.0;
    double max = 0.0;
};
Summary summarise(std::vector<double> figures);

// One figure of the table: a path, a signal and a block size, in nanoseconds per sample.
struct Cell {
    AudioPath path = AudioPath::Replacing;
    Signal signal = Signal::Noise;
    int32_t blockSize = 0;
    Summary nsPerSample;
    // Share of subnormal floats among the outputs of one untimed block: on noise the block after
    // the timing, on the tail the block right before the first timed stretch. It shows whether
    // the echoes had reached the subnormal range.
    double subnormalShare = 0.0;
    // Nanoseconds per sample of each repetition, in the order of the rounds: the ratios pair the
    // figures of one round.
    std::vector<double> figures;
};

// The median [min, max] over the rounds of a[i] / b[i]: a ratio taken within each round, which a
// machine that slows down for a while leaves alone.
Summary pairedRatio(const std::vector<double>& a, const std::vector<double>& b);

struct PluginReport;
// How flat the cost is over the block sizes on noise: the largest over the smallest median of the
// path (1 when flat; 0 when the plug-in lacks the path). Not paired by round: the largest and
// smallest of noisy figures would make every plug-in look uneven.
double flatness(const PluginReport& report, AudioPath path, const std::vector<int32_t>& blocks);

struct PluginReport {
    PluginChoice choice;
    std::string name;  // the effect's own name, or the file's name when it gives none
    int32_t inputs = 0;
    int32_t outputs = 0;
    bool canReplace = false;
    // The plug-in changed the floating-point environment (see resetFloatEnvironment) when its
    // library was loaded, or left it changed after its calls; the tool put it back each time.
    bool changedEnvironmentOnLoad = false;
    bool changedEnvironmentInCalls = false;
    std::vector<Cell> cells;

    // The cell for a path, signal and block size, or null when the plug-in lacks that path.
    const Cell* find(AudioPath path, Signal signal, int32_t blockSize) const;
};

// Loads every plug-in, checks that it can be measured and times all of them. Prints a line per
// round of repetitions to progress (if not null) as it goes. On failure returns false and says why
// in error.
bool measure(const std::vector<PluginChoice>& choices, const Settings& settings,
             std::vector<PluginReport>& reports, std::string& error,
             void (*progress)(const std::string& line) = nullptr);

// The side-by-side table: every path, signal and block size, each plug-in's median with its
// range and its ratio to the first plug-in; then the tail-to-noise ratios and how flat the cost
// is over the block sizes.
std::string formatTable(const std::vector<PluginReport>& reports, const Settings& settings);

// What a plug-in says about itself: channels, flags, programs and each parameter with its
// current display, for choosing the parameter set of a run.
bool describePlugin(const std::string& path, std::string& text, std::string& error);

}  // namespace bench
