// The host library's side of the conversation, which the renderer relies on: what the callback
// answers each instance, and a host whose floating-point modes survive loading a plug-in.
#include <gtest/gtest.h>

#include <cfenv>

#include "tools/render/tests/harness.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

using namespace tavrenix;

namespace render_test {
namespace {

std::unique_ptr<vsthost::PluginInstance> probe(
    const std::shared_ptr<vsthost::PluginLibrary>& library) {
    // The probe's entry point changes the rounding mode; these tests are not about that.
    const vsthost::FloatingPointModesKept modes;
    std::string error;
    auto fx = vsthost::PluginInstance::create(library, error);
    EXPECT_NE(fx, nullptr) << error;
    return fx;
}

std::shared_ptr<vsthost::PluginLibrary> probeLibrary() {
    const vsthost::FloatingPointModesKept modes;
    std::string error;
    auto library = vsthost::PluginLibrary::open(testPlugin("host_probe"), error);
    EXPECT_NE(library, nullptr) << error;
    return library;
}

// The probe reports, block by block, what the callback answers it: the rate (plus a third) left,
// the block size right.
std::pair<float, float> reported(const vsthost::PluginInstance& fx) {
    std::vector<float> in(4, 0.0f), left(4), right(4);
    float* inputs[] = {in.data()};
    float* outputs[] = {left.data(), right.data()};
    fx.processReplacing(inputs, outputs, 4);
    return {left[3], right[3]};
}

// What the probe reports for a rate, rounded to nearest.
float plusThird(float rate) {
    volatile float one = 1.0f;
    volatile float three = 3.0f;
    return rate + one / three;
}

TEST(HostCallback, AnswersEachInstanceWithTheRateAndBlockSizeItWasGiven) {
    const auto library = probeLibrary();
    auto a = probe(library);
    auto b = probe(library);
    ASSERT_TRUE(a && b);
    // Asked from inside the entry point, before the host knows the instance: the defaults.
    EXPECT_EQ(a->vendorVersion(), static_cast<int32_t>(vsthost::kDefaultSampleRate));
    EXPECT_EQ(reported(*a), std::make_pair(plusThird(vsthost::kDefaultSampleRate),
                                           static_cast<float>(vsthost::kDefaultBlockSize)));

    a->setSampleRate(48000.0f);
    a->setBlockSize(64);
    b->setSampleRate(96000.0f);
    b->setBlockSize(1024);
    EXPECT_EQ(reported(*a), std::make_pair(plusThird(48000.0f), 64.0f));
    EXPECT_EQ(reported(*b), std::make_pair(plusThird(96000.0f), 1024.0f));
    EXPECT_EQ(a->sampleRate(), 48000.0f);
    EXPECT_EQ(b->blockSize(), 1024);

    // A later instance at the same address must not inherit a closed one's settings.
    b.reset();
    auto c = probe(library);
    ASSERT_TRUE(c);
    EXPECT_EQ(reported(*c).first, plusThird(vsthost::kDefaultSampleRate));
}

TEST(HostCallback, GivesTheHostsVendorAndProduct) {
    auto fx = probe(probeLibrary());
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->effectName(), std::string(vsthost::kHostVendor) + "|" + vsthost::kHostProduct);
}

TEST(PluginLoading, KeepsTheHostsRoundingModeThroughLoadAndEntry) {
    ASSERT_EQ(std::fegetround(), FE_TONEAREST);
    {
        // The probe sets its own rounding mode as it loads and again in its entry point.
        const vsthost::FloatingPointModesKept modes;
        std::string error;
        auto library = vsthost::PluginLibrary::open(testPlugin("host_probe"), error);
        ASSERT_TRUE(library) << error;
        auto fx = vsthost::PluginInstance::create(library, error);
        ASSERT_TRUE(fx) << error;
        ASSERT_NE(std::fegetround(), FE_TONEAREST) << "the probe no longer changes the mode";
    }
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(PluginLoading, KeepsFlushToZeroOffThroughZamDelay) {
#if defined(__x86_64__) || defined(__i386__)
    if (!fs::exists(kZamDelay))
        GTEST_SKIP() << kZamDelay << " is not installed (Debian: zam-plugins)";
    // Loading ZamDelay switches on flush-to-zero and denormals-are-zero; left on, every plug-in
    // loaded after it in the same process would round its quiet tails differently.
    constexpr unsigned kModes = 0x8040u;
    const unsigned before = _mm_getcsr() & kModes;
    bool changed = false;
    {
        const vsthost::FloatingPointModesKept modes;
        std::string error;
        auto library = vsthost::PluginLibrary::open(kZamDelay, error);
        ASSERT_TRUE(library) << error;
        changed = (_mm_getcsr() & kModes) != before;
    }
    // Only the first load in a process runs the library's initialisers.
    if (!changed) GTEST_SKIP() << "ZamDelay was loaded earlier in this process";
    EXPECT_EQ(_mm_getcsr() & kModes, before);
#else
    GTEST_SKIP() << "flush-to-zero is an x86 mode";
#endif
}

TEST(FlagNames, NameEveryBitThatIsSet) {
    EXPECT_EQ(vsthost::flagNames(effFlagsCanReplacing | effFlagsHasVu),
              (std::vector<std::string>{"HasVu", "CanReplacing"}));
    EXPECT_EQ(vsthost::flagNames(1 << 7), std::vector<std::string>{"bit 7"});
    EXPECT_TRUE(vsthost::flagNames(0).empty());
}

}  // namespace
}  // namespace render_test
