// Parameter values as a host sets and reads them back.
#include <cmath>
#include <limits>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST_F(Abi, ReadBackAfterConstruction) {
    const float expected[7] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.99f, 0.5f};
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(fx->getParameter(i), expected[i]) << i;
}

TEST_F(Abi, ReadBack) {
    struct Case {
        int32_t index;
        float sent;
        float readBack;
    };
    const Case cases[] = {
        {0, 0.37f, 0.37f},
        {0, 5.0f, 5.0f},  // Delay as sent
        {1, 0.0f, 0.05f},
        {1, 0.8f, 0.8f},  // Effect after its floor
        {2, 1.5f, 1.5f},  // Feedback as sent
        {3, 0.0f, 0.015f},
        {3, 0.01f, 0.015f},
        {3, 0.5f, 0.5f},  // SweepTime after its floor
        {4, 0.3f, 0.3f},
        {4, -2.0f, -2.0f},  // Range as sent
        {5, 0.3448275f, 0.0f},
        {5, 0.3448276f, 0.5263158f},
        {5, 0.6896551f, 0.5263158f},
        {5, 0.6896552f, 0.99f},
        {5, 1.0f, 0.99f},
        {5, 1.1f, 0.99f},
        {6, 0.25f, 0.25f},
        {6, -1.0f, -1.0f},  // PAN as sent
    };
    for (const Case& c : cases) {
        fx->setParameter(c.index, c.sent);
        EXPECT_FLOAT_EQ(fx->getParameter(c.index), c.readBack)
            << "index " << c.index << " sent " << c.sent;
    }
}

TEST_F(Abi, IndicesOutsideTheSetReadZeroAndStoreNothing) {
    for (int32_t index : {7, -1, 100}) {
        fx->setParameter(index, 0.9f);
        EXPECT_EQ(fx->getParameter(index), 0.0f);
    }
    for (int32_t i = 0; i < 7; ++i) {
        const float expected[7] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.99f, 0.5f};
        EXPECT_EQ(fx->getParameter(i), expected[i]) << i;
    }
}

TEST_F(Abi, NaNIsIgnored) {
    for (int32_t i = 0; i < 7; ++i) {
        const float before = fx->getParameter(i);
        const std::string display = fx->parameterDisplay(i);
        fx->setParameter(i, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ(fx->getParameter(i), before) << i;
        EXPECT_EQ(fx->parameterDisplay(i), display) << i;
    }
}

// Each instance reads back its own Range, so that a host saving a project with two instances
// restores both as they were.
TEST(AbiInstances, RangeReadBackPerInstance) {
    auto first = newInstance();
    auto second = newInstance();
    ASSERT_TRUE(first && second);
    first->setParameter(4, 0.7f);
    second->setParameter(4, 0.3f);
    EXPECT_EQ(first->getParameter(4), 0.7f);
    EXPECT_EQ(second->getParameter(4), 0.3f);
    second->setProgram(1);  // a program change on one sets Range on that one only
    EXPECT_EQ(first->getParameter(4), 0.7f);
    EXPECT_EQ(second->getParameter(4), 0.2f);
}

// Wild values are used as sent, within the floors and ceilings, and never break the audio.
TEST_F(Abi, WildValuesLeaveTheAudioFinite) {
    const float wild[] = {kInf, -kInf, 3.0e38f, -3.0e38f, -1.0f, 1.0e-42f};
    for (int32_t index : {0, 3, 4, 5}) {
        for (float value : wild) {
            auto e = newInstance();
            ASSERT_TRUE(e);
            e->setParameter(index, value);
            Buffers b(20000);
            for (std::size_t k = 0; k < b.input.size(); k += 97) b.input[k] = 0.5f;
            run(*e, Path::Replacing, b, 0, 10000);
            run(*e, Path::Accumulating, b, 10000, 10000);
            for (std::size_t k = 0; k < b.left.size(); ++k) {
                ASSERT_TRUE(std::isfinite(b.left[k]) && std::isfinite(b.right[k]))
                    << "index " << index << " value " << value << " sample " << k;
            }
        }
    }
}

}  // namespace
}  // namespace abitest
