// The stereo class through the real interface, beside the stereo instance it plays
// (core/stereo_sweep_delay.h) driven as the edition drives it: what the stereo tests share.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/stereo_sweep_delay.h"
#include "dsp/delay_line.h"
#include "params/spread.h"
#include "params/stereo_presets.h"
#include "vst3/rig.h"

namespace vst3test {

using tavrenix::bitsOf;
using tavrenix::kPan;
using tavrenix::StereoSweepDelay;

constexpr uint32_t kSpreadId = 6;  // PAN's id, Spread's in the stereo class
constexpr int32_t kSpreadSteps = tavrenix::kNumSpreadMarks;
constexpr int32_t kStereoPrograms = static_cast<int32_t>(tavrenix::kNumStereoPresets);

inline double spreadValue(int32_t mark) { return static_cast<double>(mark) / (kSpreadSteps - 1); }

// Values for the stereo class, Spread among them in PAN's place.
inline Values stereoValues(Values values, int32_t spread) {
    values[kPan] = static_cast<float>(spreadValue(spread));
    return values;
}

// A new stereo instance's values: program 0's, at the default Spread.
inline Values stereoStart() { return stereoValues(programZero(), tavrenix::kDefaultSpread); }

// A change from a block on: the values to move there, at its first sample.
struct BlockChange {
    int32_t block;
    Values values;
};

// The stereo instance as the edition drives it: in the first block each value that differs from a
// new instance's set at once, in id order (Spread, in PAN's place, last); after it, ramped.
class StereoReference {
public:
    explicit StereoReference(double rate) : fx(rate), sent(stereoStart()) {}

    void take(const Values& values, bool started) {
        for (int32_t i = 0; i < kNumParams; ++i) {
            if (bitsOf(values[i]) == bitsOf(sent[i])) continue;
            sent[i] = values[i];
            if (i == kPan) {
                const int32_t mark = static_cast<int32_t>(values[i] * (kSpreadSteps - 1) + 0.5f);
                started ? fx.rampSpread(mark) : fx.setSpread(mark);
            } else {
                started ? fx.rampParameter(i, values[i]) : fx.setParameter(i, values[i]);
            }
        }
    }

    void play(const float* left, const float* right, int32_t frames, Render& out) {
        std::vector<float> l(static_cast<std::size_t>(frames)), r(l.size());
        fx.writeStereoMix(left, right, l.data(), r.data(), frames);
        out.left.insert(out.left.end(), l.begin(), l.end());
        out.right.insert(out.right.end(), r.begin(), r.end());
    }

    StereoSweepDelay fx;

private:
    Values sent;
};

// Both renders of two inputs in blocks, `first` set in the first block and each change from its
// block on: the stereo class's, and the reference's.
inline Render stereoPlugin(const std::vector<float>& left, const std::vector<float>& right,
                           int32_t block, const Values& first,
                           const std::vector<BlockChange>& changes, double rate = 44100.0) {
    Plugin plugin(tavrenix::vst3::kTavrenixStereoClass);
    Render out;
    if (!plugin) return out;
    plugin.start(rate, kStereo);
    for (int32_t b = 0; static_cast<std::size_t>(b * block) < left.size(); ++b) {
        std::optional<ParamChanges> given;
        if (b == 0) given.emplace(changesTo(first));
        for (const BlockChange& c : changes) {
            if (c.block == b) given.emplace(changesTo(c.values));
        }
        const auto at = static_cast<std::size_t>(b * block);
        const auto n = static_cast<int32_t>(std::min<std::size_t>(block, left.size() - at));
        plugin.blockOf({left.data() + at, right.data() + at}, n, out,
                       given ? &given.value() : nullptr);
    }
    return out;
}

inline Render stereoCore(const std::vector<float>& left, const std::vector<float>& right,
                         int32_t block, const Values& first,
                         const std::vector<BlockChange>& changes, double rate = 44100.0) {
    StereoReference reference(rate);
    Render out;
    for (int32_t b = 0; static_cast<std::size_t>(b * block) < left.size(); ++b) {
        if (b == 0) reference.take(first, false);
        for (const BlockChange& c : changes) {
            if (c.block == b) reference.take(c.values, true);
        }
        const auto at = static_cast<std::size_t>(b * block);
        const auto n = static_cast<int32_t>(std::min<std::size_t>(block, left.size() - at));
        reference.play(left.data() + at, right.data() + at, n, out);
    }
    return out;
}

}  // namespace vst3test
