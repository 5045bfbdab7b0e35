// What the renderer's tables of refused command lines share: the files a case may make, the case
// itself, and the check every case must pass: one line on standard error naming what was wrong,
// the exit status the case expects (2 for the command line, 1 for a file or a plug-in), nothing on
// standard output and no output file, not even a temporary one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/render/tests/harness.h"

using namespace tavrenix;

namespace render_test {

// The files each case may use, made fresh in the case's own folder.
struct Files {
    explicit Files(const ScratchFolder& f) : folder(f) {}
    const ScratchFolder& folder;
    std::string in() const { return folder / "in.wav"; }
    std::string out() const { return folder / "out.wav"; }
    // A short input, for the cases that need the render to get as far as the plug-in.
    std::string shortInput() const {
        writeSound(in(), {testSignal(100, 1)}, 44100);
        return in();
    }
};

inline void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A case's arguments, or none where this machine cannot set the case up.
using Args = std::optional<std::vector<std::string>>;

struct ErrorCase {
    const char* what;
    // Makes the files the case needs and returns the arguments.
    std::function<Args(const Files&)> setUp;
    const char* message;  // a part of the one line expected on standard error
    int exitCode;
};

inline void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

inline std::string errorCaseName(const ::testing::TestParamInfo<ErrorCase>& param) {
    return caseName(param.param.what);
}

inline void expectRefused(const ErrorCase& c) {
    ScratchFolder folder;
    const Files files(folder);
    const Args args = c.setUp(files);
    if (!args) GTEST_SKIP() << "this machine cannot set up: " << c.what;
    const std::vector<std::string> before = folder.names();
    const std::string existing = fs::exists(files.out()) ? slurp(files.out()) : std::string();

    const RunResult run = runTool(*args, folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    ASSERT_FALSE(run.err.empty()) << c.what;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << c.what << ": not one line:\n" << run.err;
    EXPECT_EQ(run.err.rfind("tavrenix-render: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.what << ": " << run.err;
    // Nothing written, nothing left behind, and an existing file untouched.
    EXPECT_EQ(folder.names(), before) << c.what;
    if (!existing.empty()) {
        EXPECT_EQ(slurp(files.out()), existing);
    }
    EXPECT_FALSE(fs::exists("/sys/out.wav"));
}

}  // namespace render_test
