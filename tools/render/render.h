// The render itself: a sound file through a plug-in instance into another sound file, block by
// block, the way a sequencer plays a track through an insert effect.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/effect.h"
#include "tools/common/sound_file.h"

namespace tavrenix::render {

using fxhost::AudioPath;

struct RenderSettings {
    AudioPath path = AudioPath::Replacing;
    int32_t blockSize = 512;
    double tailSeconds = 0.0;
    std::optional<int> channel;  // 1-based file channel to feed every input; otherwise mixed
    bool progress = false;       // draw a progress bar on standard error
    // Held while the plug-in is switched on and off, if given: LV2 forbids two instances to be
    // made, switched or cleaned up at the same time, so renders on several threads share one.
    std::mutex* switchLock = nullptr;
};

// A lock on mutex, or none when there is none to take.
inline std::unique_lock<std::mutex> lockIfAny(std::mutex* mutex) {
    return mutex != nullptr ? std::unique_lock<std::mutex>(*mutex) : std::unique_lock<std::mutex>();
}

struct RenderSummary {
    int64_t frames = 0;
    int sampleRate = 0;
    std::vector<float> peaks;  // per output channel, absolute
    // Per output channel, the samples beyond full scale (magnitude above 1): an integer format
    // clips them, a float one keeps them.
    std::vector<int64_t> overFullScale;
    int64_t nonFinite = 0;  // output samples that are NaN or infinite, all channels
    double wallSeconds = 0.0;
    std::vector<float> controlOutputs;  // each control output as the last block left it
};

// Which file channels feed each plug-in input, each with the same weight. With a channel chosen,
// that one feeds every input; a file with more channels than the plug-in has inputs is mixed
// down (input k gets the mean of file channels k, k + inputs, k + 2 x inputs...); one with fewer
// repeats its channels (input k gets file channel k mod channels).
std::vector<std::vector<int>> inputSources(int fileChannels, int32_t pluginInputs,
                                           std::optional<int> channel);

// What the progress lines on standard error are drawn with: a bar filled to `part` (0 to 1), and
// the blanking of the line, which the next line then takes.
std::string progressBar(double part);
void clearProgressLine();

// Set to stop a render between two blocks (from a signal handler); render() then throws.
extern std::atomic<bool> stopRequested;
struct Interrupted {};
// The status of a call that a signal stopped: what a shell reports for a command SIGINT ended.
constexpr int kExitInterrupted = 130;

// Renders reader through plugin into writer. The plug-in must be set up already, as a host does
// it: opened for the file's sample rate and the block size, then given the program and
// parameters. This switches it on, runs every block of the input and then of the tail (a shorter
// last block included) through the path the settings name, and switches it off. Every block
// starts from zeroed outputs, which is what the accumulating path adds to.
RenderSummary render(fxhost::Effect& plugin, tavrenix::tools::SoundReader& reader,
                     tavrenix::tools::SoundWriter& writer, const RenderSettings& settings);

// A peak level as "-6.02 dBFS" ("-inf dBFS" for silence).
std::string decibels(float peak);

// The line that says the render clipped, if it did: written as format (an integer one) into
// output, how many samples of each output passed full scale, and their peak; and the float format
// that keeps them. Empty for a float format or a render that stayed within full scale.
std::string clippingWarning(const RenderSummary& summary,
                            const tavrenix::tools::OutputFormat& format, const std::string& output);

}  // namespace tavrenix::render
