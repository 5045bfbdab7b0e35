// Prints what a host sees of the plug-in, as exact text: its identity, every parameter value and
// text over the programs and over a table of sent values (ties, infinities, huge and tiny values),
// and the audio of both paths with the sweep running. Built for Linux and for Windows from this
// one source; the two builds of the plug-in behave the same when the two printouts are the same
// bytes.
//
// Floats are printed as their bit patterns in hex, and by this program's own code: the only
// printf involved is the plug-in's own, in its display texts, which is one of the things compared.
// The input signal is made from integers alone, so that no maths library of either platform
// takes part in it.
//
//   reference_recorder [plugin] > printout
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "dsp/cos_table.h"
#include "host/vst_host.h"
#include "params/parameters.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

using namespace tavrenix;

namespace {

// Collects the printout; written out once at the end, so that a failure leaves no half printout.
class Printout {
public:
    Printout& operator<<(const char* text) {
        out_ += text;
        return *this;
    }
    Printout& operator<<(const std::string& text) {
        out_ += text;
        return *this;
    }
    Printout& operator<<(char c) {
        out_ += c;
        return *this;
    }
    Printout& operator<<(int64_t n) {
        if (n < 0) {
            out_ += '-';
            // Through unsigned, so that the most negative value has a magnitude too.
            return unsignedNumber(0u - static_cast<uint64_t>(n));
        }
        return unsignedNumber(static_cast<uint64_t>(n));
    }
    Printout& operator<<(int32_t n) { return *this << static_cast<int64_t>(n); }
    // A float as 0x and its eight hex digits: every bit shows, NaN payloads and the sign of zero
    // too.
    Printout& operator<<(float value) {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return hex(bits, 8);
    }

    Printout& hex(uint64_t value, int digits) {
        static constexpr char kDigits[] = "0123456789abcdef";
        out_ += "0x";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            out_ += kDigits[(value >> shift) & 0xFu];
        }
        return *this;
    }

    // A text between quotes, with quotes, backslashes and bytes outside printable ASCII escaped,
    // so that spaces at either end and control bytes show.
    Printout& quoted(const std::string& text) {
        out_ += '"';
        for (const char c : text) {
            const auto u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (u < 0x20 || u >= 0x7F) {
                out_ += "\\x";
                hexDigits(u, 2);
            } else {
                out_ += c;
            }
        }
        out_ += '"';
        return *this;
    }

    const std::string& text() const { return out_; }

private:
    Printout& unsignedNumber(uint64_t n) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n != 0);
        while (count > 0) out_ += digits[--count];
        return *this;
    }
    void hexDigits(uint64_t value, int digits) {
        static constexpr char kDigits[] = "0123456789abcdef";
        for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
            out_ += kDigits[(value >> shift) & 0xFu];
        }
    }

    std::string out_;
};

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Values sent to every parameter in turn. Besides the ordinary range: binary fractions whose
// display lands exactly halfway between two printed digits (0.0625 x 100 = 6.25 for Effect and
// Feedback's "%1.1f"; SWEEP's "%f" of 1.5078125), values whose exact decimal expansion runs long,
// and the values a careless host sends: beyond 0 to 1, infinities, NaN (ignored) and denormals.
constexpr float kSentValues[] = {
    0.0f,   -0.0f,         1.0f,       0.5f,    0.25f,           0.0625f,
    0.125f, 0.375f,        0.9f,       0.1f,    0.333333f,       0.015f,
    0.05f,  0.4999f,       0.6896552f, 0.7f,    1.5078125f,      -0.9921875f,
    1.035f, -0.35f,        2.0f,       -1.0f,   100.0f,          1e30f,
    -1e30f, 3.4028235e38f, 1e-45f,     -1e-45f, 1.17549435e-38f, kInf,
    -kInf,  kNaN,          -kNaN,      0.3f,
};

std::unique_ptr<vsthost::PluginInstance> newInstance(
    const std::shared_ptr<vsthost::PluginLibrary>& library, PluginEntryProc entry) {
    std::string error;
    auto instance = vsthost::PluginInstance::create(library, entry, error);
    if (!instance) {
        std::fprintf(stderr, "reference_recorder: %s\n", error.c_str());
        return nullptr;
    }
    instance->open();
    instance->setSampleRate(44100.0f);
    instance->setBlockSize(512);
    instance->resume();
    return instance;
}

std::string dispatchText(const vsthost::PluginInstance& plugin, int32_t opcode, int32_t index) {
    std::array<char, 256> buffer{};
    plugin.dispatch(opcode, index, 0, buffer.data());
    buffer.back() = '\0';
    return std::string(buffer.data());
}

void identity(Printout& out, const vsthost::PluginInstance& plugin) {
    const AEffect& e = *plugin.effect();
    out << "identity magic ";
    out.hex(static_cast<uint32_t>(e.magic), 8);
    out << " programs " << e.numPrograms << " params " << e.numParams << " inputs " << e.numInputs
        << " outputs " << e.numOutputs << " flags ";
    out.hex(static_cast<uint32_t>(e.flags), 8);
    out << " delay " << e.initialDelay << " ioRatio " << e.ioRatio << " id ";
    out.hex(static_cast<uint32_t>(e.uniqueID), 8);
    out << " version " << e.version << " replacing " << (e.processReplacing ? 1 : 0) << " double "
        << (e.processDoubleReplacing ? 1 : 0) << '\n';
    out << "identify " << static_cast<int64_t>(plugin.dispatch(effIdentify)) << " vst "
        << static_cast<int64_t>(plugin.dispatch(effGetVstVersion)) << " vendorVersion "
        << static_cast<int64_t>(plugin.dispatch(effGetVendorVersion)) << '\n';
    for (const int32_t opcode : {effGetEffectName, effGetVendorString, effGetProductString}) {
        out << "string " << opcode << ' ';
        out.quoted(dispatchText(plugin, opcode, 0)) << '\n';
    }
    for (const char* query : {"receiveVstEvents", "plugAsChannelInsert", "1in2out", "bypass"}) {
        std::vector<char> buffer(query, query + std::strlen(query) + 1);
        out << "canDo " << query << ' '
            << static_cast<int64_t>(plugin.dispatch(effCanDo, 0, 0, buffer.data())) << '\n';
    }
    for (int32_t i = -1; i <= plugin.numParams(); ++i) {
        out << "param " << i << " name ";
        out.quoted(plugin.parameterName(i)) << " label ";
        out.quoted(plugin.parameterLabel(i)) << '\n';
    }
}

// Every parameter's value and display, one line.
void state(Printout& out, const vsthost::PluginInstance& plugin) {
    for (int32_t i = 0; i < plugin.numParams(); ++i) {
        out << ' ' << plugin.getParameter(i) << ' ';
        out.quoted(plugin.parameterDisplay(i));
    }
    out << '\n';
}

void programs(Printout& out, const vsthost::PluginInstance& plugin) {
    for (int32_t p = 0; p < plugin.numPrograms(); ++p) {
        plugin.setProgram(p);
        out << "program " << p << ' ' << plugin.program() << ' ';
        out.quoted(plugin.programName());
        state(out, plugin);
    }
    // Renaming: a name that fits, one cut at the bank's length, and an empty one.
    const char* names[] = {"Slow sweep", "A name well beyond twenty-three characters", ""};
    int32_t p = 0;
    for (const char* name : names) {
        plugin.setProgram(p);
        plugin.setProgramName(name);
        out << "rename " << p << ' ';
        out.quoted(plugin.programName()) << '\n';
        ++p;
    }
    const std::vector<std::string> all = plugin.programNames();
    out << "names";
    for (const std::string& name : all) {
        out << ' ';
        out.quoted(name);
    }
    out << '\n';
    plugin.setProgram(0);
}

// Each value on a fresh instance, so that every line shows one value sent from program 0's
// state (a value sent is also kept in the program, and would carry into the next).
bool sentValues(Printout& out, const std::shared_ptr<vsthost::PluginLibrary>& library,
                PluginEntryProc entry) {
    for (int32_t i = 0; i < kNumParams; ++i) {
        for (const float value : kSentValues) {
            const auto plugin = newInstance(library, entry);
            if (!plugin) return false;
            plugin->setParameter(i, value);
            out << "set " << i << ' ' << value << " ->";
            state(out, *plugin);
        }
    }
    // Out-of-range indices must change nothing and read as 0.
    for (const int32_t i : {int32_t{-1}, int32_t{kNumParams}, int32_t{1000}}) {
        const auto plugin = newInstance(library, entry);
        if (!plugin) return false;
        plugin->setParameter(i, 0.75f);
        out << "index " << i << ' ' << plugin->getParameter(i) << " ->";
        state(out, *plugin);
    }
    return true;
}

void cosTable(Printout& out) {
    for (int32_t i = 0; i < kCosTableSize; ++i) {
        out << "cos " << i << ' ' << CosTable[static_cast<std::size_t>(i)] << ' '
            << cosTableEntry(i) << '\n';
    }
}

// A deterministic input from integers alone: a ramp, a pseudo-random part and a few impulses,
// each sample a multiple of 2^-24 within -1 to 1.
class Signal {
public:
    float next() {
        state_ = state_ * 1664525u + 1013904223u;
        const auto noise = static_cast<int32_t>(state_ >> 8) - (1 << 23);  // -2^23 .. 2^23 - 1
        const int32_t ramp = static_cast<int32_t>(frame_ % 4096) * 1024 - (1 << 21);
        int32_t sample = noise / 4 + ramp;
        if (frame_ % 2500 == 0) sample = (1 << 23) - 1;
        ++frame_;
        return static_cast<float>(sample) / static_cast<float>(1 << 24);
    }

private:
    uint32_t state_ = 12345u;
    uint32_t frame_ = 0;
};

enum class Path { Replacing, Accumulating };

struct AudioRun {
    const char* name;
    Path path;
    int32_t frames;
    std::vector<std::pair<int32_t, float>> settings;  // sent in order after program 0
};

// Both sweeps over both paths, at the shortest SweepTime so that they turn within the run (the
// Triangle after about 13,200 samples, the Sin at the top of the table after about 26,500); the
// last run feeds back more than it takes in, until the output overflows.
std::vector<AudioRun> audioRuns() {
    const std::vector<std::pair<int32_t, float>> sin = {{kSweepTime, 0.0f}, {kDelay, 0.3f},
                                                        {kRange, 0.5f},     {kFeedback, 0.7f},
                                                        {kEffect, 0.8f},    {kSweep, 0.9f}};
    std::vector<std::pair<int32_t, float>> triangle = sin;
    triangle.back() = {kSweep, 0.5f};
    std::vector<std::pair<int32_t, float>> panned = triangle;
    panned.push_back({kPan, 0.3f});
    std::vector<std::pair<int32_t, float>> sinPanned = sin;
    sinPanned.push_back({kPan, 0.85f});
    std::vector<std::pair<int32_t, float>> runaway = sin;
    runaway.push_back({kFeedback, 1.3f});
    return {
        {"sin-replacing", Path::Replacing, 28672, sin},
        {"sin-accumulating", Path::Accumulating, 28672, sinPanned},
        {"triangle-replacing", Path::Replacing, 16384, triangle},
        {"triangle-accumulating", Path::Accumulating, 16384, panned},
        {"runaway-replacing", Path::Replacing, 4096, runaway},
    };
}

// Block sizes a host might use, in turn: the sweep's countdown runs across block edges.
constexpr int32_t kBlockSizes[] = {512, 1, 7, 64, 333, 2, 1024, 128};

bool audio(Printout& out, const std::shared_ptr<vsthost::PluginLibrary>& library,
           PluginEntryProc entry, const std::vector<AudioRun>& runs) {
    for (const AudioRun& run : runs) {
        auto plugin = newInstance(library, entry);
        if (!plugin) return false;
        for (const auto& [index, value] : run.settings) plugin->setParameter(index, value);
        out << "audio " << run.name << " frames " << run.frames << " ->";
        state(out, *plugin);

        Signal signal;
        std::vector<float> input(static_cast<std::size_t>(run.frames));
        for (float& sample : input) sample = signal.next();
        // The accumulating path adds to what is there: start from a known, non-zero pattern.
        std::vector<float> left(input.size()), right(input.size());
        for (std::size_t i = 0; i < input.size(); ++i) {
            left[i] = run.path == Path::Accumulating ? static_cast<float>(i % 16) * 0.0625f : 0.0f;
            right[i] = run.path == Path::Accumulating ? -left[i] : 0.0f;
        }

        int32_t done = 0;
        std::size_t block = 0;
        while (done < run.frames) {
            const int32_t size =
                std::min(kBlockSizes[block++ % std::size(kBlockSizes)], run.frames - done);
            float* inputs[] = {input.data() + done};
            float* outputs[] = {left.data() + done, right.data() + done};
            if (run.path == Path::Accumulating) {
                plugin->process(inputs, outputs, size);
            } else {
                plugin->processReplacing(inputs, outputs, size);
            }
            done += size;
        }
        for (int32_t i = 0; i < run.frames; ++i) {
            const auto at = static_cast<std::size_t>(i);
            out << i << ' ' << left[at] << ' ' << right[at] << '\n';
        }
        out << "end " << run.name << " ->";
        state(out, *plugin);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::fprintf(stderr, "usage: reference_recorder [plugin]\n");
        return 2;
    }
    const std::string path = argc == 2 ? argv[1] : TAVRENIX_PLUGIN_PATH;
    std::string error;
    auto library = vsthost::PluginLibrary::open(path, error);
    if (!library) {
        std::fprintf(stderr, "reference_recorder: %s\n", error.c_str());
        return 1;
    }

    Printout out;
    cosTable(out);
    // Both entry points: current hosts call VSTPluginMain, old ones main, and each must hand
    // over the same effect.
    for (const char* name : kEntryPointNames) {
        const PluginEntryProc entry = library->entry(name);
        if (entry == nullptr) {
            std::fprintf(stderr, "reference_recorder: %s has no entry point %s\n", path.c_str(),
                         name);
            return 1;
        }
        out << "entry " << name << '\n';
        auto plugin = newInstance(library, entry);
        if (!plugin) return 1;
        identity(out, *plugin);
        programs(out, *plugin);
    }
    // The rest through the entry point current hosts use.
    const PluginEntryProc entry = library->defaultEntry();
    if (!sentValues(out, library, entry) || !audio(out, library, entry, audioRuns())) return 1;

    // Unloaded and loaded again, the library starts afresh: the loader runs its initialisation
    // (the cosine table) once more, and nothing of the first load's instances remains.
    library.reset();
    library = vsthost::PluginLibrary::open(path, error);
    if (!library) {
        std::fprintf(stderr, "reference_recorder: reloading: %s\n", error.c_str());
        return 1;
    }
    out << "reloaded\n";
    AudioRun again = audioRuns().front();
    again.frames = 2048;
    if (!audio(out, library, library->defaultEntry(), {again})) return 1;

#if defined(_WIN32)
    // Byte for byte as on Linux: no carriage returns added.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    const std::string& text = out.text();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "reference_recorder: cannot write the printout\n");
        return 1;
    }
    return 0;
}
