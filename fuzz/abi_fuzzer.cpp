// Drives the built plug-in through its binary interface as an unruly host would: the input bytes
// become a sequence of calls on one or two instances (create, close, any dispatcher opcode with
// any index and value, any parameter index and float bit pattern, any program number, program
// names of any length, both audio paths with any block length, in place or not, under any of the
// host's arithmetic modes, on input that may hold NaN or huge values). After every call it checks
// what must always hold:
//   - a text buffer of kTextCapacity bytes is never written outside, and what is written into it
//     is terminated inside it (guard bytes on both sides);
//   - the current program is always one of the bank's;
//   - an audio call hands the host back the arithmetic modes (flush-to-zero, denormals-are-zero,
//     rounding) it was made with;
//   - while every parameter value sent to an instance was finite and within 0 to 1 and every
//     input sample it was given was finite with |x| <= 1, every output sample is finite and every
//     parameter reads back finite within 0 to 1.
// AddressSanitizer and UndefinedBehaviorSanitizer watch the rest (reads and writes outside the
// host's buffers, leaks of a closed instance, undefined arithmetic).
//
// Input format, read front to back (missing bytes read as 0): a sequence of operations, each one
// byte selecting the operation (modulo the number of operations) followed by its arguments; see
// Op below. Small numbers take one byte; a byte with the top bit set announces a full 32- or 64-bit
// value in the bytes after it, so that both the usual and the wild values are one mutation away.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/host_input.h"
#include "host/vst_host.h"

using namespace tavrenix;

namespace {

using fuzzing::Reader;

// Calls, instances and samples per input are bounded, so that one input stays fast to run. 32768
// samples still let the fastest sweep inside 0..1 (about 13,200 samples from one end to the
// other) turn at its top in either mode.
constexpr int kMaxOperations = 200;
constexpr int kMaxInstancesPerInput = 6;
constexpr int64_t kMaxSamplesPerInput = 1 << 15;
constexpr int32_t kMinBlock = -8;
constexpr int32_t kMaxBlock = 4100;
constexpr std::size_t kMaxProgramName = 300;
constexpr int kSlots = 2;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "abi_fuzzer: invariant broken: %s\n", what);
    std::abort();
}

// Loaded once and kept until the process is gone, as most hosts keep a plug-in's library: the
// library writes its coverage profile as the process exits, and what its profile runtime
// allocates (the profile's file name among it) would be reported as leaked once it was unloaded.
std::shared_ptr<vsthost::PluginLibrary> library() {
    static const auto* lib = new std::shared_ptr<vsthost::PluginLibrary>([] {
        std::string error;
        auto opened = vsthost::PluginLibrary::open(TAVRENIX_PLUGIN_PATH, error);
        if (!opened) {
            std::fprintf(stderr, "abi_fuzzer: %s\n", error.c_str());
            std::exit(1);
        }
        return opened;
    }());
    return *lib;
}

// A text buffer as hosts pass it: kTextCapacity bytes, here with guard bytes on both sides.
class GuardedText {
public:
    static constexpr std::size_t kGuard = 32;
    static constexpr uint8_t kGuardByte = 0xC5;
    static constexpr char kFill = 'x';

    GuardedText() { reset(); }

    char* text() { return reinterpret_cast<char*>(bytes_ + kGuard); }

    // Guards restored and the text a terminated run of fill characters, as a host's own
    // uninitialised-but-terminated buffer might look.
    void reset() {
        std::memset(bytes_, kGuardByte, sizeof bytes_);
        std::memset(text(), kFill, kTextCapacity - 1);
        text()[kTextCapacity - 1] = '\0';
        std::memcpy(before_, text(), kTextCapacity);
    }

    void check() const {
        for (std::size_t i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kGuardByte) fail("a text request wrote before the host's buffer");
            if (bytes_[kGuard + kTextCapacity + i] != kGuardByte) {
                fail("a text request wrote past the host's buffer");
            }
        }
        const char* t = reinterpret_cast<const char*>(bytes_ + kGuard);
        if (std::memcmp(t, before_, kTextCapacity) != 0 &&
            std::memchr(t, '\0', kTextCapacity) == nullptr) {
            fail("a text request left its text without a terminator inside the buffer");
        }
    }

private:
    uint8_t bytes_[kGuard + kTextCapacity + kGuard];
    char before_[kTextCapacity];
};

struct Slot {
    std::unique_ptr<vsthost::PluginInstance> instance;
    // Every parameter value sent was finite within 0..1 and every input sample finite with
    // |x| <= 1: only then must the output be finite.
    bool clean = true;
};

enum Op : uint8_t {
    kGetParameter,   // slot, index
    kSetParameter,   // slot, index, value
    kDispatch,       // slot, opcode, index, value, opt, pointer kind
    kSetProgram,     // slot, program number
    kRenameProgram,  // slot, length (2 bytes), that many name bytes
    kReadText,       // slot, which request, index
    kReadAllTexts,   // slot
    kProcess,        // slot, path, length (2 bytes), aliasing and modes, output and input signals
    kCreate,         // slot
    kClose,          // slot
    kOpCount,
};

class Session {
public:
    explicit Session(Reader& in) : in_(in) {}

    void run() {
        for (int op = 0; op < kMaxOperations && !in_.done(); ++op) step();
    }

private:
    Slot& slot() { return slots_[in_.byte() % kSlots]; }

    void step() {
        const uint8_t op = in_.byte() % kOpCount;
        Slot& s = slot();
        if (op == kCreate) {
            create(s);
            return;
        }
        if (op == kClose) {
            s.instance.reset();
            return;
        }
        // Every other call needs an instance; a host that closed one makes a new one first.
        if (!s.instance) create(s);
        if (!s.instance) return;
        switch (op) {
            case kDispatch:
                dispatch(s);
                break;
            case kSetParameter: {
                const int32_t index = in_.smallInt();
                const float value = in_.value();
                s.instance->setParameter(index, value);
                if (index >= 0 && index < s.instance->numParams() &&
                    !(value >= 0.0f && value <= 1.0f)) {
                    s.clean = false;
                }
                break;
            }
            case kGetParameter:
                readParameter(s, in_.smallInt());
                break;
            case kSetProgram:
                s.instance->dispatch(effSetProgram, 0, in_.wideInt());
                break;
            case kRenameProgram:
                rename(s);
                break;
            case kReadText: {
                static const int32_t kTextOpcodes[] = {effGetParamName, effGetParamLabel,
                                                       effGetParamDisplay, effGetProgramName};
                const int32_t opcode = kTextOpcodes[in_.byte() % 4];
                readText(s, opcode, in_.smallInt());
                break;
            }
            case kReadAllTexts:
                for (int32_t i = -1; i <= s.instance->numParams(); ++i) {
                    readText(s, effGetParamName, i);
                    readText(s, effGetParamLabel, i);
                    readText(s, effGetParamDisplay, i);
                    readParameter(s, i);
                }
                readText(s, effGetProgramName, 0);
                break;
            case kProcess:
                process(s);
                break;
            default:
                break;
        }
        if (s.instance) checkProgram(s);
    }

    void create(Slot& s) {
        s.instance.reset();
        if (created_ == kMaxInstancesPerInput) return;
        ++created_;
        std::string error;
        s.instance = vsthost::PluginInstance::create(library(), error);
        if (!s.instance) fail("the entry point returned no instance");
        s.clean = true;
        // The order a host opens an instance in; the fuzzer may send anything afterwards.
        s.instance->open();
        s.instance->setSampleRate(44100.0f);
        s.instance->setBlockSize(512);
        s.instance->resume();
    }

    void dispatch(Slot& s) {
        const int32_t opcode = in_.smallInt();
        const int32_t index = in_.smallInt();
        const intptr_t value = in_.wideInt();
        const float opt = in_.value();
        const uint8_t pointer = in_.byte();
        if (opcode == effClose) {
            // The host's instance wrapper sends effClose exactly once, when it goes.
            s.instance.reset();
            return;
        }
        text_.reset();
        s.instance->dispatch(opcode, index, value, (pointer & 1) ? nullptr : text_.text(), opt);
        text_.check();
    }

    void readText(Slot& s, int32_t opcode, int32_t index) {
        text_.reset();
        s.instance->dispatch(opcode, index, 0, text_.text());
        text_.check();
        // A null buffer is answered with nothing written.
        s.instance->dispatch(opcode, index, 0, nullptr);
    }

    void readParameter(Slot& s, int32_t index) {
        const float v = s.instance->getParameter(index);
        if (s.clean && !(v >= 0.0f && v <= 1.0f)) {
            fail("a parameter reads back outside 0..1 although every value sent was inside");
        }
    }

    void rename(Slot& s) {
        const uint16_t length = in_.raw<uint16_t>() % (kMaxProgramName + 1);
        // Exactly the name and its terminator, so that reading one byte further is caught.
        std::unique_ptr<char[]> name(new char[length + 1u]);
        for (uint16_t i = 0; i < length; ++i) name[i] = static_cast<char>(in_.byte());
        name[length] = '\0';
        s.instance->dispatch(effSetProgramName, 0, 0, name.get());
        readText(s, effGetProgramName, 0);
    }

    void checkProgram(Slot& s) {
        const intptr_t program = s.instance->dispatch(effGetProgram);
        if (program < 0 || program >= s.instance->numPrograms()) {
            fail("the current program is not one of the bank's");
        }
    }

    void process(Slot& s) {
        const bool replacing = in_.byte() & 1;
        const int32_t frames =
            static_cast<int32_t>(in_.raw<uint16_t>() % (kMaxBlock - kMinBlock + 1)) + kMinBlock;
        // One byte: the buffers' aliasing (modulo 5) and, above that, the host's arithmetic modes.
        const uint8_t layout = in_.byte();
        const uint8_t aliasing = layout % 5;
        fuzzing::HostModes modes(layout / 5);
        if (samples_ + std::max(frames, 0) > kMaxSamplesPerInput) return;
        samples_ += std::max(frames, 0);

        // Exactly as long as the block (nothing for a block of 0 or less), so that any access past
        // it is caught.
        const std::size_t n = static_cast<std::size_t>(std::max(frames, 0));
        std::unique_ptr<float[]> a(new float[n]);
        std::unique_ptr<float[]> b(new float[n]);
        std::unique_ptr<float[]> c(new float[n]);
        float* input = a.get();
        float* left = b.get();
        float* right = c.get();
        switch (aliasing) {
            case 1:
                left = input;
                break;  // in place on the left output
            case 2:
                right = input;
                break;  // in place on the right output
            case 3:
                right = left;
                break;  // both outputs one buffer
            case 4:
                left = right = input;
                break;  // everything one buffer
            default:
                break;  // three buffers
        }
        const auto count = static_cast<int32_t>(n);
        fuzzing::fillSignal(in_, right, count, fuzzing::kSignalKinds);
        fuzzing::fillSignal(in_, left, count, fuzzing::kSignalKinds);
        fuzzing::fillSignal(in_, input, count, fuzzing::kSignalKinds);

        if (!fuzzing::allModest(input, count)) s.clean = false;
        // The accumulating path adds to what the outputs hold: wild values there are the host's.
        const bool outputsModest =
            replacing || (fuzzing::allModest(left, count) && fuzzing::allModest(right, count));

        float* ins[] = {input};
        float* outs[] = {left, right};
        modes.enter();
        if (replacing) {
            s.instance->processReplacing(ins, outs, frames);
        } else {
            s.instance->process(ins, outs, frames);
        }
        if (!modes.leave()) fail("an audio call did not hand the host its arithmetic modes back");

        if (s.clean && outputsModest &&
            !(fuzzing::allFinite(left, count) && fuzzing::allFinite(right, count))) {
            fail("an output sample is not finite although every parameter and input was");
        }
    }

    Reader& in_;
    Slot slots_[kSlots];
    GuardedText text_;
    int64_t samples_ = 0;
    int created_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    library();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Session session(in);
    session.run();
    return 0;  // the instances close as the session goes
}
