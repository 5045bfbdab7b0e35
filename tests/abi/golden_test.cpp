// The sound to the last bit: long renders whose every output sample is folded into a fingerprint.
// The fingerprints were recorded when the paths passed their worked examples and agreed, sample
// for sample, with a separate line-by-line transcription of the arithmetic. Any change to the
// arithmetic, however small, changes them; so does a platform that rounds differently.
#include <cstdint>
#include <cstring>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

// A small generator of its own, so that the input is the same whatever the standard library.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state;
    }
    // A float in [0, 1), from the top 24 bits.
    float unit() { return static_cast<float>(next() >> 8) * (1.0f / 16777216.0f); }

private:
    uint32_t state;
};

struct Scenario {
    const char* name;
    float sweep;      // SWEEP value, or negative for random automation of every parameter
    int pathPattern;  // 0: replacing only, 1: accumulating only, 2: alternate per block
    uint64_t expected;
};

uint64_t render(const Scenario& s) {
    auto fx = newInstance();
    if (!fx) return 0;
    Lcg random(12345);
    constexpr std::size_t kBlock = 777;  // odd, so that blocks fall anywhere in the sweep
    constexpr int kBlocks = 300;         // about 5 s of audio at 44.1 kHz
    Buffers b(kBlock);
    Fingerprint print;
    if (s.sweep >= 0.0f) {
        fx->setParameter(5, s.sweep);
        fx->setParameter(3, 0.05f);
        fx->setParameter(4, 1.0f);
        fx->setParameter(2, 0.6f);
        fx->setParameter(6, 0.3f);
    }
    for (int block = 0; block < kBlocks; ++block) {
        if (s.sweep < 0.0f && block % 5 == 0) {
            const auto index = static_cast<int32_t>(random.next() % 7);
            fx->setParameter(index, random.unit());
        }
        for (float& x : b.input) x = random.unit() * 2.0f - 1.0f;
        std::fill(b.left.begin(), b.left.end(), 0.0f);
        std::fill(b.right.begin(), b.right.end(), 0.0f);
        const bool accumulate = s.pathPattern == 1 || (s.pathPattern == 2 && block % 3 == 1);
        runAll(*fx, accumulate ? Path::Accumulating : Path::Replacing, b);
        print.add(b.left, kBlock);
        print.add(b.right, kBlock);
    }
    return print.value();
}

class Golden : public ::testing::TestWithParam<Scenario> {};

TEST_P(Golden, OutputBitsAreUnchanged) {
    EXPECT_EQ(render(GetParam()), GetParam().expected)
        << std::hex << "fingerprint 0x" << render(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Renders, Golden,
    ::testing::Values(Scenario{"SinReplacing", 0.9f, 0, 0xf2ae81f22ca02cb5ull},
                      Scenario{"SinAccumulating", 0.9f, 1, 0x14877a72a30e9557ull},
                      Scenario{"TriangleReplacing", 0.5f, 0, 0x22c9bd2ec0b33215ull},
                      Scenario{"TriangleAccumulating", 0.5f, 1, 0x6641b21e68b277f9ull},
                      Scenario{"AutomatedAlternating", -1.0f, 2, 0xc219cbd0e84dbad8ull}),
    [](const ::testing::TestParamInfo<Scenario>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace abitest
