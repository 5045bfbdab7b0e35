/*
 * Sizes a repetition in whole blocks and finds measured cells by path, signal and block size;
 * flatness() rests on that lookup, so a block size with no noise cell is passed over.
 */
#include "bench/report.h"

#include <algorithm>
#include <cmath>

using namespace tavrenix;

namespace tavrenix::bench {

const char* signalName(Signal signal) { return signal == Signal::Noise ? "noise" : "tail"; }

int64_t framesPerRepetition(const Settings& settings, int32_t blockSize) {
    // Rounded up, so a repetition may run longer than asked: 3 s at 44100 Hz is 132300 frames,
    // which in blocks of 4096 becomes 33 blocks, or 135168 frames.
    const double frames = std::ceil(settings.seconds * settings.sampleRate / blockSize);
    return std::max<int64_t>(1, static_cast<int64_t>(frames)) * blockSize;
}

std::vector<AudioPath> PluginReport::paths() const {
    if (choice.named()) return {AudioPath::Run};
    if (canReplace) return {AudioPath::Replacing, AudioPath::Accumulating};
    return {AudioPath::Accumulating};
}

const Cell* PluginReport::find(AudioPath path, Signal signal, int32_t blockSize) const {
    for (const Cell& cell : cells) {
        if (cell.path == path && cell.signal == signal && cell.blockSize == blockSize) return &cell;
    }
    return nullptr;
}

double flatness(const PluginReport& report, AudioPath path, const std::vector<int32_t>& blocks) {
    double low = 0.0;
    double high = 0.0;
    for (int32_t block : blocks) {
        const Cell* cell = report.find(path, Signal::Noise, block);
        if (cell == nullptr) continue;
        const double m = cell->nsPerSample.median;
        // Zero stands for no median yet. Medians of 4, 2 and 3 end as low 2 and high 4, a flatness
        // of 2.
        low = low == 0.0 ? m : std::min(low, m);
        high = std::max(high, m);
    }
    return low > 0.0 ? high / low : 0.0;
}

}  // namespace tavrenix::bench
