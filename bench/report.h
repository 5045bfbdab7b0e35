// What a run of tavrenix-bench is asked for and what it finds: the settings, and for each
// plug-in what it is and a figure per path, signal and block size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/choice.h"
#include "bench/session.h"
#include "bench/statistics.h"

using namespace tavrenix;

namespace tavrenix::bench {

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

struct PluginReport {
    PluginChoice choice;
    std::string name;  // the effect's own name, or the file's name when it gives none
    int32_t inputs = 0;
    int32_t outputs = 0;
    bool canReplace = false;  // VST: the replacing path too (an LV2 plug-in has run alone)
    // The plug-in changed the floating-point environment (see resetFloatEnvironment) when its
    // library was loaded, or left it changed after its calls; the tool put it back each time.
    // (The LV2 host keeps the thread's modes across loading a plug-in, so for LV2 only the
    // calls can show it.)
    bool changedEnvironmentOnLoad = false;
    bool changedEnvironmentInCalls = false;
    // Calls to the allocator anywhere in the process while this plug-in's cases were timed (or
    // counted), over timedFrames frames; not known unless allocationsCounted.
    bool allocationsCounted = false;
    uint64_t allocations = 0;
    int64_t timedFrames = 0;
    std::vector<Cell> cells;

    // The paths the plug-in is measured through, in the table's order.
    std::vector<AudioPath> paths() const;
    // The cell for a path, signal and block size, or null when the plug-in lacks that path.
    const Cell* find(AudioPath path, Signal signal, int32_t blockSize) const;
};

// How flat the cost is over the block sizes on noise: the largest over the smallest median of the
// path (1 when flat; 0 when the plug-in lacks the path). Not paired by round: the largest and
// smallest of noisy figures would make every plug-in look uneven.
double flatness(const PluginReport& report, AudioPath path, const std::vector<int32_t>& blocks);

}  // namespace tavrenix::bench
