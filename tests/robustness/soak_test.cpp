// A long session in each sweep mode and each audio path: an hour of audio at 44.1 kHz (or
// TAVRENIX_SOAK_SECONDS), white noise at full scale, blocks of random length, and a random
// parameter change inside 0..1 at the start of every block. Throughout, the output stays finite
// and bounded, and the sweep stays inside its bounds plus one step.
// At the end the whole render, and its last second sample by sample, is bit-identical to the
// same render cut into other blocks with the same changes at the same sample positions.
//
// Drives the core directly, as the VST edition's two calls do, to read the sweep position.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

constexpr int64_t kSampleRate = 44100;
constexpr int32_t kMaxAutomationBlock = 2048;
constexpr int32_t kMaxOtherBlock = 8192;
// With |x| <= 1 and a feedback gain of at most 1, the delay line can grow only while Feedback sits
// at 1, and then only linearly; on this noise an hour of random automation peaks below 100. A
// feedback path above unity grows exponentially and passes this within a fraction of a second.
constexpr double kPeakLimit = 1000.0;

int64_t soakSamples() {
    int64_t seconds = 3600;
    if (const char* s = std::getenv("TAVRENIX_SOAK_SECONDS")) seconds = std::max(2L, std::atol(s));
    return seconds * kSampleRate;
}

enum class Path { Accumulating, Replacing };

struct Mode {
    const char* name;
    int32_t mode;
    // SWEEP values sent stay in the band that selects the mode (value x 2.9, truncated).
    float sweepLow, sweepHigh;
};

constexpr Mode kModes[] = {
    {"Off", kSweepOff, 0.0f, 0.34f},
    {"Triangle", kSweepTriangle, 0.35f, 0.68f},
    {"Sin", kSweepSin, 0.69f, 1.0f},
};

// The parameter changes, one at the start of each automation block: any of the seven, Delay
// seldom (each Delay change restarts the sweep, and the sweep must get to turn at its ends).
class Automation {
public:
    Automation(uint64_t seed, const Mode& mode) : rng_(seed), mode_(mode) {}

    struct Change {
        int64_t at;  // sample position where it applies
        int32_t index;
        float value;
    };

    Change next() {
        Change c{position_, 0, 0.0f};
        position_ += std::uniform_int_distribution<int32_t>(1, kMaxAutomationBlock)(rng_);
        const int32_t pick = std::uniform_int_distribution<int32_t>(0, 599)(rng_);
        c.index = pick == 0 ? kDelay : 1 + pick % (kNumParams - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        c.value = c.index == kSweep
                      ? std::uniform_real_distribution<float>(mode_.sweepLow, mode_.sweepHigh)(rng_)
                      : unit(rng_);
        // The ends of the range, now and then.
        if (pick % 97 == 1 && c.index != kSweep) c.value = pick % 2 ? 1.0f : 0.0f;
        return c;
    }

private:
    std::mt19937_64 rng_;
    const Mode& mode_;
    int64_t position_ = 0;
};

// Full-scale white noise, the same sample sequence however the render is cut.
class Noise {
public:
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<float>(static_cast<double>(state_ >> 11) * 0x1.0p-52 - 1.0);
    }

private:
    uint64_t state_ = 0x2545F4914F6CDD1DULL;
};

struct Render {
    uint64_t hash = 1469598103934665603ULL;  // FNV-1a over every output sample's bits
    std::vector<float> lastSecond;           // left and right, interleaved
    double peak = 0.0;
    int64_t turns = 0;
};

class Renderer {
public:
    Renderer(const Mode& mode, Path path) : mode_(mode), path_(path), fx_() {
        EXPECT_TRUE(fx_.isComplete());
        in_.resize(kMaxOtherBlock);
        left_.resize(kMaxOtherBlock);
        right_.resize(kMaxOtherBlock);
        // Start in the mode under test.
        fx_.setParameter(kSweep, mode.sweepLow);
    }

    // Cuts the render at every automation position and, when otherBlocks is set, also into blocks
    // of random length up to kMaxOtherBlock. Checks every block when check is set.
    Render run(int64_t total, uint64_t seed, bool otherBlocks, bool check) {
        Render r;
        Automation automation(seed, mode_);
        Automation::Change change = automation.next();
        std::mt19937 cuts(static_cast<uint32_t>(seed) ^ 0x5bd1e995u);
        std::uniform_int_distribution<int32_t> otherLength(1, kMaxOtherBlock);
        Noise noise;
        // The sweep turns where its motion changes direction: the delay position's for the
        // Triangle, the table position's for the Sin (a Range change moves the Sin's delay
        // position but not its table position).
        float lastMotion = motionPosition();
        int lastDirection = 0;
        // The Triangle keeps the step it took at its last turn until the next one, so a step can
        // be as large as the largest rate since the start.
        double largestRate = fx_.view().triangleRate.get();

        for (int64_t pos = 0; pos < total;) {
            bool restarted = false;  // a Delay change restarts the sweep from its low end
            while (change.at == pos) {
                fx_.setParameter(change.index, change.value);
                restarted = restarted || change.index == kDelay;
                change = automation.next();
            }
            int64_t end = std::min(change.at, total);
            if (otherBlocks) end = std::min(end, pos + otherLength(cuts));
            const auto n = static_cast<int32_t>(end - pos);

            for (int32_t i = 0; i < n; ++i) in_[i] = noise.next();
            std::fill_n(left_.begin(), n, 0.0f);
            std::fill_n(right_.begin(), n, 0.0f);
            const float startPos = fx_.view().sweepPos.get();
            largestRate = std::max<double>(largestRate, fx_.view().triangleRate.get());

            if (path_ == Path::Accumulating) {
                fx_.addPannedMix(in_.data(), left_.data(), right_.data(), n);
            } else {
                fx_.writeWholeSampleMix(in_.data(), left_.data(), right_.data(), n);
            }

            for (int32_t i = 0; i < n; ++i) {
                uint32_t bits[2];
                std::memcpy(&bits[0], &left_[i], 4);
                std::memcpy(&bits[1], &right_[i], 4);
                for (uint32_t b : bits) {
                    for (int k = 0; k < 4; ++k) {
                        r.hash = (r.hash ^ ((b >> (8 * k)) & 0xFFu)) * 1099511628211ULL;
                    }
                }
            }
            if (end > total - kSampleRate) {
                for (int64_t s = std::max(pos, total - kSampleRate); s < end; ++s) {
                    r.lastSecond.push_back(left_[s - pos]);
                    r.lastSecond.push_back(right_[s - pos]);
                }
            }
            if (check) {
                checkBlock(r, pos, n, startPos, largestRate);
                const float motion = motionPosition();
                const int direction = motion > lastMotion ? 1 : motion < lastMotion ? -1 : 0;
                if (restarted) {
                    lastDirection = 0;
                } else if (direction != 0) {
                    if (lastDirection != 0 && direction != lastDirection) ++r.turns;
                    lastDirection = direction;
                }
                lastMotion = motion;
                if (::testing::Test::HasFailure()) return r;
            }
            pos = end;
        }
        return r;
    }

private:
    float motionPosition() const {
        return mode_.mode == kSweepSin ? fx_.view().tablePos.get() : fx_.view().sweepPos.get();
    }

    void checkBlock(Render& r, int64_t pos, int32_t n, float startPos, double largestRate) {
        for (int32_t i = 0; i < n; ++i) {
            const double m = std::max(std::fabs(left_[i]), std::fabs(right_[i]));
            if (!(m <= kPeakLimit)) {
                ADD_FAILURE() << "sample " << pos + i << ": output " << left_[i] << ", "
                              << right_[i];
                return;
            }
            r.peak = std::max(r.peak, m);
        }
        ASSERT_EQ(fx_.view().sweepMode.get(), mode_.mode) << "at sample " << pos;

        // The sweep moves between its bounds, or, after a Range change has moved the bounds
        // past it, back toward them: it never leaves the span of both bounds and where it stood
        // at the block's start by more than one step of the generator.
        const float p = fx_.view().sweepPos.get();
        const double step = mode_.mode == kSweepTriangle
                                ? largestRate
                                : 1e-6;  // Sin: the position is formed afresh between the bounds
        const double low = std::min(fx_.view().sweepMin.get(), startPos) - step;
        const double high = std::max(fx_.view().sweepMax.get(), startPos) + step;
        ASSERT_TRUE(p >= low && p <= high)
            << "at sample " << pos + n << ": sweep at " << p << ", bounds "
            << fx_.view().sweepMin.get() << " to " << fx_.view().sweepMax.get()
            << ", started the block at " << startPos;
        // And parameter values inside 0..1 allow delay positions from 0.01 to 0.4 only.
        ASSERT_TRUE(p >= 0.01f - step && p <= 0.4f + step) << "at sample " << pos + n << ": " << p;
        if (mode_.mode == kSweepOff) {
            ASSERT_EQ(p, fx_.view().restDelay.get()) << "at sample " << pos + n;
        }
    }

    const Mode& mode_;
    Path path_;
    SweepDelayCore fx_;
    std::vector<float> in_, left_, right_;
};

struct SoakCase {
    const Mode* mode;
    Path path;
};

const char* pathName(Path path) {
    return path == Path::Accumulating ? "Accumulating" : "Replacing";
}

void PrintTo(const SoakCase& c, std::ostream* os) { *os << c.mode->name << pathName(c.path); }

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, StaysFiniteBoundedInsideTheSweepAndIndependentOfBlockSizes) {
    const SoakCase c = GetParam();
    const int64_t total = soakSamples();
    const uint64_t seed = 0x7A57'0000ULL + static_cast<uint64_t>(c.mode->mode) * 2 +
                          (c.path == Path::Replacing ? 1 : 0);

    Renderer checked(*c.mode, c.path);
    const Render a = checked.run(total, seed, false, true);
    ASSERT_FALSE(HasFailure());
    Renderer other(*c.mode, c.path);
    const Render b = other.run(total, seed, true, false);

    ASSERT_EQ(a.lastSecond.size(), static_cast<std::size_t>(2 * kSampleRate));
    ASSERT_EQ(b.lastSecond.size(), a.lastSecond.size());
    for (std::size_t i = 0; i < a.lastSecond.size(); ++i) {
        uint32_t x, y;
        std::memcpy(&x, &a.lastSecond[i], 4);
        std::memcpy(&y, &b.lastSecond[i], 4);
        ASSERT_EQ(x, y) << "last second, sample " << i / 2 << (i % 2 ? " right" : " left");
    }
    EXPECT_EQ(a.hash, b.hash) << "the renders differ before their last second";

    // A soak in a sweep mode that never turned would have tried little of the sweep.
    if (c.mode->mode != kSweepOff) {
        EXPECT_GE(a.turns, total / kSampleRate / 60) << "too few turns of the sweep";
    }
    RecordProperty("peak", std::to_string(a.peak));
    RecordProperty("turns", std::to_string(a.turns));
    std::printf("%s, %s path: %lld samples, peak %.3f, %lld turns\n", c.mode->name,
                pathName(c.path), static_cast<long long>(total), a.peak,
                static_cast<long long>(a.turns));
}

std::vector<SoakCase> allCases() {
    std::vector<SoakCase> cases;
    for (const Mode& m : kModes) {
        for (Path p : {Path::Accumulating, Path::Replacing}) cases.push_back({&m, p});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachModeAndPath, Soak, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<SoakCase>& param) {
                             return std::string(param.param.mode->name) +
                                    pathName(param.param.path);
                         });

}  // namespace
