// A NaN or an infinity in the input, as a faulty plug-in upstream hands it over, through the real
// interface: each is read as +0, so that the render equals, bit for bit, the render with +0 in
// its place, in both paths and with the host alternating between them, in place and apart, with
// the feedback high enough that anything let into the line would recirculate for seconds.
#include <cmath>
#include <limits>
#include <random>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr std::size_t kFrames = 3 * 44100;
// Where the faults stand: apart, at a group's first and last lane, and two side by side.
constexpr std::size_t kAt[] = {1000, 5003, 5004, 20001, 44100, 70000};
constexpr float kFaults[] = {kNaN, kInf, -kInf, -kNaN, kInf, kNaN};
// Blocks of every kind of length, so that faults fall into groups and single samples alike.
constexpr int32_t kBlocks[] = {4096, 1, 64, 333, 7};

enum class Sequence { Accumulating, Replacing, Alternating };

struct Case {
    const char* name;
    Sequence sequence;
    bool inPlace;  // the input in the left output's buffer (the replacing path only)
    float sweep;
};

const Case kCases[] = {
    {"accumulating, Sin", Sequence::Accumulating, false, 0.9f},
    {"accumulating, sweep OFF", Sequence::Accumulating, false, 0.0f},
    {"replacing, Sin", Sequence::Replacing, false, 0.9f},
    {"replacing in place, Triangle", Sequence::Replacing, true, 0.5f},
    {"alternating, Sin", Sequence::Alternating, false, 0.9f},
};

std::vector<float> noise() {
    std::mt19937 random(17);
    std::uniform_real_distribution<float> amplitude(-0.5f, 0.5f);
    std::vector<float> samples(kFrames);
    for (float& s : samples) s = amplitude(random);
    return samples;
}

// The render of the input through a fresh instance at Feedback 0.9, block after block.
std::vector<float> render(const Case& c, const std::vector<float>& input) {
    auto fx = newInstance();
    if (!fx) return {};
    fx->setParameter(2, 0.9f);
    fx->setParameter(5, c.sweep);
    Buffers b(kFrames);
    b.input = input;
    std::size_t done = 0;
    for (int block = 0; done < kFrames; ++block) {
        const auto n =
            std::min<std::size_t>(static_cast<std::size_t>(kBlocks[block % 5]), kFrames - done);
        const Path path = c.sequence == Sequence::Accumulating ? Path::Accumulating
                          : c.sequence == Sequence::Replacing
                              ? Path::Replacing
                              : (block % 2 == 0 ? Path::Accumulating : Path::Replacing);
        if (c.inPlace) std::copy_n(input.data() + done, n, b.left.data() + done);
        float* in = c.inPlace ? b.left.data() + done : b.input.data() + done;
        runOn(*fx, path, in, b.left.data() + done, b.right.data() + done, static_cast<int32_t>(n));
        done += n;
    }
    std::vector<float> both(b.left);
    both.insert(both.end(), b.right.begin(), b.right.end());
    return both;
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(NonFiniteInput, ReadsAsPositiveZero) {
    const std::vector<float> clean = noise();
    std::vector<float> faulty = clean, zeroed = clean;
    for (std::size_t i = 0; i < std::size(kAt); ++i) {
        faulty[kAt[i]] = kFaults[i];
        zeroed[kAt[i]] = 0.0f;
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::vector<float> withFaults = render(c, faulty);
        ASSERT_EQ(withFaults.size(), 2 * kFrames);
        for (float s : withFaults) ASSERT_TRUE(std::isfinite(s));
        EXPECT_TRUE(sameBits(withFaults, render(c, zeroed)));
    }
}

// What a host leaves in the accumulating path's outputs stays the host's: a NaN there is added
// to, and comes out, where it stood and nowhere else.
TEST(NonFiniteInput, AHostsNaNInTheOutputsStaysWhereItStands) {
    auto fx = newInstance();
    ASSERT_TRUE(fx);
    Buffers b(4096);
    const std::vector<float> input = noise();
    std::copy_n(input.begin(), 4096, b.input.begin());
    b.left[100] = kNaN;
    runOn(*fx, Path::Accumulating, b.input.data(), b.left.data(), b.right.data(), 4096);
    for (std::size_t i = 0; i < 4096; ++i) {
        EXPECT_EQ(std::isnan(b.left[i]), i == 100) << "left " << i;
        EXPECT_FALSE(std::isnan(b.right[i])) << "right " << i;
    }
}

}  // namespace
}  // namespace abitest
