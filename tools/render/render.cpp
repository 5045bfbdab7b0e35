/*
 * Streams a sound file through a plug-in block by block: each pass reads interleaved frames, mixes
 * them into one buffer per plug-in input, runs the plug-in, then interleaves and writes its
 * outputs while peaks and sample counts gather in a summary. Once the input runs short, silence
 * for the tail goes through the same loop. A stop flag read at the top of each pass ends the
 * render by an exception. The decibel and warning texts are made from the finished summary's
 * figures, so they come after the render.
 */
#include "tools/render/render.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavrenix::render {

using tavrenix::tools::ToolError;

std::atomic<bool> stopRequested{false};

std::string progressBar(double part) {
    // The cast drops the fraction, so the bar is full only from 1 on: 0.99 gives 29 marks and one
    // dash. The clamp keeps a part a little outside 0 to 1 from asking for a negative or overlong
    // string.
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(part * kWidth);
    std::string bar(static_cast<std::size_t>(std::clamp(filled, 0, kWidth)), '#');
    bar.resize(kWidth, '-');
    return bar;
}

void clearProgressLine() {
    constexpr int kLineWidth = 64;
    std::fprintf(stderr, "\r%*s\r", kLineWidth, "");
}

namespace {

using Clock = std::chrono::steady_clock;

class ProgressBar {
public:
    ProgressBar(bool shown, int64_t total, int rate) : shown_(shown), total_(total), rate_(rate) {}
    ~ProgressBar() {
        // Also runs when an exception leaves render(), so that a message printed afterwards starts
        // on an empty line.
        if (drawn_) clearProgressLine();
    }

    void update(int64_t done) {
        if (!shown_) return;
        const auto now = Clock::now();
        // The first call draws at once; after that, a call within 100 ms of the last drawing
        // returns, so that small blocks do not flood the terminal.
        if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
        last_ = now;
        drawn_ = true;
        const double seconds = static_cast<double>(done) / rate_;
        if (total_ <= 0) {
            std::fprintf(stderr, "\rrendering  %.1f s", seconds);
        } else {
            const double part =
                std::min(1.0, static_cast<double>(done) / static_cast<double>(total_));
            std::fprintf(stderr, "\r[%s] %3d%%  %.1f of %.1f s", progressBar(part).c_str(),
                         static_cast<int>(part * 100.0), seconds,
                         static_cast<double>(total_) / rate_);
        }
        std::fflush(stderr);
    }

private:
    bool shown_;
    int64_t total_;
    int rate_;
    bool drawn_ = false;
    Clock::time_point last_{};
};

// One input of the plug-in for a block: the mean of the file's channels that feed it (or the one
// channel), from the interleaved frames.
void feedInput(const float* file, int fileChannels, const std::vector<int>& feed,
               std::size_t frames, float* input) {
    const auto stride = static_cast<std::size_t>(fileChannels);
    if (feed.size() == 1) {
        const float* from = file + feed.front();
        // Summed onto +0 as several channels are, so that a -0 in the file feeds +0 either way.
        for (std::size_t i = 0; i < frames; ++i) input[i] = 0.0f + from[i * stride];
        return;
    }
    // feed is never empty here, since inputSources() gives each input at least one channel. For
    // channels 0 and 2 holding 0.5 and 0.25, the weight is 0.5 and the input gets 0.375.
    const float weight = 1.0f / static_cast<float>(feed.size());
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (int j : feed) sum += file[i * stride + static_cast<std::size_t>(j)];
        input[i] = sum * weight;
    }
}

// One output of the plug-in for a block, interleaved into the file's frames at `to`, and counted
// into the summary: its peak, the samples past full scale and those not finite. A float's
// magnitude orders as its bits without the sign do, so the counts run on integers, in lanes; a
// NaN (bits past an infinity's) never becomes the peak, and the file keeps it as it is.
void takeOutput(const float* output, std::size_t frames, std::size_t stride, float* to,
                RenderSummary& summary, std::size_t channel) {
    constexpr uint32_t kMagnitude = 0x7FFFFFFFu;
    constexpr uint32_t kOne = 0x3F800000u;       // 1.0f
    constexpr uint32_t kInfinity = 0x7F800000u;  // past it, NaNs
    for (std::size_t i = 0; i < frames; ++i) to[i * stride] = output[i];
    uint32_t peak = 0;
    uint32_t over = 0;
    uint32_t nonFinite = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        uint32_t bits;
        std::memcpy(&bits, output + i, sizeof bits);
        const uint32_t magnitude = bits & kMagnitude;
        // A NaN counts as 0 here and so shows up only in nonFinite, while an infinity also becomes
        // the peak and counts as past full scale. For example, -1.5 has the bits 0xBFC00000,
        // without the sign 0x3FC00000, which is above kOne; exactly 1.0 is not counted.
        const uint32_t counted = magnitude > kInfinity ? 0 : magnitude;
        peak = counted > peak ? counted : peak;
        over += counted > kOne ? 1 : 0;
        nonFinite += magnitude >= kInfinity ? 1 : 0;
    }
    float blockPeak;
    std::memcpy(&blockPeak, &peak, sizeof blockPeak);
    summary.peaks[channel] = std::max(summary.peaks[channel], blockPeak);
    summary.overFullScale[channel] += over;
    summary.nonFinite += nonFinite;
}

}  // namespace

std::vector<std::vector<int>> inputSources(int fileChannels, int32_t pluginInputs,
                                           std::optional<int> channel) {
    std::vector<std::vector<int>> sources(static_cast<std::size_t>(std::max(pluginInputs, 0)));
    for (int32_t k = 0; k < pluginInputs; ++k) {
        auto& feed = sources[static_cast<std::size_t>(k)];
        if (channel) {
            feed.push_back(*channel - 1);
        } else if (fileChannels >= pluginInputs) {
            // Five file channels into two inputs give channels 0, 2 and 4 to the first and 1 and 3
            // to the second.
            for (int j = k; j < fileChannels; j += pluginInputs) feed.push_back(j);
        } else {
            feed.push_back(k % fileChannels);
        }
    }
    return sources;
}

RenderSummary render(fxhost::Effect& plugin, tavrenix::tools::SoundReader& reader,
                     tavrenix::tools::SoundWriter& writer, const RenderSettings& settings) {
    const int fileChannels = reader.channels();
    const int32_t inputs = plugin.numInputs();
    const int32_t outputs = plugin.numOutputs();
    const auto block = static_cast<std::size_t>(settings.blockSize);
    const auto sources = inputSources(fileChannels, inputs, settings.channel);

    const int rate = reader.sampleRate();
    int64_t tailLeft = static_cast<int64_t>(std::llround(settings.tailSeconds * rate));
    const int64_t total = reader.knownLength() ? reader.frames() + tailLeft : 0;

    std::vector<float> fileBlock(block * static_cast<std::size_t>(fileChannels));
    std::vector<float> outBlock(block * static_cast<std::size_t>(outputs));
    std::vector<std::vector<float>> in(static_cast<std::size_t>(inputs), std::vector<float>(block));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(outputs),
                                        std::vector<float>(block));
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;
    for (auto& channel : in) inPointers.push_back(channel.data());
    for (auto& channel : out) outPointers.push_back(channel.data());
    // A plug-in without inputs still gets a valid array to ignore.
    float* noInputs[1] = {nullptr};
    float* const* inputArray = inputs > 0 ? inPointers.data() : noInputs;

    RenderSummary summary;
    summary.sampleRate = rate;
    summary.peaks.assign(static_cast<std::size_t>(outputs), 0.0f);
    summary.overFullScale.assign(static_cast<std::size_t>(outputs), 0);
    ProgressBar progress(settings.progress, total, rate);
    const auto started = Clock::now();

    // Takes the lock just for the switch, so that the audio of one render does not hold up the
    // others. The mutex is not recursive: a caller still holding it here would deadlock.
    const auto switchPlugin = [&](bool on) {
        const auto lock = lockIfAny(settings.switchLock);
        on ? plugin.activate() : plugin.deactivate();
    };
    switchPlugin(true);
    bool inputDone = false;
    while (true) {
        // Checked before the read, so that a block once started is written whole; the plug-in is
        // switched off before the throw.
        if (stopRequested.load()) {
            switchPlugin(false);
            throw Interrupted{};
        }
        std::size_t frames = 0;
        if (!inputDone) {
            // A short read is taken as the end of the input. An input that ends exactly on a block
            // edge is noticed one pass later, when the read gives 0 frames.
            frames = static_cast<std::size_t>(
                reader.read(fileBlock.data(), static_cast<sf_count_t>(block)));
            if (frames < block) inputDone = true;
        }
        // The buffer still holds the previous block's samples, so the part not read is zeroed;
        // otherwise the tail would repeat them instead of being silent.
        std::fill(fileBlock.begin() + static_cast<std::ptrdiff_t>(frames * fileChannels),
                  fileBlock.end(), 0.0f);
        // The tail starts in the same block the input ends in, so there is no gap or short block
        // between them. With blocks of 512, an input of 3000 frames and a tail of 2205, the sixth
        // read gives 440 frames and 72 of the tail fill it up; four full blocks and one of 85
        // follow.
        if (inputDone && frames < block && tailLeft > 0) {
            const auto extra = std::min<int64_t>(tailLeft, static_cast<int64_t>(block - frames));
            frames += static_cast<std::size_t>(extra);
            tailLeft -= extra;
        }
        // Reached when the input and the tail are both used up, so an empty file without a tail
        // never runs the plug-in.
        if (frames == 0) break;

        for (std::size_t k = 0; k < sources.size(); ++k) {
            feedInput(fileBlock.data(), fileChannels, sources[k], frames, in[k].data());
        }
        const auto n = static_cast<int32_t>(frames);
        for (auto& channel : out) std::fill(channel.begin(), channel.end(), 0.0f);
        plugin.run(settings.path, inputArray, outPointers.data(), n);

        for (std::size_t c = 0; c < out.size(); ++c) {
            takeOutput(out[c].data(), frames, out.size(), outBlock.data() + c, summary, c);
        }
        writer.write(outBlock.data(), static_cast<sf_count_t>(frames));
        summary.frames += n;
        progress.update(summary.frames);
    }
    switchPlugin(false);
    // Kept in the order of the description's list, because the summary line pairs names and values
    // by index.
    for (int32_t i = 0; i < static_cast<int32_t>(plugin.description().controlOutputs.size()); ++i) {
        summary.controlOutputs.push_back(plugin.controlOutput(i));
    }
    summary.wallSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    return summary;
}

std::string decibels(float peak) {
    // Written as a negation so that a NaN leaves here too, along with 0, which has no finite
    // logarithm.
    if (!(peak > 0.0f)) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dBFS", 20.0 * std::log10(static_cast<double>(peak)));
    return text;
}

std::string clippingWarning(const RenderSummary& summary,
                            const tavrenix::tools::OutputFormat& format,
                            const std::string& output) {
    if (!tavrenix::tools::clipsAtFullScale(format)) return {};
    std::string counts;
    bool clipped = false;
    for (std::size_t c = 0; c < summary.overFullScale.size(); ++c) {
        const int64_t n = summary.overFullScale[c];
        const std::string channel = "output " + std::to_string(c + 1);
        counts += counts.empty() ? "" : ", ";
        // Outputs within full scale are named as well, so one clipped output of two reads "none of
        // output 1, 3 samples of output 2 (peak 1.58 dBFS)" for a peak of 1.2.
        if (n == 0) {
            counts += "none of " + channel;
            continue;
        }
        clipped = true;
        counts += std::to_string(n) + (n == 1 ? " sample of " : " samples of ") + channel +
                  " (peak " + decibels(summary.peaks[c]) + ")";
    }
    if (!clipped) return {};
    // The same container in float where it has one, so that OUT's extension still fits; FLAC has
    // none, and a .wav name is the shortest way to the default float format.
    const tavrenix::tools::OutputFormat& keeps = tavrenix::tools::floatFormatFor(format);
    const bool sameContainer =
        (keeps.sndfileFormat & SF_FORMAT_TYPEMASK) == (format.sndfileFormat & SF_FORMAT_TYPEMASK);
    const std::string how = sameContainer ? std::string("--format ") + keeps.name
                                          : std::string("an OUT ending in .wav");
    return "clipped at full scale in " + output + " (" + format.description + "): " + counts +
           "; a float format keeps them: " + how + " (" + keeps.description + ")";
}

}  // namespace tavrenix::render
