// Every way a render can fail on what it was given to read, load or write, the command line being
// right: exit 1, one line on standard error saying what was wrong, nothing on standard output and
// no output file, not even a temporary one. (A command line that is wrong: command_line_test.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tools/render/tests/error_cases.h"

using namespace tavrenix;

namespace render_test {
namespace {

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

const ErrorCase kCases[] = {
    // The input.
    {"missing input",
     [](const Files& f) {
         return std::vector<std::string>{f.folder / "nowhere.wav", f.out()};
     },
     "cannot read input", 1},
    {"a folder as input",
     [](const Files& f) {
         fs::create_directory(f.folder / "takes");
         return std::vector<std::string>{f.folder / "takes", f.out()};
     },
     "is a folder, not a sound file", 1},
    {"an input that cannot be read (not as root)",
     [](const Files& f) -> Args {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::permissions(f.in(), fs::perms::none);
         if (::access(f.in().c_str(), R_OK) == 0) return std::nullopt;
         return std::vector<std::string>{f.in(), f.out()};
     },
     "Permission denied", 1},
    {"text that is not a sound file",
     [](const Files& f) {
         writeBytes(f.in(), "These are the notes for the session, not a recording.\n");
         return std::vector<std::string>{f.in(), f.out()};
     },
     "as a sound file", 1},
    {"a WAV cut inside its header",
     [](const Files& f) {
         writeCut(f.in(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 30);
         return std::vector<std::string>{f.in(), f.out()};
     },
     "as a sound file", 1},
    {"a WAV cut inside its sound",
     [](const Files& f) {
         writeCut(f.in(), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 40000);
         return std::vector<std::string>{f.in(), f.out()};
     },
     "is cut short", 1},
    {"an AIFF cut inside its sound",
     [](const Files& f) {
         writeCut(f.folder / "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 50000);
         return std::vector<std::string>{f.folder / "in.aiff", f.out()};
     },
     "is cut short", 1},
    {"a FLAC cut inside its sound",
     [](const Files& f) {
         writeCut(f.folder / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 30000);
         return std::vector<std::string>{f.folder / "in.flac", f.out()};
     },
     "in.flac", 1},
    {"a FLAC whose frames are garbage",
     [](const Files& f) {
         writeCut(f.folder / "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1u << 20);
         std::string bytes = slurp(f.folder / "in.flac");
         for (std::size_t i = 200; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7919u);
         writeBytes(f.folder / "in.flac", bytes);
         return std::vector<std::string>{f.folder / "in.flac", f.out()};
     },
     "in.flac", 1},
    // The plug-in.
    {"a plug-in that is not there",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", f.folder / "gone.so"};
     },
     "does not exist", 1},
    {"a plug-in file that is not a library",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         writeBytes(f.folder / "fake.so", "#!/bin/sh\necho I am not a plug-in\n");
         return std::vector<std::string>{f.in(), f.out(), "--plugin", f.folder / "fake.so"};
     },
     "cannot load plug-in", 1},
    {"a library without an entry point",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("no_entry")};
     },
     "has no entry point", 1},
    {"an entry point that returns null",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("null_entry")};
     },
     "its entry point returned no instance", 1},
    {"an entry point that returns something else",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.out(), "--plugin", testPlugin("bad_magic")};
     },
     "not a VST effect", 1},

    // The output.
    {"the input as output",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.in(), "--overwrite"};
     },
     "same file as the input", 1},
    {"the input as output by another name",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::create_hard_link(f.in(), f.folder / "also.wav");
         return std::vector<std::string>{f.in(), f.folder / "also.wav", "--overwrite"};
     },
     "same file as the input", 1},
    {"an output that exists, without --overwrite",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         writeBytes(f.out(), "yesterday's render");
         return std::vector<std::string>{f.in(), f.out()};
     },
     "exists already; give --overwrite", 1},
    {"a folder as output",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         fs::create_directory(f.folder / "renders.wav");
         return std::vector<std::string>{f.in(), f.folder / "renders.wav"};
     },
     "is a folder", 1},
    {"an output folder that does not exist",
     [](const Files& f) {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         return std::vector<std::string>{f.in(), f.folder / "later/out.wav"};
     },
     "cannot write into folder", 1},
    {"an output folder that cannot be written",
     [](const Files& f) -> Args {
         writeSound(f.in(), {testSignal(100, 1)}, 44100);
         const std::string folder = unwritableFolder(f.folder);
         if (folder.empty()) return std::nullopt;
         return std::vector<std::string>{f.in(), folder + "/out.wav"};
     },
     "cannot write into folder", 1},
};

class RenderErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RenderErrors, OneLineExitOneAndNoOutput) { expectRefused(GetParam()); }

INSTANTIATE_TEST_SUITE_P(BadFiles, RenderErrors, ::testing::ValuesIn(kCases), errorCaseName);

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
