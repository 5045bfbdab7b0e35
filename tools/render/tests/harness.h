// What the renderer's tests share: running the built tool as a user would, a scratch folder,
// sound files in and out, and the same render made by driving the plug-in straight through the
// host library, to compare sample for sample.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "host/vst_host.h"
#include "tests/support/tool_process.h"

using namespace tavrenix;

namespace render_test {

namespace fs = std::filesystem;

inline const char* kTool = TAVRENIX_RENDER_PATH;
inline const char* kDemoSignalTool = TAVRENIX_DEMO_SIGNAL_PATH;
inline const char* kPlugin = TAVRENIX_PLUGIN_PATH;
inline const char* kZamDelay = "/usr/lib/vst/ZamDelay-vst.so";

// One of the small plug-ins built for these tests (test_plugins.cpp): null_entry, no_entry,
// bad_magic, host_probe.
inline std::string testPlugin(const std::string& name) {
    return std::string(TEST_PLUGIN_DIR) + "/" + name + ".so";
}

// A test name made of a case's description: "a folder as input" -> a_folder_as_input.
inline std::string caseName(const char* what) {
    std::string name;
    for (const char* p = what; *p != '\0'; ++p) {
        const char c = *p;
        const bool word =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (word) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

using testtools::slurp;

// A folder of its own for each test, removed with everything in it afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr ? base : "/tmp") + "/tavrenix-render-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
        path_ = name.data();
    }
    ~ScratchFolder() {
        std::error_code error;
        // A test may have taken the write bit away to make a folder unwritable.
        for (const auto& entry : fs::recursive_directory_iterator(path_, error)) {
            if (entry.is_directory(error))
                fs::permissions(entry.path(), fs::perms::owner_all, error);
        }
        fs::remove_all(path_, error);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }
    // The names in the folder, sorted: a failed run must leave nothing new in it.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::directory_iterator(path_))
            all.push_back(entry.path().filename());
        std::sort(all.begin(), all.end());
        return all;
    }

private:
    fs::path path_;
};

using testtools::RunResult;

// The tool (the renderer unless told otherwise), its output and error caught beside the folder.
class ToolProcess : public testtools::ToolProcess {
public:
    ToolProcess(const std::vector<std::string>& args, const ScratchFolder& logs,
                const char* tool = kTool)
        : testtools::ToolProcess(tool, args, logs.path().string() + ".out",
                                 logs.path().string() + ".err") {}
};

inline RunResult runTool(const std::vector<std::string>& args, const ScratchFolder& folder,
                         const char* tool = kTool) {
    return ToolProcess(args, folder, tool).wait();
}

// One sound file's format and samples, interleaved.
struct Sound {
    SF_INFO info{};
    std::vector<float> samples;

    std::vector<float> channel(int c) const {
        std::vector<float> out;
        for (std::size_t i = static_cast<std::size_t>(c); i < samples.size();
             i += static_cast<std::size_t>(info.channels)) {
            out.push_back(samples[i]);
        }
        return out;
    }
};

inline Sound readSound(const std::string& path) {
    Sound sound;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
    if (file == nullptr)
        throw std::runtime_error("cannot read " + path + ": " + sf_strerror(nullptr));
    sound.samples.resize(static_cast<std::size_t>(sound.info.frames * sound.info.channels));
    sf_readf_float(file, sound.samples.data(), sound.info.frames);
    sf_close(file);
    return sound;
}

// Writes channels (each the same length) into a 32-bit float WAV, unless format says otherwise.
inline void writeSound(const std::string& path, const std::vector<std::vector<float>>& channels,
                       int rate, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.channels = static_cast<int>(channels.size());
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    std::vector<float> interleaved;
    for (std::size_t i = 0; i < channels[0].size(); ++i) {
        for (const auto& c : channels) interleaved.push_back(c[i]);
    }
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(channels[0].size()));
    sf_close(file);
}

// Loads, creates and opens an instance as the renderer does, keeping this thread's
// floating-point modes whatever the plug-in's loading does to them.
inline std::unique_ptr<vsthost::PluginInstance> openKeepingModes(const std::string& plugin) {
    const vsthost::FloatingPointModesKept modes;
    std::string error;
    auto library = vsthost::PluginLibrary::open(plugin, error);
    if (!library) throw std::runtime_error(error);
    auto fx = vsthost::PluginInstance::create(library, error);
    if (!fx) throw std::runtime_error(error);
    fx->open();
    return fx;
}

// A test signal with something for a delay to act on: clicks, a decaying tone and quiet noise.
inline std::vector<float> testSignal(std::size_t frames, uint32_t seed) {
    std::vector<float> out(frames);
    uint32_t state = seed * 2654435761u + 1u;
    for (std::size_t i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const float noise =
            static_cast<float>(static_cast<int32_t>(state >> 8) - (1 << 23)) / float(1 << 23);
        const float tone = static_cast<float>(std::sin(0.05 * static_cast<double>(i + seed)));
        out[i] = 0.1f * noise +
                 0.4f * tone * static_cast<float>(std::exp(-static_cast<double>(i) / 20000.0));
        if (i % 4000 == 10) out[i] += 0.5f;
    }
    return out;
}

// What the renderer is meant to do, done by hand through the host library: the same calls in the
// same order (load, create and open keeping the floating-point modes, rate, block size, program,
// parameters, switch on, blocks over the input and its tail as one stream, switch off), each
// output channel returned whole.
struct DirectRender {
    std::string plugin = kPlugin;
    int rate = 44100;
    int32_t block = 512;
    std::optional<int32_t> program;
    std::vector<std::pair<int32_t, float>> parameters;
    bool accumulating = false;
    std::size_t tailFrames = 0;

    std::vector<std::vector<float>> run(const std::vector<std::vector<float>>& inputs) const {
        auto fx = openKeepingModes(plugin);
        fx->setSampleRate(static_cast<float>(rate));
        fx->setBlockSize(block);
        if (program) fx->setProgram(*program);
        for (const auto& [index, value] : parameters) fx->setParameter(index, value);
        fx->resume();

        const std::size_t total = inputs.at(0).size() + tailFrames;
        const auto numIn = static_cast<std::size_t>(fx->numInputs());
        const auto numOut = static_cast<std::size_t>(fx->numOutputs());
        if (inputs.size() != numIn) throw std::runtime_error("wrong number of inputs");
        std::vector<std::vector<float>> padded = inputs;
        for (auto& c : padded) c.resize(total, 0.0f);
        std::vector<std::vector<float>> outputs(numOut, std::vector<float>(total, 0.0f));
        for (std::size_t at = 0; at < total; at += static_cast<std::size_t>(block)) {
            const std::size_t n = std::min(total - at, static_cast<std::size_t>(block));
            std::vector<float*> in;
            std::vector<float*> out;
            for (auto& c : padded) in.push_back(c.data() + at);
            for (auto& c : outputs) out.push_back(c.data() + at);
            if (accumulating) {
                fx->process(in.data(), out.data(), static_cast<int32_t>(n));
            } else {
                fx->processReplacing(in.data(), out.data(), static_cast<int32_t>(n));
            }
        }
        fx->suspend();
        return outputs;
    }
};

// Equal bit for bit (so NaN equals NaN), naming the first sample that differs.
inline ::testing::AssertionResult sameSamples(const std::vector<float>& expected,
                                              const std::vector<float>& actual) {
    if (expected.size() != actual.size()) {
        return ::testing::AssertionFailure() << "lengths differ: " << expected.size()
                                             << " expected, " << actual.size() << " rendered";
    }
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (std::memcmp(&expected[i], &actual[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure() << "sample " << i << " differs: " << expected[i]
                                                 << " expected, " << actual[i] << " rendered";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace render_test
