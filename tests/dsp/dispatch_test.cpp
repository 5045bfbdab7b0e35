// Which form of the lanes runs: AVX-512 or AVX2 only where the processor reports it, the baseline
// wherever it has neither or the setting asks for it, and both paths run the form chosen for the
// process. scripts/checks/lane-forms.sh runs these tests under each setting and on emulated
// processors without AVX-512 and without AVX2.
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

// The processor as libgcc's own reading of CPUID and XCR0 reports it, beside the library's.
dispatch::Processor asLibgccSeesIt() {
#if defined(__x86_64__) && defined(__GNUC__)
    __builtin_cpu_init();
    return {__builtin_cpu_supports("avx2") != 0,
            __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
                __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl")};
#else
    return {false, false};
#endif
}

struct ChoiceCase {
    bool hasAvx2;
    bool hasAvx512;
    const char* setting;
    Form whereBuilt;  // the form a build holding every form chooses
    bool namesAForm;  // whether the library takes the text for a form's name, saying nothing
};

// The form a build chooses where it holds only some of the forms: the next narrower it holds.
Form asBuilt(Form form) {
    if (form == Form::kAvx512 && !dispatch::builtWithAvx512()) form = Form::kAvx2;
    if (form == Form::kAvx2 && !dispatch::builtWithAvx2()) form = Form::kBaseline;
    return form;
}

TEST(Dispatch, ChoosesAWideFormOnlyWhereTheProcessorHasItAndNothingForcesTheBaseline) {
    const ChoiceCase cases[] = {
        {false, false, nullptr, Form::kBaseline, false},
        {false, false, "avx2", Form::kBaseline, true},
        {false, false, "avx512", Form::kBaseline, true},
        {false, false, "baseline", Form::kBaseline, true},
        {false, false, "", Form::kBaseline, false},
        {true, false, nullptr, Form::kAvx2, false},
        {true, false, "", Form::kAvx2, false},
        {true, false, "avx2", Form::kAvx2, true},
        {true, false, "avx512", Form::kAvx2, true},
        {true, false, "baseline", Form::kBaseline, true},
        {true, true, nullptr, Form::kAvx512, false},
        {true, true, "avx2", Form::kAvx2, true},
        {true, true, "avx512", Form::kAvx512, true},
        {true, true, "baseline", Form::kBaseline, true},
        // AVX-512 without AVX2 is no processor's, and is taken for none of either.
        {false, true, "avx512", Form::kBaseline, true},
        // The setting's words are lower case; others force nothing, and the library names them.
        {true, false, "Baseline", Form::kAvx2, false},
        {true, true, "SSE2", Form::kAvx512, false},
        {true, true, "AVX-512", Form::kAvx512, false},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(dispatch::choose({c.hasAvx2, c.hasAvx512}, c.setting), asBuilt(c.whereBuilt))
            << "AVX2 " << c.hasAvx2 << ", AVX-512 " << c.hasAvx512 << ", setting "
            << (c.setting ? c.setting : "(unset)");
        EXPECT_EQ(dispatch::namesAForm(c.setting), c.namesAForm)
            << (c.setting ? c.setting : "(unset)");
    }
}

TEST(Dispatch, NamesEachForm) {
    EXPECT_STREQ(dispatch::nameOf(Form::kAvx512), "AVX-512");
    EXPECT_STREQ(dispatch::nameOf(Form::kAvx2), "AVX2");
    EXPECT_STREQ(dispatch::nameOf(Form::kBaseline), lanes::kBaselineName);
}

// The choice for this process follows the processor and the setting it was started with.
TEST(Dispatch, ThisProcessRunsWhatItsProcessorAndSettingAllow) {
    const char* setting = std::getenv(dispatch::kSetting);
    const dispatch::Processor processor = dispatch::thisProcessor();
    std::cout << "lanes: " << dispatch::nameOf(dispatch::chosen()) << " (processor "
              << (processor.avx512 ? "with AVX-512"
                  : processor.avx2 ? "with AVX2"
                                   : "without AVX2")
              << ", " << dispatch::kSetting << " " << (setting ? setting : "unset") << ")\n";
    EXPECT_EQ(dispatch::chosen(), dispatch::choose(processor, setting));
    if (dispatch::builtWithAvx2()) {
        const dispatch::Processor libgcc = asLibgccSeesIt();
        EXPECT_EQ(processor.avx2, libgcc.avx2);
        EXPECT_EQ(processor.avx512, libgcc.avx512);
    }
    if (!processor.avx2 || (setting != nullptr && std::strcmp(setting, "baseline") == 0)) {
        EXPECT_EQ(dispatch::chosen(), Form::kBaseline);
    }
    if (!processor.avx512) {
        EXPECT_NE(dispatch::chosen(), Form::kAvx512);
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
