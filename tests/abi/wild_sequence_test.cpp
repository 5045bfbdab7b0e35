// Random sequences of host calls with wild values: whatever a host sends, the plug-in reads and
// writes only inside its buffers and the host's. Run under the sanitizers, where a stray access
// or an undefined conversion stops the test; in the Debug build the paths also assert that every
// slot they touch lies inside their ring.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float wildValue(std::mt19937& random) {
    static const float values[] = {
        0.0f,       1.0f,       0.5f,
        0.3448276f, 0.6896552f, -0.0f,
        kInf,       -kInf,      std::numeric_limits<float>::quiet_NaN(),
        3.0e38f,    -3.0e38f,   1.0e-42f,
        -1.0e-42f,  -1.0f,      -0.2f,
        1.1f,       5.0f,       -700.0f,
        1.0e9f,     -1.0e9f,
    };
    std::uniform_int_distribution<std::size_t> pick(0, std::size(values) + 3);
    const std::size_t i = pick(random);
    if (i < std::size(values)) return values[i];
    // Any bit pattern at all.
    const auto bits = static_cast<uint32_t>(random());
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A text request with canaries on both sides of the buffer the plug-in may fill.
void checkedTextRequest(const vsthost::PluginInstance& fx, int32_t opcode, int32_t index) {
    constexpr std::size_t kGuard = 32;
    char buffer[kGuard + kTextCapacity + kGuard];
    std::memset(buffer, 0x5A, sizeof buffer);
    fx.dispatch(opcode, index, 0, buffer + kGuard);
    for (std::size_t k = 0; k < kGuard; ++k) {
        ASSERT_EQ(buffer[k], 0x5A) << "opcode " << opcode << " wrote before its buffer";
        ASSERT_EQ(buffer[kGuard + kTextCapacity + k], 0x5A)
            << "opcode " << opcode << " index " << index << " wrote past its buffer";
    }
}

TEST(WildSequences, NothingLeavesItsBuffer) {
    std::mt19937 random(2024);
    constexpr std::size_t kMaxFrames = 6000;
    std::vector<float> input(kMaxFrames), left(kMaxFrames), right(kMaxFrames);
    for (int run = 0; run < 40; ++run) {
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        for (int call = 0; call < 60; ++call) {
            switch (random() % 6) {
                case 0:
                case 1:
                    fx->setParameter(static_cast<int32_t>(random() % 9) - 1, wildValue(random));
                    break;
                case 2:
                    fx->dispatch(effSetProgram, 0, static_cast<intptr_t>(random() % 20) - 2);
                    break;
                case 3: {
                    const int32_t opcode =
                        std::array<int32_t, 4>{effGetParamName, effGetParamLabel,
                                               effGetParamDisplay, effGetProgramName}[random() % 4];
                    checkedTextRequest(*fx, opcode, static_cast<int32_t>(random() % 10) - 1);
                    std::string name(random() % 40, 'n');
                    fx->setProgramName(name);
                    break;
                }
                default: {
                    const int32_t frames = static_cast<int32_t>(random() % (kMaxFrames + 9)) - 8;
                    for (float& x : input) x = (random() % 50 == 0) ? wildValue(random) : 0.1f;
                    const bool inPlace = random() % 2 == 0;
                    float* ins[] = {input.data()};
                    float* outs[] = {inPlace ? input.data() : left.data(), right.data()};
                    if (random() % 2 == 0) {
                        fx->process(ins, outs, frames);
                    } else {
                        fx->processReplacing(ins, outs, frames);
                    }
                    if (random() % 8 == 0) fx->suspend();
                    break;
                }
            }
            fx->getParameter(static_cast<int32_t>(random() % 9) - 1);
        }
    }
}

// A Range far below 0 makes the Triangle run away from its bounds without end; it is held within
// the line's reach, and the delay wraps inside the ring rather than leaving it.
TEST(WildSequences, RunawayTriangleStaysInsideTheRing) {
    for (float range : {-1.0f, -100.0f, -kInf}) {
        auto fx = newInstance();
        ASSERT_TRUE(fx);
        fx->setParameter(5, 0.5f);
        fx->setParameter(3, 0.0f);
        fx->setParameter(4, range);
        Buffers b(4096);
        for (std::size_t k = 0; k < b.input.size(); k += 50) b.input[k] = 0.5f;
        for (int block = 0; block < 200; ++block) {
            runAll(*fx, block % 2 ? Path::Accumulating : Path::Replacing, b);
            for (float s : b.left) ASSERT_TRUE(std::isfinite(s)) << "range " << range;
        }
    }
}

}  // namespace
}  // namespace abitest
