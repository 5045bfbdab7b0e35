// Every way a render can be asked for wrongly: one line on standard error saying what was wrong,
// a non-zero exit, nothing on standard output and no output file, not even a temporary one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tools/render/tests/harness.h"

namespace render_test {
namespace {

// The files each case may use, made fresh in the case's own folder.
struct Files {
    explicit Files(const ScratchFolder& f) : folder(f) {}
    const ScratchFolder& folder;
    std::string in() const { return folder / "in.wav"; }
    std::string out() const { return folder / "out.wav"; }
};

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The first bytes of a sound file written whole: a file cut short by a full disk or a
// broken copy.
void writeCut(const std::string& path, int format, std::size_t keep) {
    const std::string whole = path + ".whole";
    writeSound(whole, {testSignal(20000, 3), testSignal(20000, 4)}, 44100, format);
    writeBytes(path, slurp(whole).substr(0, keep));
    fs::remove(whole);
}

// A folder that the tool cannot create files in, or empty if this machine has none (as root,
// permission bits do not stop anyone; /sys refuses even root).
std::string unwritableFolder(const ScratchFolder& folder) {
    const std::string locked = folder / "locked";
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    for (const std::string& candidate : {locked, std::string("/sys")}) {
        const std::string probe = candidate + "/.probe-XXXXXX";
        std::vector<char> name(probe.begin(), probe.end());
        name.push_back('\0');
        const int fd = ::mkstemp(name.data());
        if (fd < 0) return candidate;
        ::close(fd);
        ::unlink(name.data());
    }
    return {};
}

struct ErrorCase {
    const char* what;
    // Makes the files the case needs and returns the arguments; an empty list skips the case.
    std::function<std::vector<std::string>(const Files&)> setUp;
    const char* message;  // a part of the one line expected on standard error
    int exitCode = 1;
};

const ErrorCase kCases[] = {
    // The input.
    {"missing input",
     [](const Files& f) {
         return std::vector<std::string>{f.folder / "nowhere.wav", f.out()};
     },
     "cannot read input"},
    {"a folder as input",
     [](const Files& f) {
         fs::create_directory(f.folder / "takes");
         return std::vector<std::string>{f.folder / "takes", f.out()};
     },
     "is a folder, not a sound file"},
    {"an input that cannot be read (not as root)",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::permissions(f.in(), fs::perms::none);
         if (::access(f.in().c_str(), R_OK) == 0) return std::vector<std::string>{};
         return std::vector<std::string>{f.in(), f.out()};
     },
     "Permission denied"},
    {"text that is not a sound file",
     [](const Files& f) {
         writeBytes(f.in(), "These are the notes for the session, not a recording.\n");
         return std::vector<std::string>{f.in(), f.out()};
     },
     "as a sound file"},
    {"a WAV cut inside its header",
     [](const Files& f) {
         writeCut(f.in(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30);
         return std::vector<std::string>{f.in(), f.out()};
     },
     "as a sound file"},
    {"a WAV cut inside its sound",
     [](const Files& f) {
         writeCut(f.in(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 40000);
         return std::vector<std::string>{f.in(), f.out()};
     },
     "is cut short"},
    {"an AIFF cut inside its sound",
     [](const Files& f) {
         writeCut(f.folder / "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 50000);
         return std::vector<std::string>{f.folder / "in.aiff", f.out()};
     },
     "is cut short"},
    {"a FLAC cut inside its sound",
     [](const Files& f) {
         writeCut(f.folder / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 30000);
         return std::vector<std::string>{f.folder / "in.flac", f.out()};
     },
     "in.flac"},
    {"a FLAC whose frames are garbage",
     [](const Files& f) {
         writeCut(f.folder / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1u << 20);
         std::string bytes = slurp(f.folder / "in.flac");
         for (std::size_t i = 200; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919u);
         writeBytes(f.folder / "in.flac", bytes);
         return std::vector<std::string>{f.folder / "in.flac", f.out()};
     },
     "in.flac"},
    {"a channel the input does not have",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1), testSignal(100, 2)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--channel", "3"};
     },
     "--channel 3 is out of range"},

    // The plug-in.
    {"a plug-in that is not there",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", f.folder / "gone.so"};
     },
     "does not exist"},
    {"a plug-in file that is not a library",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         writeBytes(f.folder / "fake.so", "#!/bin/sh\necho I am not a plug-in\n");
         return std::vector<std::string>{f.in(), f.out(), "--plugin", f.folder / "fake.so"};
     },
     "cannot load plug-in"},
    {"a library without an entry point",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("no_entry")};
     },
     "has no entry point"},
    {"an entry point that returns null",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("null_entry")};
     },
     "its entry point returned no instance"},
    {"an entry point that returns something else",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("bad_magic")};
     },
     "not a VST effect"},

    // Programs and parameters.
    {"an unknown parameter name",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Wobble=0.5"};
     },
     "unknown parameter 'Wobble'"},
    {"a parameter index beyond the last",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "7=0.5"};
     },
     "parameter index 7 is out of range"},
    {"a value that is not a number",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Delay=half"};
     },
     "'half' for parameter 'Delay' is not a number"},
    {"a value that is NaN",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Delay=nan"};
     },
     "is not a number"},
    {"an empty value",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Feedback="};
     },
     "is not a number"},
    {"a value beyond 1",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Feedback=1.5"};
     },
     "outside 0 to 1"},
    {"a setting without a value",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--param", "Feedback"};
     },
     "NAME=VALUE"},
    {"a program beyond the last",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--program", "16"};
     },
     "program 16 is out of range"},
    {"a negative program",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--program=-1"};
     },
     "program -1 is out of range"},

    // The output.
    {"the input as output",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.in(), "--overwrite"};
     },
     "same file as the input"},
    {"the input as output by another name",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::create_hard_link(f.in(), f.folder / "also.wav");
         return std::vector<std::string>{f.in(), f.folder / "also.wav", "--overwrite"};
     },
     "same file as the input"},
    {"an output that exists, without --overwrite",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         writeBytes(f.out(), "yesterday's render");
         return std::vector<std::string>{f.in(), f.out()};
     },
     "exists already; give --overwrite"},
    {"a folder as output",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::create_directory(f.folder / "renders.wav");
         return std::vector<std::string>{f.in(), f.folder / "renders.wav"};
     },
     "is a folder"},
    {"an output folder that does not exist",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.folder / "later/out.wav"};
     },
     "cannot write into folder"},
    {"an output folder that cannot be written",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         const std::string folder = unwritableFolder(f.folder);
         if (folder.empty()) return std::vector<std::string>{};
         return std::vector<std::string>{f.in(), folder + "/out.wav"};
     },
     "cannot write into folder"},
    {"an output extension that names no format",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.folder / "out.mp9"};
     },
     "cannot tell the format"},
    {"an unknown --format",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--format", "mp9"};
     },
     "unknown format 'mp9'"},

    // The command line itself: usage errors exit with 2.
    {"no files", [](const Files&) { return std::vector<std::string>{"--quiet"}; },
     "give IN and OUT"},
    {"--json without --list",
     [](const Files& f) {
         return std::vector<std::string>{f.in(), f.out(), "--json"};
     },
     "--json goes with --list"},
    {"a block size of 0",
     [](const Files& f) {
         return std::vector<std::string>{f.in(), f.out(), "--block-size", "0"};
     },
     "--block-size", 2},
    {"a negative tail",
     [](const Files& f) {
         return std::vector<std::string>{f.in(), f.out(), "--tail=-1"};
     },
     "--tail", 2},
    {"an unknown path",
     [](const Files& f) {
         return std::vector<std::string>{f.in(), f.out(), "--path", "sideways"};
     },
     "--path", 2},
    {"an unknown option",
     [](const Files& f) {
         return std::vector<std::string>{f.in(), f.out(), "--wet"};
     },
     "--wet", 2},
    {"a preset for a VST plug-in",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--preset", "Classic"};
     },
     "--preset is for LV2 plug-ins;", 2},
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderErrors, OneLineNonZeroExitAndNoOutput) {
    const ErrorCase& c = GetParam();
    ScratchFolder folder;
    const Files files(folder);
    const std::vector<std::string> args = c.setUp(files);
    if (args.empty()) GTEST_SKIP() << "this machine cannot set up: " << c.what;
    const std::vector<std::string> before = folder.names();
    const std::string existing = fs::exists(files.out()) ? slurp(files.out()) : std::string();

    const RunResult run = runTool(args, folder);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.what;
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

INSTANTIATE_TEST_SUITE_P(BadInput, RenderErrors, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& param) {
                             return caseName(param.param.what);
                         });

// A writer that cannot seek back (to a pipe) leaves the length open in the header, as 0xFFFFFFFF
// or just under 2 GiB. Such a file is whole: it is rendered to its end, not taken for a cut one.
TEST(StreamedInput, WithAnOpenLengthInItsHeaderIsRenderedWhole) {
    for (const uint32_t placeholder : {0xFFFFFFFFu, 0x7FFFF000u}) {
        ScratchFolder folder;
        writeSound(folder / "in.wav", {testSignal(20000, 1)}, 44100,
                   SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        std::string bytes = slurp(folder / "in.wav");
        const auto data = bytes.find("data");
        ASSERT_NE(data, std::string::npos);
        for (std::size_t at : {std::size_t{4}, data + 4}) {
            for (int b = 0; b < 4; ++b)
                bytes[at + b] = static_cast<char>((placeholder >> (8 * b)) & 0xFFu);
        }
        writeBytes(folder / "in.wav", bytes);

        const RunResult run = runTool({folder / "in.wav", folder / "out.wav", "--quiet"}, folder);
        EXPECT_EQ(run.exitCode, 0) << std::hex << placeholder << ": " << run.err;
        if (run.exitCode == 0) {
            EXPECT_EQ(readSound(folder / "out.wav").info.frames, 20000);
        }
    }
}

}  // namespace
}  // namespace render_test
