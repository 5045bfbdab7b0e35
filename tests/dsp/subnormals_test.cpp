// The rule that keeps subnormal numbers out of the line and the outputs, at the edge of the
// normal range, in the one-sample form and in the lanes alike (in the form this build uses).
#include "dsp/subnormals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "dsp/baseline_lanes.h"

using namespace tavrenix;

namespace {

// The lane operations of the baseline form; the AVX2 form meets these edges through the plug-in
// (tests/abi/subnormal_test.cpp, run under each form).
using L = lanes::Baseline;

uint32_t bits(float value) {
    uint32_t b;
    std::memcpy(&b, &value, sizeof b);
    return b;
}

constexpr float kSmallestNormal = 0x1p-126f;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct StoreCase {
    const char* name;
    double value;
    float expected;
};

// Half a float step below 2^-126 is the tie, which rounds to even: 2^-126. Anything below it,
// even what IEEE rounding would carry up to 2^-126, is tiny; the sign of the value stays.
const StoreCase kStores[] = {
    {"tie", 0x1p-126 - 0x1p-151, kSmallestNormal},
    {"just below the tie", 0x1p-126 - 0x1p-151 - 0x1p-160, 0.0f},
    {"below the tie, rounding up to normal", 0x1p-126 - 0x1p-151 - 0x1p-153, 0.0f},
    {"just above the tie", 0x1p-126 - 0x1p-151 + 0x1p-160, kSmallestNormal},
    {"smallest normal", 0x1p-126, kSmallestNormal},
    {"deep subnormal", 0x1p-140, 0.0f},
    {"below the smallest subnormal", 0x1p-160, 0.0f},
    {"negative tie", -(0x1p-126 - 0x1p-151), -kSmallestNormal},
    {"negative just below the tie", -(0x1p-126 - 0x1p-151 - 0x1p-160), -0.0f},
    {"negative deep subnormal", -0x1p-140, -0.0f},
    {"zero", 0.0, 0.0f},
    {"negative zero", -0.0, -0.0f},
    {"ordinary", 0.1, 0.1f},
    {"infinite", std::numeric_limits<double>::infinity(), std::numeric_limits<float>::infinity()},
};

TEST(Subnormals, StoredAsTheRuleSaysInBothForms) {
    for (const StoreCase& c : kStores) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bits(stored(c.value)), bits(c.expected));
        // Each lane of a group on its own, the others holding ordinary values.
        for (int lane = 0; lane < lanes::kWidth; ++lane) {
            double in[lanes::kWidth] = {0.5, -0.25, 1.0, 2.0};
            in[lane] = c.value;
            float out[lanes::kWidth];
            L::store(out, L::narrowStored(L::load(in)));
            EXPECT_EQ(bits(out[lane]), bits(c.expected)) << "lane " << lane;
            EXPECT_EQ(out[(lane + 1) % lanes::kWidth],
                      static_cast<float>(in[(lane + 1) % lanes::kWidth]));
        }
    }
    EXPECT_TRUE(std::isnan(stored(kNaN)));
}

struct ReadCase {
    const char* name;
    float value;
    float expected;
};

const ReadCase kReads[] = {
    {"smallest normal", kSmallestNormal, kSmallestNormal},
    {"largest subnormal", std::nextafter(kSmallestNormal, 0.0f), 0.0f},
    {"smallest subnormal", std::numeric_limits<float>::denorm_min(), 0.0f},
    {"negative subnormal", -0x1p-140f, -0.0f},
    {"negative smallest normal", -kSmallestNormal, -kSmallestNormal},
    {"zero", 0.0f, 0.0f},
    {"negative zero", -0.0f, -0.0f},
    {"ordinary", -0.75f, -0.75f},
    {"infinite", -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()},
};

TEST(Subnormals, ReadFromTheHostAsTheRuleSaysInBothForms) {
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bits(fromHost(c.value)), bits(c.expected));
        for (int lane = 0; lane < lanes::kWidth; ++lane) {
            float in[lanes::kWidth] = {0.5f, -0.25f, 1.0f, 2.0f};
            in[lane] = c.value;
            // Widened and narrowed back, a float keeps its bits.
            float out[lanes::kWidth];
            L::store(out, L::narrow(L::loadFromHost(in)));
            EXPECT_EQ(bits(out[lane]), bits(c.expected)) << "lane " << lane;
        }
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(fromHost(nan)));
    const float nans[lanes::kWidth] = {nan, nan, nan, nan};
    float out[lanes::kWidth];
    L::store(out, L::narrow(L::loadFromHost(nans)));
    for (float x : out) EXPECT_TRUE(std::isnan(x));
}

// The quick test that lets a group keep its rounded floats must catch every float the rule could
// change (subnormal, or the smallest normal that a tiny double may round to) and let zeros,
// normal values and non-finite ones through.
TEST(Subnormals, QuickTestFindsEveryValueAtTheEdge) {
    struct Case {
        float value;
        bool atTheEdge;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, false},
        {-0.0f, false},
        {std::numeric_limits<float>::denorm_min(), true},
        {-std::numeric_limits<float>::denorm_min(), true},
        {std::nextafter(kSmallestNormal, 0.0f), true},
        {kSmallestNormal, true},
        {-kSmallestNormal, true},
        {std::nextafter(kSmallestNormal, 1.0f), false},
        {-std::nextafter(kSmallestNormal, 1.0f), false},
        {1.0f, false},
        {-std::numeric_limits<float>::max(), false},
        {inf, false},
        {-inf, false},
        {std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const Case& c : cases) {
        for (int lane = 0; lane < lanes::kWidth; ++lane) {
            float v[lanes::kWidth] = {0.5f, 0.0f, -3.0f, 1e-30f};
            v[lane] = c.value;
            EXPECT_EQ(L::nearTheEdge(L::loadFloats(v)), c.atTheEdge)
                << c.value << " in lane " << lane;
            // Any one of several vectors is enough.
            const float quarters[lanes::kWidth] = {0.25f, 0.25f, 0.25f, 0.25f};
            const L::Floats calm = L::loadFloats(quarters);
            EXPECT_EQ(L::nearTheEdge(calm, calm, L::loadFloats(v)), c.atTheEdge);
        }
    }
}

// An output the accumulating path adds to, quick and exact alike: the host's subnormal values
// read as zeros, the sum stored by the rule.
TEST(Subnormals, OutputsAddedToFollowTheRule) {
    const float held[lanes::kWidth] = {-0x1p-140f, 0x1p-127f, 0.5f, 0.0f};
    const double share[lanes::kWidth] = {0.0, 0x1p-126, 0.25, 0x1p-126 - 0x1p-151 - 0x1p-153};
    const float expected[lanes::kWidth] = {0.0f, 0x1p-126f, 0.75f, 0.0f};
    float out[lanes::kWidth];
    L::store(out, L::addedTo(held, L::load(share)));
    for (int lane = 0; lane < lanes::kWidth; ++lane) {
        EXPECT_EQ(bits(out[lane]), bits(expected[lane])) << "lane " << lane;
        EXPECT_EQ(bits(out[lane]), bits(stored(fromHost(held[lane]) + share[lane])));
    }
    const float calm[lanes::kWidth] = {0.5f, -0.5f, 0.0f, 2.0f};
    const double small[lanes::kWidth] = {0.25, -0.25, 0x1p-160, -1.0};
    L::store(out, L::addedTo(calm, L::load(small)));
    for (int lane = 0; lane < lanes::kWidth; ++lane) {
        EXPECT_EQ(bits(out[lane]), bits(stored(calm[lane] + small[lane]))) << "lane " << lane;
    }
}

}  // namespace
