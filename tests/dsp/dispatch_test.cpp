// Which form of the lanes runs: AVX2 only where the processor reports it, the baseline wherever
// it does not or the setting asks for it, and both paths run the form chosen for the process.
// scripts/checks/lane-forms.sh runs these tests under each setting and on an emulated processor
// without AVX2.
#include "dsp/dispatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "core/sweep_delay_core.h"
#include "dsp/accumulating.h"
#include "dsp/baseline_lanes.h"
#include "dsp/replacing.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

using dispatch::Form;

bool processorHasAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

struct ChoiceCase {
    bool hasAvx2;
    const char* setting;
    bool avx2WhereBuilt;  // whether a build holding the AVX2 form chooses it
    bool namesAForm;      // whether the library takes the text for a form's name, saying nothing
};

TEST(Dispatch, ChoosesAvx2OnlyWhereTheProcessorHasItAndNothingForcesTheBaseline) {
    const ChoiceCase cases[] = {
        {false, nullptr, false, false},
        {false, "avx2", false, true},
        {false, "baseline", false, true},
        {false, "", false, false},
        {true, nullptr, true, false},
        {true, "", true, false},
        {true, "avx2", true, true},
        {true, "baseline", false, true},
        // The setting's words are lower case; others force nothing, and the library names them.
        {true, "Baseline", true, false},
        {true, "SSE2", true, false},
    };
    for (const ChoiceCase& c : cases) {
        const Form expected =
            c.avx2WhereBuilt && dispatch::builtWithAvx2() ? Form::kAvx2 : Form::kBaseline;
        EXPECT_EQ(dispatch::choose(c.hasAvx2, c.setting), expected)
            << "AVX2 " << c.hasAvx2 << ", setting " << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(dispatch::namesAForm(c.setting), c.namesAForm)
            << (c.setting ? c.setting : "(unset)");
    }
}

TEST(Dispatch, NamesEachForm) {
    EXPECT_STREQ(dispatch::nameOf(Form::kAvx2), "AVX2");
    EXPECT_STREQ(dispatch::nameOf(Form::kBaseline), lanes::kBaselineName);
}

// The choice for this process follows the processor and the setting it was started with.
TEST(Dispatch, ThisProcessRunsWhatItsProcessorAndSettingAllow) {
    const char* setting = std::getenv(dispatch::kSetting);
    std::cout << "lanes: " << dispatch::nameOf(dispatch::chosen()) << " (processor "
              << (processorHasAvx2() ? "with" : "without") << " AVX2, " << dispatch::kSetting << " "
              << (setting ? setting : "unset") << ")\n";
    EXPECT_EQ(dispatch::chosen(), dispatch::choose(processorHasAvx2(), setting));
    if (!processorHasAvx2() || (setting != nullptr && std::strcmp(setting, "baseline") == 0)) {
        EXPECT_EQ(dispatch::chosen(), Form::kBaseline);
    }
}

// Each path calls the groups of the form chosen, fixed when the library was loaded.
TEST(Dispatch, EveryPathHoldsTheGroupsOfTheFormChosen) {
    EXPECT_EQ(accumulating::chosenGroups(accumulating::Outputs::AddedTo).form, dispatch::chosen());
    EXPECT_EQ(accumulating::chosenGroups(accumulating::Outputs::Written).form, dispatch::chosen());
    EXPECT_EQ(accumulating::chosenRampedGroups(accumulating::Outputs::AddedTo).form,
              dispatch::chosen());
    EXPECT_EQ(accumulating::chosenRampedGroups(accumulating::Outputs::Written).form,
              dispatch::chosen());
    EXPECT_EQ(replacing::chosenGroups().form, dispatch::chosen());
}

}  // namespace
