// Fading echoes and tiny input through the real interface: no subnormal number ever comes out,
// in a host with IEEE modes and in one that flushes subnormal numbers, the output is the same to
// the last bit on every processor, and on x86-64 it equals what the paths' arithmetic gives when
// the processor itself flushes (flush-to-zero and denormals-are-zero, the rule's own model).
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "abi/abi_fixture.h"
#include "core/sweep_delay_core.h"
#include "dsp/accumulating.h"
#include "dsp/delay_line.h"
#include "dsp/replacing.h"
#include "dsp/sweep.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

using namespace tavrenix;

namespace abitest {
namespace {

// The processor's arithmetic modes, as a host's thread may have set them.
#if defined(__SSE2__) || defined(_M_X64)
#define TAVRENIX_TEST_MODES 1
#define TAVRENIX_FLUSHING_REFERENCE 1  // x86's flush modes are what the rule makes explicit
using ModeBits = unsigned;
ModeBits readModes() { return _mm_getcsr(); }
void writeModes(ModeBits modes) { _mm_setcsr(modes); }
constexpr ModeBits kFlushModes = 0x8040;   // flush-to-zero and denormals-are-zero
constexpr ModeBits kRounding = 0x6000;     // 00: to nearest
constexpr ModeBits kControlBits = ~0x3Fu;  // the low six bits are sticky exception flags
#elif defined(__aarch64__) && defined(__GNUC__)
#define TAVRENIX_TEST_MODES 1
using ModeBits = uint64_t;
ModeBits readModes() { return __builtin_aarch64_get_fpcr64(); }
void writeModes(ModeBits modes) { __builtin_aarch64_set_fpcr64(modes); }
constexpr ModeBits kFlushModes = ModeBits{1} << 24;  // FZ
constexpr ModeBits kRounding = ModeBits{3} << 22;    // RMode 00: to nearest
constexpr ModeBits kControlBits = ~ModeBits{0};      // FPCR holds no flags
#endif

#if defined(TAVRENIX_TEST_MODES)
// The processor's modes for as long as this lives.
class Modes {
public:
    explicit Modes(ModeBits modes) : saved(readModes()) { writeModes(modes); }
    ~Modes() { writeModes(saved); }
    Modes(const Modes&) = delete;
    Modes& operator=(const Modes&) = delete;

private:
    ModeBits saved;
};

// Whether the processor here flushes when told to: valgrind's does not.
bool processorFlushes() {
    const Modes scope((readModes() & ~kRounding) | kFlushModes);
    volatile float small = 0x1p-100f;
    volatile float product = small * 0x1p-30f;
    return product == 0.0f;
}
#endif

bool subnormal(float s) { return std::fpclassify(s) == FP_SUBNORMAL; }

std::size_t countSubnormal(const std::vector<float>& samples) {
    return static_cast<std::size_t>(std::count_if(samples.begin(), samples.end(), subnormal));
}

#if defined(TAVRENIX_FLUSHING_REFERENCE)
// Both paths transcribed one sample at a time with plain conversions, as a reading of the
// arithmetic that knows nothing of subnormal numbers: run with the processor flushing, it is what
// x86 computes with both modes on. The delay positions come from the plug-in's own sweep
// generator, stepped in a model instance given the same parameter values (one silent sample of
// the path at a time); the sweep meets no subnormal value at these settings.
class FlushingReference {
public:
    FlushingReference() : line(kDelayBufferSize, 0.0f) {}

    void setParameter(int32_t index, float value) { model.setParameter(index, value); }

    void run(Path path, const float* in, float* left, float* right, int32_t frames) {
        for (int32_t k = 0; k < frames; ++k) {
            if (path == Path::Accumulating) {
                accumulate(in[k], left[k], right[k]);
            } else {
                replace(in[k], left[k], right[k]);
            }
        }
    }

private:
    void accumulate(float x, float& left, float& right) {
        constexpr int32_t ring = kAccumulatingRing;
        model.addPannedMix(&kSilence, &scratch, &scratch, 1);
        w = nextWriteSlot(w, ring);
        const double r = wrapReadPosition(w - samplesBehind(model.view().sweepPos.get()), ring);
        const auto n = static_cast<int32_t>(r);
        const double f = r - n;
        const int32_t b = n + 1 > ring - 1 ? 0 : n + 1;
        const double delayed = line[n] * (1.0 - f) + line[b] * f;
        line[w] = static_cast<float>(x + model.view().fFeedback.get() * delayed);
        const double y = x + model.view().fEffect.get() * delayed;
        const double pan = model.view().fPan.get();
        left = static_cast<float>(left + accumulating::leftGain(pan) * y);
        right = static_cast<float>(right + accumulating::rightGain(pan) * y);
    }

    void replace(float x, float& left, float& right) {
        constexpr int32_t ring = kReplacingRing;
        model.writeWholeSampleMix(&kSilence, &scratch, &scratch, 1);
        w = nextWriteSlot(w, ring);
        const int32_t r =
            wrapReadSlot(w - replacing::delaySamples(model.view().sweepPos.get()), ring);
        const double delayed = line[static_cast<std::size_t>(r)];
        line[w] = static_cast<float>(x + model.view().fFeedback.get() * delayed);
        const auto y = static_cast<float>(x + model.view().fEffect.get() * delayed);
        left = y;
        right = y;
    }

    static constexpr float kSilence = 0.0f;
    SweepDelayCore model;
    float scratch = 0.0f;  // the model's own outputs, never read
    std::vector<float> line;
    int32_t w = 0;
};
#endif

enum class Signal {
    Impulse,       // 1.0, then silence, at Feedback 0.99
    NoiseThenOff,  // half a second of noise, then silence, at Feedback 1.0
    Tiny,          // noise around the edge of the normal range, over outputs that hold the same
};

struct Case {
    const char* name;
    Signal signal;
    float sweep;           // SWEEP value: OFF, Triangle or Sin
    int pattern;           // 0: replacing, 1: accumulating, 2: both in turn, block by block
    bool inPlace;          // the input is the left output
    uint64_t fingerprint;  // of both outputs, as every processor must give them
};

constexpr float kOff = 0.0f, kTriangle = 0.5f, kSin = 0.9f;

const Case kCases[] = {
    {"impulse, OFF, replacing", Signal::Impulse, kOff, 0, false, 0x3583a5dea419cfedull},
    {"impulse, OFF, accumulating", Signal::Impulse, kOff, 1, false, 0xdf0edeea562704edull},
    {"impulse, Triangle, replacing", Signal::Impulse, kTriangle, 0, false, 0x7a9fd5c74925f5edull},
    {"impulse, Triangle, accumulating", Signal::Impulse, kTriangle, 1, true, 0x197c8dd8d850de68ull},
    {"impulse, Sin, replacing", Signal::Impulse, kSin, 0, true, 0x3d7d26de5f3a2b0dull},
    {"impulse, Sin, accumulating", Signal::Impulse, kSin, 1, false, 0xcc331cd47b21be3dull},
    {"impulse, Sin, alternating", Signal::Impulse, kSin, 2, false, 0x608fadcd7bbbbb51ull},
    {"noise then silence, OFF, accumulating", Signal::NoiseThenOff, kOff, 1, false,
     0x1ca54cb82b425135ull},
    {"noise then silence, Triangle, replacing", Signal::NoiseThenOff, kTriangle, 0, false,
     0xe383606bfe2f8495ull},
    {"noise then silence, Sin, accumulating", Signal::NoiseThenOff, kSin, 1, true,
     0xc9270c8ddfd2e442ull},
    {"noise then silence, Sin, alternating", Signal::NoiseThenOff, kSin, 2, false,
     0xc5fbf39fa88a7d65ull},
    {"tiny, Triangle, replacing", Signal::Tiny, kTriangle, 0, false, 0xcac4666feb7526d5ull},
    {"tiny, Sin, accumulating", Signal::Tiny, kSin, 1, false, 0x463cdb1dfc125fa5ull},
    {"tiny, OFF, accumulating in place", Signal::Tiny, kOff, 1, true, 0xa2acd70a7d1cd161ull},
    {"tiny, Sin, alternating", Signal::Tiny, kSin, 2, false, 0x6e2bc98588bc99d1ull},
};

constexpr std::size_t kFrames = 4 * 44100;  // the echoes at Feedback 0.99 fade out within 3 s
// Every block size the paths treat apart: one sample, a group and a stretch, many stretches.
constexpr int32_t kBlocks[] = {4096, 1, 64, 333};

Buffers signalFor(Signal signal) {
    Buffers b(kFrames);
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    switch (signal) {
        case Signal::Impulse:
            b.input[0] = 1.0f;
            break;
        case Signal::NoiseThenOff:
            std::generate_n(b.input.begin(), 22050, [&] { return unit(random); });
            break;
        case Signal::Tiny:
            // Within a few steps of 2^-126 either way: a fair share of them subnormal.
            for (auto* channel : {&b.input, &b.left, &b.right}) {
                std::generate(channel->begin(), channel->end(),
                              [&] { return unit(random) * 0x1p-124f; });
            }
            break;
    }
    return b;
}

float feedbackFor(Signal signal) { return signal == Signal::NoiseThenOff ? 1.0f : 0.99f; }

Path pathOf(const Case& c, int block) {
    if (c.pattern == 2) return block % 2 == 0 ? Path::Replacing : Path::Accumulating;
    return c.pattern == 1 ? Path::Accumulating : Path::Replacing;
}

// Runs the case block by block through run(path, in, left, right, frames).
template <typename Run>
Buffers render(const Case& c, Run run) {
    Buffers b = signalFor(c.signal);
    if (c.inPlace) b.left = b.input;
    float* in = c.inPlace ? b.left.data() : b.input.data();
    int block = 0;
    for (std::size_t at = 0; at < kFrames; ++block) {
        const auto frames = static_cast<int32_t>(
            std::min<std::size_t>(kBlocks[block % std::size(kBlocks)], kFrames - at));
        run(pathOf(c, block), in + at, b.left.data() + at, b.right.data() + at, frames);
        at += static_cast<std::size_t>(frames);
    }
    return b;
}

uint64_t fingerprintOf(const Buffers& b) {
    Fingerprint print;
    print.add(b.left, kFrames);
    print.add(b.right, kFrames);
    return print.value();
}

Buffers renderThrough(const vsthost::PluginInstance& fx, const Case& c) {
    return render(c, [&](Path path, float* in, float* l, float* r, int32_t n) {
        runOn(fx, path, in, l, r, n);
    });
}

std::unique_ptr<vsthost::PluginInstance> instanceFor(const Case& c) {
    auto fx = newInstance();
    if (fx) {
        fx->setParameter(5, c.sweep);
        fx->setParameter(2, feedbackFor(c.signal));
    }
    return fx;
}

// The same bits on every processor: the fingerprints were recorded on x86-64, where the test below
// shows that these outputs are what flushing arithmetic gives.
TEST(Subnormals, NoneComesOutAndEveryProcessorGivesTheSameBits) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto fx = instanceFor(c);
        ASSERT_TRUE(fx);
        const Buffers got = renderThrough(*fx, c);
        EXPECT_EQ(countSubnormal(got.left) + countSubnormal(got.right), 0u);
        EXPECT_EQ(fingerprintOf(got), c.fingerprint)
            << std::hex << "fingerprint 0x" << fingerprintOf(got);
    }
}

#if defined(TAVRENIX_TEST_MODES)
// A host whose thread flushes subnormal numbers hears the very same, and gets its modes back
// from every call.
TEST(Subnormals, AFlushingHostHearsTheSameAndKeepsItsModes) {
    if (!processorFlushes()) GTEST_SKIP() << "this processor ignores its flush mode";
    const ModeBits flushing = (readModes() & ~kRounding) | kFlushModes;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto designed = instanceFor(c);
        auto other = instanceFor(c);
        ASSERT_TRUE(designed && other);
        const Buffers expected = renderThrough(*designed, c);
        ModeBits changed = 0;
        const Buffers got = [&] {
            const Modes scope(flushing);
            return render(c, [&](Path path, float* in, float* l, float* r, int32_t n) {
                runOn(*other, path, in, l, r, n);
                changed |= readModes() ^ flushing;
            });
        }();
        EXPECT_EQ(changed & kControlBits, 0u) << "a call left the host's modes changed";
        EXPECT_EQ(std::memcmp(got.left.data(), expected.left.data(), kFrames * 4), 0);
        EXPECT_EQ(std::memcmp(got.right.data(), expected.right.data(), kFrames * 4), 0);
    }
}
#endif

#if defined(TAVRENIX_FLUSHING_REFERENCE)
Buffers renderReference(const Case& c, ModeBits modes) {
    FlushingReference reference;
    reference.setParameter(5, c.sweep);
    reference.setParameter(2, feedbackFor(c.signal));
    const Modes scope(modes);
    return render(c, [&](Path path, float* in, float* l, float* r, int32_t n) {
        reference.run(path, in, l, r, n);
    });
}

TEST(Subnormals, TheOutputIsWhatFlushingArithmeticGives) {
    if (!processorFlushes()) GTEST_SKIP() << "this processor ignores flush-to-zero";
    const ModeBits ieee = readModes() & ~(kFlushModes | kRounding);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Buffers expected = renderReference(c, ieee | kFlushModes);
        if (c.signal != Signal::NoiseThenOff) {
            // Without the rule the same arithmetic would put out subnormal numbers here.
            const Buffers unflushed = renderReference(c, ieee);
            EXPECT_GT(countSubnormal(unflushed.left) + countSubnormal(unflushed.right), 0u);
        }
        auto fx = instanceFor(c);
        ASSERT_TRUE(fx);
        const Buffers got = renderThrough(*fx, c);
        EXPECT_EQ(std::memcmp(got.left.data(), expected.left.data(), kFrames * 4), 0);
        EXPECT_EQ(std::memcmp(got.right.data(), expected.right.data(), kFrames * 4), 0);
    }
}
#endif

// The line itself, looked at directly on an instance of the effect class: after the echoes have
// faded below the normal range, no slot holds a subnormal number.
TEST(Subnormals, NoSlotOfTheLineIsSubnormal) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SweepDelayCore fx;
        fx.setParameter(5, c.sweep);
        fx.setParameter(2, feedbackFor(c.signal));
        std::size_t found = 0;
        render(c, [&](Path path, float* in, float* l, float* r, int32_t n) {
            if (path == Path::Accumulating) {
                fx.addPannedMix(in, l, r, n);
            } else {
                fx.writeWholeSampleMix(in, l, r, n);
            }
            if (n != 4096) return;  // a look at the whole line now and then is enough
            found += static_cast<std::size_t>(std::count_if(
                fx.view().delayBuffer, fx.view().delayBuffer + kDelayBufferSize, subnormal));
        });
        EXPECT_EQ(found, 0u);
    }
}

// Results at the edge of the normal range, through the replacing path: the input's impulse D
// comes back six samples later as Effect x D, a product that a double holds exactly. Factors
// chosen so that the product lands on, just below and just above half a float step under 2^-126.
TEST(Subnormals, EchoesAtTheEdgeAreStoredAsTheRuleSays) {
    struct Edge {
        const char* name;
        float effect;
        float impulse;
        float echo;
    };
    const Edge edges[] = {
        {"on the tie", 0.060546875f, 0x1.08421p-122f, 0x1p-126f},
        {"just below the tie", 0.072265625f, 0x1.bacf9p-123f, 0.0f},
        {"just above the tie", 0.083343505859375f, 0x1.7ff4p-123f, 0x1p-126f},
        {"negative, just below the tie", 0.072265625f, -0x1.bacf9p-123f, -0.0f},
        {"negative, on the tie", 0.060546875f, -0x1.08421p-122f, -0x1p-126f},
    };
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.name);
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        fx->setParameter(1, e.effect);
        fx->setParameter(2, 0.0f);
        Buffers b(8);
        b.input[0] = e.impulse;
        runAll(*fx, Path::Replacing, b);
        EXPECT_EQ(b.left[0], e.impulse);
        uint32_t got = 0, want = 0;
        std::memcpy(&got, &b.left[6], 4);
        std::memcpy(&want, &e.echo, 4);
        EXPECT_EQ(got, want) << b.left[6];
    }
}

}  // namespace
}  // namespace abitest
