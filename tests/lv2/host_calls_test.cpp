// The rest of what a host does to an instance besides running blocks: empty blocks, switching it
// off and on, and moving its ports to other memory between blocks.
#include <algorithm>
#include <iterator>
#include <limits>
#include <vector>

#include "lv2/rig.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace lv2test {
namespace {

// A quick Triangle sweep: any block run twice, or any step skipped, moves the delay elsewhere.
void sweepQuickly(Controls& controls) {
    controls[kSweep] = 1.0f;
    controls[kRange] = 0.9f;
    controls[kSweepTime] = 300.0f;
}

// A block of no frames touches no buffer and moves nothing: what follows is what the VST build
// plays without it.
TEST(Lv2HostCalls, EmptyBlocksChangeNothing) {
    Rig rig(Aliasing::InputIsLeft);
    ASSERT_TRUE(rig.ready);
    sweepQuickly(rig.controls);
    rig.play(noise(2500, 1), 64);

    std::fill(rig.left.begin(), rig.left.end(), 0.25f);
    std::fill(rig.right.begin(), rig.right.end(), kStale);
    const std::vector<float> left = rig.left, right = rig.right;
    for (int k = 0; k < 3; ++k) rig.plugin.run(0);
    EXPECT_TRUE(sameBits(rig.left, left)) << "the input and left buffer";
    EXPECT_TRUE(sameBits(rig.right, right)) << "the right buffer";

    rig.play(noise(2500, 2), 64);
    EXPECT_TRUE(sameBits(rig.lv2Out.left, rig.vstOut.left));
    EXPECT_TRUE(sameBits(rig.lv2Out.right, rig.vstOut.right));
}

// Switching the plug-in off and on empties the line, as the VST build's switch-off does: silence
// in is silence out at once, and an impulse rings as it does after effMainsChanged 0.
TEST(Lv2HostCalls, ActivateEmptiesTheLine) {
    Rig restarted, runOn;
    ASSERT_TRUE(restarted.ready && runOn.ready);
    for (Rig* rig : {&restarted, &runOn}) {
        rig->controls[kFeedback] = 95.0f;
        rig->play(noise(4000, 3), 64);
    }
    restarted.restart();
    const std::size_t from = restarted.lv2Out.left.size();
    for (Rig* rig : {&restarted, &runOn}) rig->play(std::vector<float>(3000, 0.0f), 64);

    const auto silent = [from](const std::vector<float>& out) {
        return std::all_of(out.begin() + static_cast<std::ptrdiff_t>(from), out.end(),
                           [](float s) { return s == 0.0f; });
    };
    EXPECT_TRUE(silent(restarted.lv2Out.left) && silent(restarted.lv2Out.right));
    // Without the restart the echoes are still ringing, so the silence above is the restart's.
    EXPECT_FALSE(silent(runOn.lv2Out.left));

    restarted.play(impulse(3000), 64);
    EXPECT_TRUE(sameBits(restarted.lv2Out.left, restarted.vstOut.left));
    EXPECT_TRUE(sameBits(restarted.lv2Out.right, restarted.vstOut.right));
}

// A host may connect any port to other memory between blocks: the audio to another set of
// buffers (here every other block in place), the controls to other values. The plug-in reads
// what the ports point to now, and a control moved to memory that holds the same value has not
// changed (a Delay sent again would restart the sweep).
TEST(Lv2HostCalls, PortsReconnectedBetweenBlocks) {
    const Ports ports;
    ASSERT_TRUE(ports.found());
    Instance plugin;
    RampedReference ramped;
    ASSERT_TRUE(plugin);

    constexpr std::size_t kBlock = 64;
    struct Host {
        std::vector<float> in = std::vector<float>(kBlock);
        std::vector<float> left = std::vector<float>(kBlock);
        std::vector<float> right = std::vector<float>(kBlock);
        Controls controls{};
    };
    Host hosts[2];
    for (Host& host : hosts) {
        host.controls = defaults(ports);
        sweepQuickly(host.controls);
    }
    float* const inputs[2] = {hosts[0].in.data(), hosts[1].left.data()};

    const std::vector<float> input = noise(150 * kBlock, 6);
    Render lv2Out, rampedOut;
    for (std::size_t block = 0; block < 150; ++block) {
        if (block == 50) {
            // The pan flips with every reconnection; Delay changes once, the same in both.
            hosts[0].controls[kPan] = -100.0f;
            hosts[1].controls[kPan] = 100.0f;
            for (Host& host : hosts) host.controls[kDelay] = 0.45f;
        } else if (block == 100) {
            hosts[1].controls = hosts[0].controls;
        }
        Host& host = hosts[block % 2];
        plugin.connect(ports.input, inputs[block % 2]);
        plugin.connect(ports.left, host.left.data());
        plugin.connect(ports.right, host.right.data());
        for (int32_t i = 0; i < kControls; ++i) {
            plugin.connect(ports.controls[i], &host.controls[i]);
        }
        if (block == 0) plugin.activate();

        std::fill(host.left.begin(), host.left.end(), kStale);
        std::fill(host.right.begin(), host.right.end(), kStale);
        const float* samples = input.data() + block * kBlock;
        std::copy_n(samples, kBlock, inputs[block % 2]);
        plugin.run(kBlock);
        lv2Out.left.insert(lv2Out.left.end(), host.left.begin(), host.left.end());
        lv2Out.right.insert(lv2Out.right.end(), host.right.begin(), host.right.end());
        ramped.block(host.controls, samples, kBlock, rampedOut);
    }
    plugin.deactivate();
    EXPECT_TRUE(sameBits(lv2Out.left, rampedOut.left));
    EXPECT_TRUE(sameBits(lv2Out.right, rampedOut.right));
}

// A NaN or an infinity in the input, from a faulty plug-in upstream, is read as +0: the edition
// plays what it plays with +0 in its place, and what the VST build plays, in place or apart.
TEST(Lv2HostCalls, NonFiniteInputReadsAsPositiveZero) {
    const std::vector<float> clean = noise(30000, 9);
    std::vector<float> faulty = clean, zeroed = clean;
    const std::size_t at[] = {700, 4001, 4002, 12345, 20000};
    const float faults[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity()};
    for (std::size_t i = 0; i < std::size(at); ++i) {
        faulty[at[i]] = faults[i];
        zeroed[at[i]] = 0.0f;
    }
    for (Aliasing aliasing : {Aliasing::Separate, Aliasing::InputIsLeft, Aliasing::InputIsRight}) {
        SCOPED_TRACE(aliasingName(aliasing));
        Rig withFaults(aliasing), withZeros(aliasing);
        ASSERT_TRUE(withFaults.ready && withZeros.ready);
        for (Rig* rig : {&withFaults, &withZeros}) rig->controls[kFeedback] = 90.0f;
        withFaults.play(faulty, 333);
        withZeros.play(zeroed, 333);
        EXPECT_TRUE(sameBits(withFaults.lv2Out.left, withZeros.lv2Out.left));
        EXPECT_TRUE(sameBits(withFaults.lv2Out.right, withZeros.lv2Out.right));
        EXPECT_TRUE(sameBits(withFaults.lv2Out.left, withFaults.vstOut.left));
    }
}

}  // namespace
}  // namespace lv2test
