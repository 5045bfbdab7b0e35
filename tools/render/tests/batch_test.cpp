// Many inputs in one call (--output-dir): each output must be the very file the one-file form
// writes for its input, byte for byte, whichever thread rendered it and however many ran at once;
// an input that fails is named on a line of its own, leaves no file and stops no other; a stop
// request leaves nothing half-written. (Refused batch command lines: command_line_test.cpp.)
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <map>
#include <thread>

#include "tools/render/tests/error_cases.h"
#include "tools/render/tests/lv2_harness.h"

using namespace tavrenix;

namespace render_test {
namespace {

using V = std::vector<std::string>;

// Three inputs that differ in what matters to an instance: rate, channels and container (the
// FLAC one is written as FLAC, as its name says).
V writeInputs(const ScratchFolder& folder) {
    writeSound(folder / "a.wav", {testSignal(3000, 1)}, 44100);
    writeSound(folder / "b.wav", {testSignal(2500, 2), testSignal(2500, 3)}, 48000);
    writeSound(folder / "c.flac", {testSignal(2000, 4)}, 22050, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    return {folder / "a.wav", folder / "b.wav", folder / "c.flac"};
}

// The inputs, and b.wav's output from an earlier call already in the output folder.
V withAnEarlierTake(const ScratchFolder& folder) {
    fs::create_directory(folder / "out");
    writeBytes(folder / "out/b.wav", "an earlier take");
    return writeInputs(folder);
}

struct BatchCase {
    const char* what;
    V options;  // besides --output-dir and the inputs; the one-file renders get them too
    bool lv2 = false;
    // Writes the inputs and whatever else the case needs; returns the inputs.
    std::function<V(const ScratchFolder&)> setUp = writeInputs;
    int exitCode = 0;
    V rendered;  // names in the output folder, each the one-file render of its input
    V failed;    // inputs, each named on one line of standard error
};

void PrintTo(const BatchCase& c, std::ostream* out) { *out << c.what; }

const BatchCase kCases[] = {
    {"VST inputs of different rates and channels",
     {"--param", "Feedback=0.9", "--tail", "0.05"},
     false,
     writeInputs,
     0,
     {"a.wav", "b.wav", "c.flac"},
     {}},
    {"VST through the accumulating path in 16 bits",
     {"--path", "accumulating", "--format", "wav16"},
     false,
     writeInputs,
     0,
     {"a.wav", "b.wav", "c.wav"},
     {}},
    {"LV2 inputs of different rates and channels",
     {"--param", "feedback=90", "--tail", "0.05"},
     true,
     writeInputs,
     0,
     {"a.wav", "b.wav", "c.flac"},
     {}},
    {"a bad input among good ones",
     {},
     false,
     [](const ScratchFolder& f) {
         V inputs = writeInputs(f);
         writeBytes(f / "notes.wav", "Notes for the session, not a recording.\n");
         inputs.insert(inputs.begin() + 1, f / "notes.wav");
         inputs.push_back(f / "missing.wav");
         return inputs;
     },
     1,
     {"a.wav", "b.wav", "c.flac"},
     {"notes.wav", "missing.wav"}},
    {"an input with fewer channels than --channel asks for",
     {"--channel", "2"},
     false,
     writeInputs,
     1,
     {"b.wav"},
     {"a.wav", "c.flac"}},
    {"an output there already, without --overwrite",
     {},
     false,
     withAnEarlierTake,
     1,
     {"a.wav", "c.flac"},
     {"b.wav"}},
    {"an output there already, with --overwrite",
     {"--overwrite"},
     false,
     withAnEarlierTake,
     0,
     {"a.wav", "b.wav", "c.flac"},
     {}},
};

class BatchRender : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchRender, EachOutputIsItsOneFileRenderAndEachFailureIsNamed) {
    const BatchCase& c = GetParam();
    if (c.lv2 && !haveTavrenixLv2()) GTEST_SKIP() << "built without the LV2 edition";
    ScratchFolder folder;
    const V inputs = c.setUp(folder);
    V options = c.options;
    options.insert(options.end(), {"--plugin", c.lv2 ? kTavrenixBundle : kPlugin});
    const std::string out = folder / "out";
    std::map<std::string, std::string> before;
    for (const auto& e : fs::directory_iterator(folder.path())) {
        if (e.path().filename() == "out") continue;
        before[e.path().filename()] = slurp(e.path());
    }
    const auto kept = fs::exists(out + "/b.wav") ? slurp(out + "/b.wav") : std::string();

    V args = options;
    // More threads than inputs, so that several render at once even on a small machine.
    args.insert(args.end(), {"--output-dir", out, "--jobs", "4"});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const RunResult run = runTool(args, folder);
    ASSERT_EQ(run.exitCode, c.exitCode) << run.err;

    EXPECT_NE(run.out.find(std::to_string(c.rendered.size()) + " rendered, " +
                           std::to_string(c.failed.size()) + " failed\n"),
              std::string::npos)
        << run.out;
    V written;
    for (const auto& e : fs::directory_iterator(out)) written.push_back(e.path().filename());
    std::sort(written.begin(), written.end());
    V expected = c.rendered;
    if (!kept.empty() && c.exitCode != 0) expected.push_back("b.wav");
    std::sort(expected.begin(), expected.end());
    // No temporary file either.
    EXPECT_EQ(written, expected);
    if (!kept.empty() && c.exitCode != 0) {
        EXPECT_EQ(slurp(out + "/b.wav"), kept);
    }

    for (const std::string& input : c.failed) {
        const std::string line = "tavrenix-render: " + (folder / input) + ": ";
        const auto at = run.err.find(line);
        ASSERT_NE(at, std::string::npos) << input << " is not named:\n" << run.err;
        EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << run.err;
    }
    // Nothing else on standard error but a render's note that it clipped.
    std::istringstream lines(run.err);
    std::size_t others = 0;
    for (std::string line; std::getline(lines, line);) {
        others += line.find("tavrenix-render: warning: clipped") == 0 ? 0 : 1;
    }
    EXPECT_EQ(others, c.failed.size()) << run.err;

    for (const std::string& name : c.rendered) {
        const auto input = std::find_if(inputs.begin(), inputs.end(), [&](const std::string& in) {
            return fs::path(in).stem() == fs::path(name).stem();
        });
        ASSERT_NE(input, inputs.end()) << name;
        const std::string single = folder / ("single-" + name);
        V one = {*input, single};
        one.insert(one.end(), options.begin(), options.end());
        const RunResult alone = runTool(one, folder);
        ASSERT_EQ(alone.exitCode, 0) << alone.err;
        const std::string bytes = slurp(out + "/" + name);
        EXPECT_FALSE(bytes.empty()) << name;
        EXPECT_TRUE(bytes == slurp(single)) << name << " differs from its one-file render";
    }
    // The inputs are as they were.
    for (const auto& [name, bytes] : before) EXPECT_EQ(slurp(folder / name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Batches, BatchRender, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<BatchCase>& p) {
                             return caseName(p.param.what);
                         });

TEST(BatchJobs, OneAtATimeAndFourAtATimeWriteTheSameBytes) {
    ScratchFolder folder;
    V inputs;
    for (int i = 0; i < 8; ++i) {
        const std::string in = folder / ("take" + std::to_string(i) + ".wav");
        writeSound(in, {testSignal(4000 + 300 * static_cast<std::size_t>(i), 10 + i)},
                   i % 2 == 0 ? 44100 : 96000);
        inputs.push_back(in);
    }
    for (const char* jobs : {"1", "4"}) {
        V args = {"-q",
                  "--param",
                  "SWEEP=0.5",
                  "--jobs",
                  jobs,
                  "--output-dir",
                  folder / (std::string("jobs") + jobs)};
        args.insert(args.end(), inputs.begin(), inputs.end());
        const RunResult run = runTool(args, folder);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    for (const std::string& in : inputs) {
        const std::string name = fs::path(in).filename();
        const std::string one = slurp(folder / ("jobs1/" + name));
        EXPECT_FALSE(one.empty()) << name;
        EXPECT_TRUE(one == slurp(folder / ("jobs4/" + name))) << name;
    }
}

TEST(BatchInterruption, StopsEveryJobAndLeavesNoPartialFile) {
    ScratchFolder folder;
    const V inputs = writeInputs(folder);
    const std::string out = folder / "out";
    // A day of tail each: every job is still going when the signal comes.
    V args = {"--quiet", "--tail", "86400", "--jobs", "3", "--output-dir", out};
    args.insert(args.end(), inputs.begin(), inputs.end());
    ToolProcess tool(args, folder);
    ASSERT_GT(tool.pid(), 0);
    // Wait for all three temporary files, so that the signal comes while each is written.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto files = [&] {
        std::error_code error;
        std::size_t n = 0;
        for (auto i = fs::directory_iterator(out, error); !error && i != fs::directory_iterator();
             i.increment(error)) {
            ++n;
        }
        return n;
    };
    while (files() < inputs.size() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(files(), inputs.size()) << "the temporary files did not all appear";
    ::kill(tool.pid(), SIGINT);
    const RunResult run = tool.wait();
    EXPECT_EQ(run.exitCode, 130);
    EXPECT_NE(run.err.find("interrupted; 0 of 3 files rendered"), std::string::npos) << run.err;
    EXPECT_EQ(files(), 0u);
}

}  // namespace
}  // namespace render_test
