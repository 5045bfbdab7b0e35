// The program bank as a host uses it: selecting, renaming, recalling.
#include <string>

#include "abi/abi_fixture.h"

using namespace tavrenix;

namespace abitest {
namespace {

// Drives the bank of sixteen programs through the host interface and checks that names and
// parameter values belong to the program that was current when they were set. Most checks write to
// one program, select another and come back, because only a recall shows whether the program
// itself kept the value. The edge cases are numbers outside the bank and names too long for their
// field.
constexpr float kDefaults[7] = {0.1f, 0.5f, 0.25f, 0.2f, 0.2f, 0.99f, 0.5f};

TEST_F(Abi, EveryProgramStartsWithTheDefaults) {
    for (int32_t p = 0; p < 16; ++p) {
        fx->setProgram(p);
        ASSERT_EQ(fx->program(), p);
        EXPECT_EQ(fx->programName(), "Tavrenix");
        for (int32_t i = 0; i < 7; ++i) {
            EXPECT_EQ(fx->getParameter(i), kDefaults[i]) << "program " << p << " index " << i;
        }
    }
}

TEST_F(Abi, ValuesStayWithTheProgramTheyWereSetOn) {
    fx->setProgram(3);
    fx->setParameter(2, 0.7f);
    fx->setProgram(5);
    EXPECT_EQ(fx->getParameter(2), 0.25f);
    fx->setProgram(3);
    EXPECT_EQ(fx->getParameter(2), 0.7f);
    // The second visit to program 5 shows that recalling 3 did not carry its 0.7 along.
    fx->setProgram(5);
    EXPECT_EQ(fx->getParameter(2), 0.25f);
}

// The program keeps what the host sent; the instance applies the floor each time it is recalled.
TEST_F(Abi, RecalledProgramKeepsTheValueAsSent) {
    fx->setProgram(1);
    fx->setParameter(3, 0.01f);
    EXPECT_EQ(fx->getParameter(3), 0.015f);
    fx->setParameter(1, 0.0f);
    // Program 2 holds 0.2 and 0.5 at these two indices, so what is read after the return to 1 must
    // come from the recall.
    fx->setProgram(2);
    fx->setProgram(1);
    EXPECT_EQ(fx->getParameter(3), 0.015f);
    EXPECT_EQ(fx->getParameter(1), 0.05f);
}

TEST_F(Abi, ProgramNumbersOutsideTheBankChangeNothing) {
    fx->setProgram(6);
    fx->setParameter(0, 0.8f);
    // 16 is the first number past the bank. The low 32 bits of 1 << 32 are all zero, so a range
    // check made after narrowing to 32 bits would take it for program 0.
    for (intptr_t program : {intptr_t{16}, intptr_t{-1}, intptr_t{1} << 32, intptr_t{-7}}) {
        fx->dispatch(effSetProgram, 0, program);
        EXPECT_EQ(fx->program(), 6) << program;
        EXPECT_EQ(fx->getParameter(0), 0.8f) << program;
    }
}

TEST_F(Abi, RenamingCutsAfter23Characters) {
    struct Case {
        std::string name;
        std::string readBack;
    };
    // The second name has 29 characters and loses its last six. Blanks count as characters and are
    // not trimmed.
    const Case cases[] = {
        {"exactly twenty-three ch", "exactly twenty-three ch"},
        {"a name of thirty characters!!", "a name of thirty charac"},
        {"", ""},
        {"  spaced  ", "  spaced  "},
    };
    for (const Case& c : cases) {
        fx->setProgramName(c.name);
        EXPECT_EQ(fx->programName(), c.readBack);
    }
}

TEST_F(Abi, RenamingTouchesTheCurrentProgramOnly) {
    fx->setProgram(2);
    fx->setProgramName("Wide sweep");
    const auto names = fx->programNames();
    ASSERT_EQ(names.size(), 16u);
    for (int32_t p = 0; p < 16; ++p) {
        EXPECT_EQ(names[p], p == 2 ? "Wide sweep" : "Tavrenix") << "program " << p;
    }
    // Listing the names must not move the selection off program 2.
    EXPECT_EQ(fx->program(), 2);
}

// A program name request never writes past the name's 24 bytes.
TEST_F(Abi, ProgramNameWritesAtMost24Bytes) {
    fx->setProgramName(std::string(40, 'x'));
    char buffer[64];
    std::fill(std::begin(buffer), std::end(buffer), '#');
    fx->dispatch(effGetProgramName, 0, 0, buffer);
    EXPECT_EQ(std::string(buffer), std::string(23, 'x'));
    // Byte 23 holds the terminator, so index 24 is the first that must still carry the filler.
    for (std::size_t i = 24; i < sizeof buffer; ++i) EXPECT_EQ(buffer[i], '#') << i;
}

}  // namespace
}  // namespace abitest
