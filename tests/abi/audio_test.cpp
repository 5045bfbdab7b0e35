// Both audio paths as a host calls them: echoes, pan, accumulate and replace, block sizes, the
// ends of the ring, switching off.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

constexpr Path kPaths[] = {Path::Accumulating, Path::Replacing};

// White noise from a fixed seed, so that every render of it is the same.
std::vector<float> noise(std::size_t frames, uint32_t seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> amplitude(-1.0f, 1.0f);
    std::vector<float> samples(frames);
    for (float& s : samples) s = amplitude(random);
    return samples;
}

TEST_F(Abi, AccumulatingImpulseResponse) {
    Buffers b(18);
    b.input[0] = 1.0f;
    runAll(*fx, Path::Accumulating, b);
    // Each echo sums to a quarter of the one before, spread over one more sample.
    const float expected[18] = {1.0f, 0, 0, 0,        0,       0,        0.17f, 0.33f, 0,
                                0,    0, 0, 0.01445f, 0.0561f, 0.05445f, 0,     0,     0};
    for (std::size_t k = 0; k < 18; ++k) {
        EXPECT_NEAR(b.left[k], expected[k], 1e-6) << "sample " << k;
        EXPECT_EQ(b.right[k], b.left[k]) << "sample " << k;
    }
}

TEST_F(Abi, ReplacingImpulseResponse) {
    // For the first 100 samples the delay is 6 whole samples.
    Buffers b(100, 0.77f);
    b.input[0] = 1.0f;
    runAll(*fx, Path::Replacing, b);
    float echo = 1.0f;
    for (std::size_t k = 0; k < 100; ++k) {
        const float expected = k % 6 == 0 ? echo : 0.0f;
        EXPECT_EQ(b.left[k], expected) << "sample " << k;
        EXPECT_EQ(b.right[k], expected) << "sample " << k;
        if (k % 6 == 0) echo = (k == 0 ? 0.5f : echo * 0.25f);
    }
}

TEST_F(Abi, PanLaw) {
    struct Case {
        float pan, left, right;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},  {0.25f, 1.0f, 0.5f}, {0.5f, 1.0f, 1.0f},
        {0.75f, 0.5f, 1.0f}, {1.0f, 0.0f, 1.0f},  {1.5f, -1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        auto e = newInstance();
        ASSERT_TRUE(e);
        e->setParameter(6, c.pan);
        Buffers b(16);
        b.input[0] = 1.0f;
        runAll(*e, Path::Accumulating, b);
        EXPECT_EQ(b.left[0], c.left) << "pan " << c.pan;
        EXPECT_EQ(b.right[0], c.right) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(b.left[7], 0.33f * c.left) << "pan " << c.pan;
        EXPECT_FLOAT_EQ(b.right[7], 0.33f * c.right) << "pan " << c.pan;
    }
}

// Renders the same noise through a fresh instance with the outputs prefilled.
Buffers renderFresh(Path path, float prefill, float pan = 0.5f) {
    auto e = newInstance();
    Buffers b(3000, prefill);
    b.input = noise(3000);
    if (!e) return b;
    e->setParameter(6, pan);
    runAll(*e, path, b);
    return b;
}

TEST(AbiAudio, AccumulatingAddsToWhatTheOutputsHold) {
    const Buffers clean = renderFresh(Path::Accumulating, 0.0f);
    const Buffers added = renderFresh(Path::Accumulating, 0.5f);
    for (std::size_t k = 0; k < clean.left.size(); ++k) {
        ASSERT_NEAR(added.left[k], 0.5f + clean.left[k], 1e-6f) << k;
        ASSERT_NEAR(added.right[k], 0.5f + clean.right[k], 1e-6f) << k;
    }
    // PAN 0: the right output is left exactly as it was.
    const Buffers hardLeft = renderFresh(Path::Accumulating, 0.3f, 0.0f);
    for (float s : hardLeft.right) ASSERT_EQ(s, 0.3f);
}

TEST(AbiAudio, ReplacingOverwritesWithTheSameMixOnBothSides) {
    const Buffers reference = renderFresh(Path::Replacing, 0.0f);
    for (float pan : {0.0f, 0.25f, 1.0f}) {
        const Buffers b = renderFresh(Path::Replacing, 123.0f, pan);
        EXPECT_EQ(b.left, reference.left) << "pan " << pan;
        EXPECT_EQ(b.right, reference.left) << "pan " << pan;
    }
}

// A host working in place hands the same memory as input and first output.
TEST(AbiAudio, InPlaceBuffers) {
    for (Path path : kPaths) {
        SCOPED_TRACE(pathName(path));
        auto separate = newInstance();
        auto inPlace = newInstance();
        ASSERT_TRUE(separate && inPlace);
        const std::vector<float> input = noise(5000, 7);

        // What an accumulating host expects: the result added to what the buffer held.
        Buffers b(input.size());
        b.input = input;
        if (path == Path::Accumulating) b.left = input;
        runAll(*separate, path, b);

        std::vector<float> shared = input;
        std::vector<float> right(input.size(), 0.0f);
        runOn(*inPlace, path, shared.data(), shared.data(), right.data(),
              static_cast<int32_t>(shared.size()));
        EXPECT_EQ(shared, b.left);
        EXPECT_EQ(right, b.right);
    }
}

// Where a host's three buffers lie in one stretch of memory, in samples from its start: apart,
// one and the same, or shifted against each other by less than, or just, the four samples that
// the paths may run at once, or the eight of a wide group.
struct Layout {
    const char* name;
    std::size_t in, left, right;
};

constexpr Layout kLayouts[] = {
    {"apart", 0, 8000, 16000},
    {"input is left", 0, 0, 8000},
    {"input is right", 0, 8000, 0},
    {"left is right", 0, 8000, 8000},
    {"all one", 0, 0, 0},
    {"input one after left", 9, 8, 16000},
    {"input one before left", 7, 8, 16000},
    {"input three before right", 5, 16000, 8},
    {"right two after left", 0, 8000, 8002},
    {"right one before left", 0, 8001, 8000},
    {"input a group before left", 4, 8, 16000},
    {"input five before left", 3, 8, 16000},
    {"right six after left", 0, 8000, 8006},
    {"input seven after right", 16007, 8000, 16000},
    {"input a wide group before left", 0, 8, 16000},
};

// Renders noise, with a few values no signal should hold, through a fresh instance whose buffers
// lie as the layout says, in blocks of the given size. Returns the whole stretch of memory.
std::vector<float> renderLaidOut(Path path, const Layout& layout, float delay, std::size_t block) {
    constexpr std::size_t kFrames = 3000;
    std::vector<float> memory = noise(24000, 11);
    memory[100] = std::numeric_limits<float>::infinity();
    memory[8200] = -std::numeric_limits<float>::infinity();
    memory[1500] = std::numeric_limits<float>::quiet_NaN();
    auto e = newInstance();
    if (!e) return memory;
    e->setParameter(0, delay);
    e->setParameter(3, 0.0f);  // the fastest sweep
    e->setParameter(4, 1.0f);
    e->setParameter(2, 0.9f);
    for (std::size_t at = 0; at < kFrames; at += block) {
        runOn(*e, path, memory.data() + layout.in + at, memory.data() + layout.left + at,
              memory.data() + layout.right + at,
              static_cast<int32_t>(std::min(block, kFrames - at)));
    }
    return memory;
}

// One sample per call is the plain reading of the host's buffers: each sample's input is read
// after the outputs of the one before it are written. A whole block must leave memory exactly as
// that does, however the buffers overlap, at the shortest delay (under four samples) and a long
// one.
TEST(AbiAudio, BufferLayoutsGiveWhatOneSampleAtATimeGives) {
    for (Path path : kPaths) {
        for (const Layout& layout : kLayouts) {
            for (float delay : {0.0f, 0.5f}) {
                SCOPED_TRACE(std::string(pathName(path)) + ", " + layout.name + ", Delay " +
                             std::to_string(delay));
                const std::vector<float> alone = renderLaidOut(path, layout, delay, 1);
                for (std::size_t block : {3000u, 61u}) {
                    const std::vector<float> together = renderLaidOut(path, layout, delay, block);
                    EXPECT_EQ(std::memcmp(together.data(), alone.data(), alone.size() * 4), 0)
                        << "block " << block;
                }
            }
        }
    }
}

TEST(AbiAudio, EmptyAndNegativeBlocksChangeNothing) {
    for (Path path : kPaths) {
        SCOPED_TRACE(pathName(path));
        auto plain = newInstance();
        auto poked = newInstance();
        ASSERT_TRUE(plain && poked);
        Buffers reference(500);
        reference.input = noise(500);
        Buffers b = reference;
        runAll(*plain, path, reference);
        for (int32_t frames : {0, -5, -1, std::numeric_limits<int32_t>::min()}) {
            Buffers untouched(4, 0.25f);
            run(*poked, path, untouched, 0, frames);
            EXPECT_EQ(untouched.left, std::vector<float>(4, 0.25f));
            EXPECT_EQ(untouched.right, std::vector<float>(4, 0.25f));
        }
        runAll(*poked, path, b);
        EXPECT_EQ(b.left, reference.left);
    }
}

// Renders noise in blocks of the given size through one path, with the sweep running.
Buffers renderInBlocks(Path path, float sweep, std::size_t block, std::size_t frames) {
    auto e = newInstance();
    Buffers b(frames);
    b.input = noise(frames, 3);
    if (!e) return b;
    e->setParameter(5, sweep);
    e->setParameter(3, 0.0f);  // the fastest sweep, so that it turns several times
    e->setParameter(4, 1.0f);
    e->setParameter(2, 0.8f);
    for (std::size_t at = 0; at < frames; at += block) {
        run(*e, path, b, at, static_cast<int32_t>(std::min(block, frames - at)));
    }
    return b;
}

TEST(AbiAudio, BlockSizesDoNotChangeTheOutput) {
    constexpr std::size_t kFrames = 40000;
    for (Path path : kPaths) {
        for (float sweep : {0.5f, 0.9f}) {
            SCOPED_TRACE(std::string(pathName(path)) + " sweep " + std::to_string(sweep));
            const Buffers whole = renderInBlocks(path, sweep, kFrames, kFrames);
            for (std::size_t block : {1u, 7u, 64u, 4096u}) {
                const Buffers split = renderInBlocks(path, sweep, block, kFrames);
                EXPECT_EQ(std::memcmp(split.left.data(), whole.left.data(), kFrames * 4), 0)
                    << "block " << block;
                EXPECT_EQ(std::memcmp(split.right.data(), whole.right.data(), kFrames * 4), 0)
                    << "block " << block;
            }
        }
    }
}

TEST(AbiAudio, AnotherInstanceLeavesTheOutputAlone) {
    constexpr std::size_t kFrames = 8192;
    const Buffers alone = renderInBlocks(Path::Replacing, 0.9f, kFrames, kFrames);
    auto e = newInstance();
    ASSERT_TRUE(e);
    e->setParameter(5, 0.9f);
    e->setParameter(3, 0.0f);
    e->setParameter(4, 1.0f);
    e->setParameter(2, 0.8f);
    Buffers b(kFrames);
    b.input = noise(kFrames, 3);
    std::vector<std::unique_ptr<vsthost::PluginInstance>> others;
    for (std::size_t at = 0; at < kFrames; at += 1024) {
        others.push_back(newInstance());
        others.back()->setParameter(0, 0.9f);
        if (others.size() > 3) others.erase(others.begin());
        run(*e, Path::Replacing, b, at, 1024);
    }
    EXPECT_EQ(b.left, alone.left);
}

// The sweep OFF at Delay 0.3: a steady delay position of 0.06 (the float 0.0599999987), 19.98
// samples in the accumulating path and 19 in the replacing one, truncated.
class SteadyDelay : public Abi {
protected:
    void SetUp() override {
        Abi::SetUp();
        fx->setParameter(5, 0.0f);
        fx->setParameter(0, 0.3f);
    }
};

TEST_F(SteadyDelay, ReplacingDelayIsTruncated) {
    Buffers b(40);
    b.input[0] = 1.0f;
    runAll(*fx, Path::Replacing, b);
    for (std::size_t k = 1; k < 40; ++k) {
        EXPECT_EQ(b.left[k], k == 19 ? 0.5f : (k == 38 ? 0.125f : 0.0f)) << "sample " << k;
    }
}

// Across the end of the ring the echo is the same as anywhere else: the slot written last in the
// ring is read back from both sides of the wrap.
TEST(AbiAudio, EchoesContinueAcrossTheEndOfTheRing) {
    struct Case {
        Path path;
        std::size_t lastSlotSample;  // the sample that writes the ring's last slot
    };
    for (const Case& c : {Case{Path::Accumulating, 44099}, Case{Path::Replacing, 44100}}) {
        SCOPED_TRACE(pathName(c.path));
        const auto impulseAt = [&](std::size_t at) {
            auto e = newInstance();
            e->setParameter(5, 0.0f);
            e->setParameter(0, 0.3f);
            Buffers b(at + 64);
            b.input[at] = 1.0f;
            runAll(*e, c.path, b);
            return std::vector<float>(b.left.begin() + static_cast<std::ptrdiff_t>(at),
                                      b.left.end());
        };
        const std::vector<float> reference = impulseAt(1000);
        for (std::size_t at : {c.lastSlotSample - 30, c.lastSlotSample - 19, c.lastSlotSample,
                               c.lastSlotSample + 1}) {
            EXPECT_EQ(impulseAt(at), reference) << "impulse at sample " << at;
        }
    }
}

TEST_F(Abi, SwitchingOffEmptiesTheLine) {
    for (Path path : kPaths) {
        Buffers loud(2000);
        loud.input = noise(2000);
        runAll(*fx, path, loud);
        fx->suspend();
        fx->resume();
        Buffers quiet(2000);
        runAll(*fx, path, quiet);
        for (std::size_t k = 0; k < quiet.left.size(); ++k) {
            ASSERT_EQ(quiet.left[k], 0.0f) << pathName(path) << " sample " << k;
        }
    }
}

// The paths share the line, the write slot and the sweep: an echo fed through one comes out of
// the other.
TEST_F(Abi, PathsShareTheLine) {
    Buffers first(10);
    first.input[0] = 1.0f;
    runAll(*fx, Path::Accumulating, first);
    // The first echo now stands in slots 7 and 8 (the impulse itself was written to slot 1). The
    // replacing path goes on writing at slot 11 and reads 6 whole samples back: slots 5 and 6
    // are silent, then come the two parts of the echo.
    Buffers second(4);
    runAll(*fx, Path::Replacing, second);
    EXPECT_EQ(second.left[0], 0.0f);
    EXPECT_EQ(second.left[1], 0.0f);
    EXPECT_NEAR(second.left[2], 0.5 * 0.25 * 0.34, 1e-6);
    EXPECT_NEAR(second.left[3], 0.5 * 0.25 * 0.66, 1e-6);
}

#if defined(__SSE2__) || defined(_M_X64)
// Many hosts run audio with flush-to-zero and denormals-are-zero on. The echoes of a long tail
// decay below the normal range; they must come out the same, and the host keeps its own modes.
TEST(AbiAudio, HostFlushToZeroChangesNothing) {
    constexpr unsigned kFlushModes = 0x8040;   // flush-to-zero and denormals-are-zero
    constexpr unsigned kControlBits = ~0x3Fu;  // the low six bits are sticky exception flags
    const auto tail = [](Path path) {
        auto e = newInstance();
        Buffers b(4 * 44100);
        if (!e) return b;
        e->setParameter(2, 0.99f);
        b.input[0] = 1.0f;
        for (std::size_t at = 0; at < b.input.size(); at += 512) {
            run(*e, path, b, at,
                static_cast<int32_t>(std::min<std::size_t>(512, b.input.size() - at)));
        }
        return b;
    };
    const unsigned hostModes = _mm_getcsr();
    for (Path path : kPaths) {
        SCOPED_TRACE(pathName(path));
        const Buffers designed = tail(path);
        _mm_setcsr(hostModes | kFlushModes);
        const Buffers flushing = tail(path);
        const unsigned after = _mm_getcsr();
        _mm_setcsr(hostModes);
        EXPECT_EQ(after & kControlBits, (hostModes | kFlushModes) & kControlBits);
        EXPECT_EQ(std::memcmp(flushing.left.data(), designed.left.data(), designed.left.size() * 4),
                  0);
        EXPECT_EQ(
            std::memcmp(flushing.right.data(), designed.right.data(), designed.right.size() * 4),
            0);
    }
}

// The delay positions and rates that a parameter change works out come out the same whatever
// rounding and flushing the host's thread has set.
TEST(AbiAudio, HostRoundingModeLeavesParameterChangesAlone) {
    constexpr unsigned kTowardZeroAndFlush = 0x6000 | 0x8040;
    const unsigned hostModes = _mm_getcsr();
    for (int k = 1; k < 21; ++k) {
        const float value = static_cast<float>(k) / 21.0f;
        auto designed = newInstance();
        auto other = newInstance();
        ASSERT_TRUE(designed && other);
        designed->setParameter(0, value);
        designed->setParameter(4, value);
        _mm_setcsr(hostModes | kTowardZeroAndFlush);
        other->setParameter(0, value);
        other->setParameter(4, value);
        const std::string display = other->parameterDisplay(4);
        const float sweepReadBack = other->getParameter(5);
        _mm_setcsr(hostModes);
        EXPECT_EQ(display, designed->parameterDisplay(4));
        EXPECT_EQ(sweepReadBack, designed->getParameter(5));
        for (Path path : kPaths) {
            Buffers a(20000), b(20000);
            for (std::size_t i = 0; i < a.input.size(); ++i) {
                a.input[i] = b.input[i] = static_cast<float>(i % 97) / 97.0f - 0.5f;
            }
            runAll(*designed, path, a);
            runAll(*other, path, b);
            ASSERT_EQ(a.left, b.left) << "value " << value << " " << pathName(path);
        }
    }
}
#endif

}  // namespace
}  // namespace abitest
