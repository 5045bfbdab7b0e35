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
#include "dsp/baseline_lanes.h"
#include "params/parameters.h"
#include "support/core_access.h"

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
};

TEST(Dispatch, ChoosesAvx2OnlyWhereTheProcessorHasItAndNothingForcesTheBaseline) {
    const ChoiceCase cases[] = {
        {false, nullptr, false},    {false, "avx2", false},
        {false, "baseline", false}, {false, "", false},
        {true, nullptr, true},      {true, "", true},
        {true, "avx2", true},       {true, "baseline", false},
        {true, "Baseline", true},  // the setting's words are lower case; others force nothing
        {true, "SSE2", true},
    };
    for (const ChoiceCase& c : cases) {
        const Form expected =
            c.avx2WhereBuilt && dispatch::builtWithAvx2() ? Form::kAvx2 : Form::kBaseline;
        EXPECT_EQ(dispatch::choose(c.hasAvx2, c.setting), expected)
            << "AVX2 " << c.hasAvx2 << ", setting " << (c.setting ? c.setting : "(unset)");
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

// Each path records the form whose groups it called: the one chosen, on every block.
TEST(Dispatch, BothPathsCallTheGroupsOfTheFormChosen) {
    auto fx = std::make_unique<SweepDelayCore>();
    fx->setParameter(kFeedback, 0.99f);
    std::vector<float> in(512), left(512), right(512);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<float>(i % 7) * 0.1f - 0.3f;
    for (bool replacing : {false, true}) {
        // Whatever the block records, it is not what was left there.
        SweepDelayTestAccess::state(*fx).lanesRan =
            dispatch::chosen() == Form::kAvx2 ? Form::kBaseline : Form::kAvx2;
        for (int block = 0; block < 4; ++block) {
            if (replacing) {
                fx->processReplacing(in.data(), left.data(), right.data(),
                                     static_cast<int32_t>(in.size()));
            } else {
                fx->process(in.data(), left.data(), right.data(), static_cast<int32_t>(in.size()));
            }
            EXPECT_EQ(fx->view().lanesRan, dispatch::chosen())
                << (replacing ? "replacing" : "accumulating");
        }
    }
}

}  // namespace
