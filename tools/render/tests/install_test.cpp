// The renderer as installed (cmake --install into a prefix of its own) finds what was installed
// with it: the VST library in ../lib/vst and the LV2 bundle in ../lib/lv2, by its URI, with no
// LV2_PATH leading there and nothing in HOME. It renders what the build tree's tool renders.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

// Where LV2_PATH points for a case.
enum class Lv2PathIs {
    Empty,
    TestBundle,
    // The same folder that the installed tool looks in by itself, so one bundle can be reached by
    // two routes.
    InstalledFolder,
    TavrenixCopy,  // a folder holding the build tree's bundle: another copy of the same URI
};

struct InstalledCase {
    const char* what;
    Lv2PathIs lv2Path;
    std::vector<std::string> installed;  // the installed tool's options besides IN and OUT
    std::vector<std::string> reference;  // the build tree's tool's, for the same sound
};

void PrintTo(const InstalledCase& c, std::ostream* out) { *out << c.what; }

// Runs the tool out of a scratch prefix that the whole suite shares. SetUpTestSuite fills the
// prefix and keeps any failure as text, and SetUp then skips or fails each test before its body
// can use the prefix. The statics are raw pointers owned by the suite hooks, so a test may read
// the prefix but must not change it for those that follow.
class InstalledTool : public ::testing::TestWithParam<InstalledCase> {
protected:
    // One install for every case: it copies the whole build's install set.
    static void SetUpTestSuite() {
        // Leaves prefix_ and logs_ null. SetUp makes the same check and skips, so no test body
        // dereferences them, and deleting null in the teardown does nothing.
        if (!haveTavrenixLv2()) return;
        prefix_ = new ScratchFolder;
        logs_ = new ScratchFolder;
        // runTool serves for any program: here the third argument puts CMake in the renderer's
        // place.
        const RunResult run =
            runTool({"--install", TAVRENIX_BUILD_DIR, "--prefix", prefix_->path().string()}, *logs_,
                    TAVRENIX_CMAKE_COMMAND);
        installError_ = run.exitCode == 0 ? std::string() : run.out + run.err;
    }
    static void TearDownTestSuite() {
        delete prefix_;
        delete logs_;
        prefix_ = logs_ = nullptr;
    }
    // The order matters: the skip returns first, so a build without the LV2 edition is not judged
    // by an install that never ran. A fatal failure here also keeps the test body from running.
    void SetUp() override {
        if (!haveTavrenixLv2()) GTEST_SKIP() << "the build has no LV2 edition";
        ASSERT_EQ(installError_, "");
    }

    static std::string tool() { return (prefix_->path() / "bin" / "tavrenix-render").string(); }
    static std::string lv2Folder() { return (prefix_->path() / "lib" / "lv2").string(); }

    static ScratchFolder* prefix_;
    static ScratchFolder* logs_;
    static std::string installError_;
};

ScratchFolder* InstalledTool::prefix_ = nullptr;
ScratchFolder* InstalledTool::logs_ = nullptr;
std::string InstalledTool::installError_;

// Both programs render the same input under the same HOME and LV2_PATH, so a difference can come
// only from the program or its options. HOME is an empty folder, which keeps a user's own bundles
// out of the search.
TEST_P(InstalledTool, RendersWhatTheBuildTreesToolRenders) {
    const InstalledCase& c = GetParam();
    ScratchFolder folder;
    fs::create_directory(folder / "home");
    fs::create_directory(folder / "empty");
    const ScopedVariable home("HOME", folder / "home");
    // This default serves Lv2PathIs::Empty: the variable is set, but to a folder with nothing in
    // it. The other three cases replace it below.
    std::string lv2Path = folder / "empty";
    if (c.lv2Path == Lv2PathIs::TestBundle) lv2Path = kTestLv2Path;
    if (c.lv2Path == Lv2PathIs::InstalledFolder) lv2Path = lv2Folder();
    if (c.lv2Path == Lv2PathIs::TavrenixCopy) lv2Path = tavrenixOnlyPath(folder);
    const Lv2Path path(lv2Path);
    writeSound(folder / "in.wav", {testSignal(8000, 31)}, 44100);

    // Index 0 is the installed tool's render and index 1 the build tree's, by the order of the
    // list below. The ASSERT in the loop ends the test on a failed run, so both entries exist once
    // the loop is over.
    std::vector<Sound> renders;
    for (const auto& [program, options] :
         {std::pair{tool(), c.installed}, std::pair{std::string(kTool), c.reference}}) {
        SCOPED_TRACE(program);
        // Both runs write the same out.wav, hence --overwrite; each result is read into memory
        // before the next run replaces it.
        std::vector<std::string> args{folder / "in.wav", folder / "out.wav", "--quiet",
                                      "--overwrite",     "--tail",           "0.1"};
        args.insert(args.end(), options.begin(), options.end());
        const RunResult run = runTool(args, folder, program.c_str());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Nothing from lilv either, such as a bundle loaded twice.
        EXPECT_EQ(run.err, "");
        renders.push_back(readSound(folder / "out.wav"));
    }
    ASSERT_EQ(renders[0].info.channels, 2);
    // The build tree's render is the expected side. Samples are compared interleaved, so a
    // reference with another channel count but equal frames would fail on length.
    EXPECT_TRUE(sameSamples(renders[1].samples, renders[0].samples));
}

// Where the installed tool is given kTavrenixUri, the reference takes kTavrenixBundle, so only the
// installed side's lookup by URI is on trial. The last case passes no options, which leaves both
// tools to their default plug-in.
INSTANTIATE_TEST_SUITE_P(
    Install, InstalledTool,
    ::testing::Values(InstalledCase{"Tavrenix by URI with an empty LV2_PATH",
                                    Lv2PathIs::Empty,
                                    {"--plugin", kTavrenixUri},
                                    {"--plugin", kTavrenixBundle}},
                      InstalledCase{"Tavrenix by URI with LV2_PATH elsewhere",
                                    Lv2PathIs::TestBundle,
                                    {"--plugin", kTavrenixUri, "--param", "sweep=Triangle"},
                                    {"--plugin", kTavrenixBundle, "--param", "sweep=Triangle"}},
                      InstalledCase{"a URI along LV2_PATH as before",
                                    Lv2PathIs::TestBundle,
                                    {"--plugin", kMixer, "--param", "gain=2"},
                                    {"--plugin", kMixer, "--param", "gain=2"}},
                      InstalledCase{"its own folder on LV2_PATH too, loaded once",
                                    Lv2PathIs::InstalledFolder,
                                    {"--plugin", kTavrenixUri},
                                    {"--plugin", kTavrenixBundle}},
                      InstalledCase{"another copy along LV2_PATH, which comes first",
                                    Lv2PathIs::TavrenixCopy,
                                    {"--plugin", kTavrenixUri},
                                    {"--plugin", kTavrenixBundle}},
                      InstalledCase{
                          "the VST library from lib vst by default", Lv2PathIs::Empty, {}, {}}),
    [](const ::testing::TestParamInfo<InstalledCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, and names must be unique.
        // A comma and a space together give one underscore: "too, loaded once" becomes
        // too_loaded_once.
        return caseName(param.param.what);
    });

// A TEST_F on this fixture belongs to a suite apart from the instantiated cases, so the suite
// hooks install once more for it. It has no parameter and must not call GetParam.
TEST_F(InstalledTool, TakesACopyAlongLv2PathFirst) {
    ScratchFolder folder;
    fs::create_directory(folder / "home");
    const ScopedVariable home("HOME", folder / "home");
    const Lv2Path path(tavrenixOnlyPath(folder));
    const RunResult run =
        runTool({"--list", "--json", "--plugin", kTavrenixUri}, folder, tool().c_str());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Appending "" gives the expected path a trailing separator, which counts when paths are
    // compared: a bundle reported without its final slash would not match.
    EXPECT_EQ(fs::path(nlohmann::json::parse(run.out)["bundle"].get<std::string>()),
              fs::path(folder / "lv2") / "tavrenix.lv2" / "");
}

TEST_F(InstalledTool, NamesItsOwnFolderWhenAUriIsNotThere) {
    ScratchFolder folder;
    fs::create_directory(folder / "home");
    const ScopedVariable home("HOME", folder / "home");
    const Lv2Path path(kTestLv2Path);
    const RunResult run =
        runTool({"--list", "--plugin", "urn:tavrenix:mixer"}, folder, tool().c_str());
    EXPECT_EQ(run.exitCode, 1);
    // The whole message is compared, including the order of the suggestions. The folder goes
    // through fs::canonical, so the expected text holds no symbolic link even if TMPDIR leads
    // through one.
    EXPECT_EQ(run.err,
              "tavrenix-render: no LV2 plug-in urn:tavrenix:mixer is installed (LV2_PATH "
              "or the standard folders, then " +
                  fs::canonical(lv2Folder()).string() +
                  "); closest: urn:tavrenix:test:mixer, urn:tavrenix:tavrenix, "
                  "urn:tavrenix:test:cv\n");
}

}  // namespace
}  // namespace render_test
