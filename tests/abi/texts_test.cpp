// The names, labels and displays from which a host draws its panel, byte for byte.
#include <cstring>
#include <limits>
#include <string>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

// Compares the parameter names, labels and displays with literal texts in which every blank
// counts, then checks how much of the caller's buffer a text request may touch. The display tests
// set values and read the text back, at the defaults, at both ends of the scale and at single
// values where the text changes form. The last two tests send the opcodes directly with a buffer
// filled with a marker byte, since a returned string could not show a write beyond its terminator.
TEST_F(Abi, NamesAndLabelsKeepEverySpace) {
    const char* names[7] = {"Delay",     "Effect      ", "Feedback",    "SweepTime",
                            "Range    ", "SWEEP",        "      PAN   "};
    const char* labels[7] = {
        " ms                ", "      ", "      ",          "ms                    ",
        " ms                ", "    ",   "l<------------>r"};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(fx->parameterName(i), names[i]) << i;
        EXPECT_EQ(fx->parameterLabel(i), labels[i]) << i;
    }
}

// Gathers the seven displays in index order, so that one comparison covers the whole panel and a
// failure prints all of it.
std::vector<std::string> displays(const vsthost::PluginInstance& fx) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 7; ++i) texts.push_back(fx.parameterDisplay(i));
    return texts;
}

TEST_F(Abi, DisplaysOfProgramZero) {
    EXPECT_EQ(displays(*fx),
              (std::vector<std::string>{" 0.15 ", "  50.0%", " 25.0 %", "4000", "0.30   ",
                                        "Sin      ", "---------I---------"}));
}

TEST_F(Abi, DisplaysAtTheEndsOfTheScale) {
    // The Effect text shows its floor; SweepTime shows 299 because the floor is stored as the
    // float just below 0.015.
    for (int32_t i = 0; i < 7; ++i) fx->setParameter(i, 0.0f);
    // SweepTime follows 20000 times the value, cut and not rounded: 0.2 gives 4000, while the
    // floor gives a little under 300 and so 299.
    EXPECT_EQ(displays(*fx),
              (std::vector<std::string>{" 0.08 ", "  5.0%", " 0.0 %", "299", "0.00   ", "OFF      ",
                                        "I------------------"}));
    for (int32_t i = 0; i < 7; ++i) fx->setParameter(i, 1.0f);
    // The blanks in front of Effect are fixed text, not padding to a width: 5.0, 50.0 and 100.0
    // all have two.
    EXPECT_EQ(displays(*fx),
              (std::vector<std::string>{" 1.52 ", "  100.0%", " 100.0 %", "20000", "1.52   ",
                                        "Sin      ", "------------------I"}));
}

TEST_F(Abi, DisplaysOfSingleValues) {
    struct Case {
        int32_t index;
        float value;
        const char* text;
    };
    // 0.0625 is exact in binary, so 6.25 is a true tie. The SWEEP pairs lie a few float steps
    // apart at most, on either side of a switch point. Outside the three modes the text gives a
    // number and the value as sent, though 1.1 reads back as 0.99; the number fits 2.9 times the
    // value cut toward zero, 3.19 to 3 and -1.45 to -1.
    const Case cases[] = {
        // C99 formatting on every platform: a tie rounds to even, an infinity is spelled out.
        {1, 0.0625f, "  6.2%"},
        {2, std::numeric_limits<float>::infinity(), " inf %"},
        {2, -std::numeric_limits<float>::infinity(), " -inf %"},
        {5, 0.3448275f, "OFF      "},
        {5, 0.3448275923728943f, "Triangle "},
        {5, 0.6896551f, "Triangle "},
        {5, 0.6896551847457886f, "Sin      "},
        {5, 1.1f, "i=3 f=1.100000"},
        {5, -0.5f, "i=-1 f=-0.500000"},
        {6, 0.5f, "---------I---------"},
        {6, 0.25f, "----I--------------"},
        // A PAN outside 0 to 1 puts the marker on the nearest end.
        {6, -3.0f, "I------------------"},
        {6, 7.0f, "------------------I"},
        {6, 1e30f, "------------------I"},
    };
    for (const Case& c : cases) {
        fx->setParameter(c.index, c.value);
        EXPECT_EQ(fx->parameterDisplay(c.index), c.text) << c.value;
    }
}

TEST_F(Abi, RangeDisplayFollowsTheSpan) {
    // Half of the 1.52 shown at 1.0 is 0.76, just as the default 0.2 shows 0.30.
    fx->setParameter(4, 0.5f);
    EXPECT_EQ(fx->parameterDisplay(4), "0.76   ");
}

TEST_F(Abi, IndicesOutsideTheSetLeaveTheBufferAlone) {
    for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
        for (int32_t index : {7, -1, 1 << 30}) {
            char buffer[16];
            std::memset(buffer, '#', sizeof buffer);
            fx->dispatch(opcode, index, 0, buffer);
            // Not even a terminator may be written, so a caller must not expect an empty string
            // here.
            for (char c : buffer) ASSERT_EQ(c, '#') << "opcode " << opcode << " index " << index;
        }
    }
}

// Every text fits the capacity the plug-in assumes, terminator included, whatever the values.
TEST_F(Abi, TextsStayWithinTheAssumedCapacity) {
    // Written out in full, 3.0e38 has 39 digits before the point, which is what strains the
    // capacity.
    const float values[] = {3.0e38f, -3.0e38f, std::numeric_limits<float>::infinity(), 0.5f};
    for (float v : values) {
        // All seven are set before the first text is read, so a display that drew on another
        // parameter would meet the extreme value there too.
        for (int32_t i = 0; i < 7; ++i) fx->setParameter(i, v);
        for (int32_t opcode : {effGetParamName, effGetParamLabel, effGetParamDisplay}) {
            for (int32_t i = 0; i < 7; ++i) {
                char buffer[kTextCapacity + 16];
                std::memset(buffer, '#', sizeof buffer);
                fx->dispatch(opcode, i, 0, buffer);
                // strnlen returns the capacity itself when it finds no terminator, so a smaller
                // result proves that one lies inside.
                EXPECT_LT(strnlen(buffer, kTextCapacity), kTextCapacity);
                for (std::size_t k = kTextCapacity; k < sizeof buffer; ++k) {
                    ASSERT_EQ(buffer[k], '#') << "opcode " << opcode << " index " << i;
                }
            }
        }
    }
}

}  // namespace
}  // namespace abitest
