// A host whose audio and main threads run with flush-to-zero, denormals-are-zero and another
// rounding mode: every call into the module runs with IEEE arithmetic all the same, so the sound
// is the same to the last bit, and each call hands the host its own modes back.
#include <gtest/gtest.h>

#include "vst3/rig.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <xmmintrin.h>
#define TAVRENIX_TEST_MODES 1
using ModeBits = unsigned;
ModeBits readModes() { return _mm_getcsr() & ~0x3Fu; }  // without the sticky exception flags
void writeModes(ModeBits modes) { _mm_setcsr(modes); }
// Flush-to-zero, denormals-are-zero, rounding toward zero (11), the exceptions left masked.
ModeBits hostModes() { return readModes() | 0x8040 | 0x6000; }
#elif defined(__aarch64__) && defined(__GNUC__)
#define TAVRENIX_TEST_MODES 1
using ModeBits = uint64_t;
ModeBits readModes() { return __builtin_aarch64_get_fpcr64(); }
void writeModes(ModeBits modes) { __builtin_aarch64_set_fpcr64(modes); }
// FZ, and RMode 11: rounding toward zero.
ModeBits hostModes() { return readModes() | (ModeBits{1} << 24) | (ModeBits{3} << 22); }
#endif

#if defined(TAVRENIX_TEST_MODES)
namespace vst3test {
namespace {

// A host's whole session: a state, the rate, blocks with changes at offsets (ramps worked out on
// the audio thread), input that fades into subnormal numbers. After every call, the host's modes.
Render session(ModeBits modes) {
    // The host's own numbers are worked out before its modes are set, so that both sessions are
    // handed the same bits.
    std::vector<float> input = noise(3000);
    for (std::size_t i = 1000; i < input.size(); ++i) input[i] *= 0x1p-120f;
    double delays[6], effects[6];
    for (int32_t b = 0; b < 6; ++b) {
        delays[b] = 0.1 + 0.1 * b;
        effects[b] = 0.9 - 0.1 * b;
    }
    const ModeBits before = readModes();
    writeModes(modes);
    Render out;
    {
        Plugin plugin;
        EXPECT_TRUE(plugin);
        if (!plugin) {
            writeModes(before);
            return out;
        }
        EXPECT_EQ(readModes(), modes);
        std::vector<uint8_t> bytes = {'T', 'V', 'X', '3', 1, 0, 0, 0};
        for (float v : kMoved) {
            uint32_t bits;
            std::memcpy(&bits, &v, 4);
            for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        MemoryStream stream(bytes);
        EXPECT_EQ(plugin.component->setState(&stream), kResultOk);
        plugin.start(48000.0);
        EXPECT_EQ(readModes(), modes);
        for (int32_t b = 0; b < 6; ++b) {
            ParamChanges changes({ParamQueue(0, {{b * 40, delays[b]}}),
                                  ParamQueue(1, {{7, effects[b]}}),
                                  ParamQueue(6, {{300, b % 2 ? 0.0 : 1.0}})});
            plugin.block(input.data() + b * 500, 500, out, &changes);
            EXPECT_EQ(readModes(), modes) << "block " << b;
        }
        String128 text;
        plugin.controller->getParamStringByValue(0, 0.37, text);
        EXPECT_EQ(readModes(), modes);
    }
    writeModes(before);
    return out;
}

TEST(Vst3Modes, HostFlushToZeroAndRoundingChangeNothingAndAreHandedBack) {
    const Render ieee = session(readModes());
    EXPECT_TRUE(sameBits(session(hostModes()), ieee));
}

// A version 2 state of kMoved with the Delay's value in its place.
std::vector<uint8_t> stateWithDelay(float delay) {
    std::vector<uint8_t> bytes = {'T', 'V', 'X', '3', 2, 0, 0, 0};
    Values values = kMoved;
    values[0] = delay;
    values.push_back(0.0f);  // the bypass
    for (float v : values) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

// The controller reads a state with IEEE arithmetic whatever the host's modes, as the processor
// does: a subnormal value shows as itself, not flushed to 0, and a negative one is refused by
// both, not read as -0.
TEST(Vst3Modes, HostFlushToZeroChangesNoStateTheControllerReads) {
    const float tiny = 0x1p-130f;
    Plugin plugin;
    ASSERT_TRUE(plugin);
    MemoryStream good(stateWithDelay(tiny)), bad(stateWithDelay(-tiny));
    MemoryStream badForProcessor(stateWithDelay(-tiny));
    const ModeBits before = readModes();
    writeModes(hostModes());
    const tresult taken = plugin.controller->setComponentState(&good);
    const double shown = plugin.controller->getParamNormalized(0);
    const tresult refused = plugin.controller->setComponentState(&bad);
    const tresult refusedByProcessor = plugin.component->setState(&badForProcessor);
    writeModes(before);
    EXPECT_EQ(taken, kResultOk);
    EXPECT_EQ(shown, static_cast<double>(tiny));
    EXPECT_EQ(refused, kResultFalse);
    EXPECT_EQ(refusedByProcessor, kResultFalse);
}

}  // namespace
}  // namespace vst3test
#endif
