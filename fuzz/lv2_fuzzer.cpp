// Drives the built LV2 edition through its descriptors, the mono plug-in's and the stereo one's,
// as an unruly host would: the input bytes become a sequence of calls on one or two instances
// (instantiate either plug-in at any sample rate, NaN, negative and huge ones included, with
// urid:map or no feature at all; connect any port, again
// and again, the input now and then to the same buffer as an output and buffers of any length and
// alignment; control values of any bit pattern; the atom input left unconnected or given, for each
// run, a sequence of time:Position objects and other atoms, garbled within the size it declares
// (atom_input.h); run with any block the connected buffers hold, under any of the host's arithmetic
// modes; activate and deactivate in any order; cleanup). After every run it checks what must
// always hold:
//   - no buffer is written outside the block: guard floats lie on both sides of every buffer and
//     fill its frames past the block (under AddressSanitizer they are poisoned as well, so that a
//     read past the block is reported where it happens);
//   - the control values, the atom input's sequence and an input that is no output's buffer are
//     left as the host wrote them, and nothing past the sequence's declared size is read;
//   - the run hands the host back the arithmetic modes it was made with;
//   - while every input sample it was given was finite with |x| <= 1, every output sample is
//     finite, whatever the controls held (each is held to its port's range, and a NaN changes
//     nothing) and whatever the outputs held before (they are often NaN throughout, which an
//     output the plug-in forgot shows).
// AddressSanitizer and UndefinedBehaviorSanitizer watch the rest (leaks of a cleaned-up instance,
// undefined arithmetic). Ports outside the plug-in's description are never connected: LV2 leaves
// what a plug-in does with them undefined.
//
// Input format, read front to back (missing bytes read as 0): a sequence of operations, each one
// byte selecting the operation (modulo the number of operations) followed by its arguments; see
// Op below. Values take one byte for k/127, or five for any bit pattern (host_input.h).
#include <dlfcn.h>
#include <lv2/core/lv2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "fuzz/atom_input.h"
#include "fuzz/guarded_audio.h"
#include "fuzz/host_input.h"
#include "fuzz/lv2_plugins.h"
#include "lv2/ports.h"
#include "params/spread.h"
#include "params/sync.h"

using namespace tavrenix;

namespace {

using fuzzing::bitsOf;
using fuzzing::controlPortOf;
using fuzzing::descriptor;
using fuzzing::GuardedAudio;
using fuzzing::kAudioPorts;
using fuzzing::kShapes;
using fuzzing::Reader;
using fuzzing::Shape;

// Calls, instances and frames per input are bounded, so that one input stays fast to run. Blocks
// reach past four of the adapter's 1024-frame pieces.
constexpr int kMaxOperations = 200;
constexpr int kMaxInstancesPerInput = 6;
constexpr uint64_t kMaxFramesPerInput = 1 << 15;
constexpr uint32_t kMaxFrames = 4100;
constexpr int kSlots = 2;
// Each instance's audio buffers (any port may be connected to any of them) and control floats
// (several controls may read the same one).
constexpr int kBuffers = 4;
constexpr int kCells = 10;
// The parameters' controls (PAN's place Spread's in stereo), then Sync.
constexpr int kControlPorts = kNumParams + 1;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "lv2_fuzzer: invariant broken: %s\n", what);
    std::abort();
}

struct Slot {
    LV2_Handle handle = nullptr;
    const Shape* shape = &kShapes[0];  // the plug-in it is an instance of
    const LV2_Descriptor* d() const { return descriptor(*shape); }
    bool active = false;
    // Every input sample finite with |x| <= 1: only then must the output be finite.
    bool clean = true;
    GuardedAudio buffers[kBuffers];
    int audio[kAudioPorts] = {};      // the buffer each audio port is connected to, or -1
    float cells[kCells] = {};         // the floats the control ports may read
    int control[kControlPorts] = {};  // the cell each control port is connected to, or -1
    bool eventsConnected = false;     // the atom input, to sequence
    fuzzing::GuardedSequence sequence;
};

enum Op : uint8_t {
    kSetControl,      // slot, control, value: the host writes the float the control reads
    kConnectControl,  // slot, control, cell
    kConnectAudio,    // slot, port, buffer, how (bit 0 clear: new length, 2 bytes; shift above)
    kRun,             // slot, frames (2 bytes), host modes, right, left and input signals
    kActivate,        // slot
    kDeactivate,      // slot
    kInstantiate,     // slot, sample rate (and which plug-in, and whether urid:map)
    kCleanup,         // slot
    kExtensionData,   // slot (unused), length, that many URI bytes
    kConnectEvents,   // slot, whether (bit 0 clear) to connect the atom input or leave it null
    kOpCount,
};

class Session {
public:
    explicit Session(Reader& in) : in_(in), inputCopy_(2 * kMaxFrames) {}
    ~Session() {
        for (Slot& s : slots_) cleanup(s);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run() {
        for (int op = 0; op < kMaxOperations && !in_.done(); ++op) step();
    }

private:
    void step() {
        const uint8_t op = in_.byte() % kOpCount;
        Slot& s = slots_[in_.byte() % kSlots];
        if (op == kInstantiate) {
            bool withMap = true;
            const Shape* shape = &kShapes[0];
            const double rate = sampleRate(withMap, shape);
            instantiate(s, rate, withMap, shape);
            return;
        }
        if (op == kCleanup) {
            cleanup(s);
            return;
        }
        if (op == kExtensionData) {
            askForExtension();
            return;
        }
        // Every other call needs an instance; a host that cleaned one up makes a new one first,
        // of the plug-in it had.
        if (s.handle == nullptr) instantiate(s, 44100.0, true);
        if (s.handle == nullptr) return;
        switch (op) {
            case kSetControl: {
                const int i = in_.byte() % kControlPorts;
                if (s.control[i] < 0) connectControl(s, i, i);
                s.cells[s.control[i]] = controlValue(s, i);
                break;
            }
            case kConnectControl: {
                const int i = in_.byte() % kControlPorts;
                connectControl(s, i, in_.byte() % kCells);
                break;
            }
            case kConnectAudio:
                connectAudio(s);
                break;
            case kRun:
                run(s);
                break;
            case kConnectEvents:
                s.eventsConnected = (in_.byte() & 1) == 0;
                s.d()->connect_port(s.handle, s.shape->events,
                                    s.eventsConnected ? s.sequence.data() : nullptr);
                break;
            // Both may be null in a descriptor: a host then has nothing to call.
            case kActivate:
                if (s.d()->activate != nullptr) s.d()->activate(s.handle);
                s.active = true;
                break;
            case kDeactivate:
                if (s.d()->deactivate != nullptr) s.d()->deactivate(s.handle);
                s.active = false;
                break;
            default:
                break;
        }
    }

    // The rate's byte also says whether the host offers urid:map (bit 4 clear) or no feature,
    // and which plug-in it instantiates (bit 5 set: the stereo one).
    double sampleRate(bool& withMap, const Shape*& shape) {
        constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
        constexpr double kInf = std::numeric_limits<double>::infinity();
        constexpr double kTiny = std::numeric_limits<double>::denorm_min();
        static const double kRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0,
                                        1.0,     0.0,     -0.0,    -44100.0, kNaN,    kInf,
                                        -kInf,   1e300,   kTiny,   3e9};
        const uint8_t b = in_.byte();
        withMap = (b & 0x10) == 0;
        shape = &kShapes[(b & 0x20) != 0 ? 1 : 0];
        return b < 0x80 ? kRates[b % 16] : in_.raw<double>();
    }

    // With urid:map, or with no feature at all, as lv2apply and ecasound offer.
    void instantiate(Slot& s, double rate, bool withMap, const Shape* shape = nullptr) {
        cleanup(s);
        if (shape != nullptr) s.shape = shape;
        if (created_ == kMaxInstancesPerInput) return;
        ++created_;
        static const LV2_Feature* const kNoFeatures[] = {nullptr};
        const LV2_Feature* const withMapFeatures[] = {urids_.asFeature(), nullptr};
        s.handle = s.d()->instantiate(s.d(), rate, TAVRENIX_LV2_BUNDLE_PATH,
                                      withMap ? withMapFeatures : kNoFeatures);
        // A plug-in may refuse a sample rate; this one has none it needs, but no invariant here
        // depends on it.
        if (s.handle == nullptr) return;
        s.active = false;
        s.clean = true;
        for (GuardedAudio& b : s.buffers) b.allocate(kMaxFrames, 0);
        std::fill(std::begin(s.audio), std::end(s.audio), -1);
        std::fill(std::begin(s.control), std::end(s.control), -1);
        s.eventsConnected = false;
        for (int c = 0; c < kCells; ++c) s.cells[c] = static_cast<float>(c) / (kCells - 1);
    }

    // Hosts ask for the extensions they know by URI, with or without an instance. Exactly the URI
    // and its terminator, so that reading one byte further is caught.
    void askForExtension() {
        const uint8_t length = in_.byte();
        std::unique_ptr<char[]> uri(new char[length + 1u]);
        for (uint8_t i = 0; i < length; ++i) uri[i] = static_cast<char>(in_.byte());
        uri[length] = '\0';
        for (const Shape& shape : kShapes) {
            if (descriptor(shape)->extension_data != nullptr) {
                descriptor(shape)->extension_data(uri.get());
            }
        }
    }

    void cleanup(Slot& s) {
        if (s.handle == nullptr) return;
        if (s.active && s.d()->deactivate != nullptr) s.d()->deactivate(s.handle);
        s.d()->cleanup(s.handle);
        s.handle = nullptr;
    }

    // A control's value in its unit: most often somewhere over its port's whole range and a
    // quarter of it beyond either end, as automation overshoots; otherwise any bit pattern.
    float controlValue(const Slot& s, int control) {
        const uint8_t b = in_.byte();
        if (b >= 0x80) return in_.raw<float>();
        const double across = static_cast<double>(b) / 127.0 * 1.5 - 0.25;
        if (control == kNumParams) return static_cast<float>(across * kLastSyncMark);
        if (control == kPan && s.shape->stereo) {
            return static_cast<float>(across * (kNumSpreadMarks - 1));
        }
        const Units& u = kParameters[control].units;
        return static_cast<float>(u.minimum + across * (u.maximum - u.minimum));
    }

    void connectControl(Slot& s, int control, int cell) {
        s.control[control] = cell;
        s.d()->connect_port(s.handle, controlPortOf(*s.shape, control), &s.cells[cell]);
    }

    void connectPort(Slot& s, uint32_t port, int buffer) {
        s.audio[port] = buffer;
        s.d()->connect_port(s.handle, port, s.buffers[buffer].data());
    }

    // Connects an audio port to one of the buffers, which may first be replaced by one of another
    // length and alignment: the host then connects every port on it again, as it must.
    void connectAudio(Slot& s) {
        const uint32_t port = in_.byte() % s.shape->audioPorts;
        const int buffer = in_.byte() % kBuffers;
        const uint8_t how = in_.byte();
        if ((how & 1) == 0) {
            s.buffers[buffer].allocate(in_.raw<uint16_t>() % (kMaxFrames + 1), (how >> 1) % 4u);
            for (uint32_t p = 0; p < s.shape->audioPorts; ++p) {
                if (s.audio[p] == buffer) connectPort(s, p, buffer);
            }
        }
        connectPort(s, port, buffer);
    }

    // Each buffer some audio port is connected to, once however many ports share it.
    template <typename F>
    static void forEachConnected(Slot& s, F f) {
        for (int b = 0; b < kBuffers; ++b) {
            if (std::find(std::begin(s.audio), std::end(s.audio), b) != std::end(s.audio)) {
                f(s.buffers[b]);
            }
        }
    }

    void run(Slot& s) {
        const Shape& shape = *s.shape;
        uint32_t frames = in_.raw<uint16_t>() % (kMaxFrames + 1);
        fuzzing::HostModes modes(in_.byte());
        // Every audio port is connected before a run, and the block fits every buffer: anything
        // else would be the host's fault.
        for (uint32_t p = 0; p < shape.audioPorts; ++p) {
            if (s.audio[p] < 0) connectPort(s, p, static_cast<int>(p));
            frames = std::min(frames, s.buffers[s.audio[p]].frames());
        }
        if (frames_ + frames > kMaxFramesPerInput) return;
        frames_ += frames;

        // The outputs' signals, the last first, then the inputs', the last first: a buffer that
        // is an input and an output holds the input's.
        for (uint32_t p = shape.audioPorts; p-- > 0;) {
            fuzzing::fillSignal(in_, buffer(s, p).data(), frames);
        }
        // Each input that shares no output's buffer, as it was, to see that the run left it so.
        std::vector<uint32_t> apart;
        for (uint32_t i = 0; i < shape.inputs; ++i) {
            if (!fuzzing::allModest(buffer(s, i).data(), frames)) s.clean = false;
            bool isApart = true;
            for (uint32_t o = shape.inputs; o < shape.audioPorts; ++o) {
                isApart = isApart && s.audio[i] != s.audio[o];
            }
            if (isApart) apart.push_back(i);
        }
        for (std::size_t k = 0; k < apart.size(); ++k) {
            const float* in = buffer(s, apart[k]).data();
            std::copy(in, in + frames,
                      inputCopy_.begin() + static_cast<std::ptrdiff_t>(k * kMaxFrames));
        }
        float cells[kCells];
        std::memcpy(cells, s.cells, sizeof cells);
        if (s.eventsConnected) s.sequence.build(in_, urids_, frames);

        forEachConnected(s, [&](GuardedAudio& b) { b.arm(frames); });
        if (s.eventsConnected) s.sequence.arm();
        modes.enter();
        s.d()->run(s.handle, frames);
        const bool modesKept = modes.leave();
        forEachConnected(s, [](GuardedAudio& b) { b.disarm(); });
        if (s.eventsConnected) s.sequence.disarm();
        if (s.eventsConnected && !s.sequence.intact()) fail("a run wrote its atom input");

        if (!modesKept) fail("a run did not hand the host its arithmetic modes back");
        forEachConnected(s, [](GuardedAudio& b) {
            if (!b.intact()) fail("a run wrote outside the block");
        });
        if (std::memcmp(cells, s.cells, sizeof cells) != 0) fail("a run wrote a control value");
        for (std::size_t k = 0; k < apart.size(); ++k) {
            const float* in = buffer(s, apart[k]).data();
            if (!std::equal(in, in + frames,
                            inputCopy_.begin() + static_cast<std::ptrdiff_t>(k * kMaxFrames),
                            [](float a, float b) { return bitsOf(a) == bitsOf(b); })) {
                fail("a run wrote its input");
            }
        }
        for (uint32_t o = shape.inputs; o < shape.audioPorts; ++o) {
            if (s.clean && !fuzzing::allFinite(buffer(s, o).data(), frames)) {
                fail("an output sample is not finite although every control and input was");
            }
        }
    }

    static GuardedAudio& buffer(Slot& s, uint32_t port) { return s.buffers[s.audio[port]]; }

    Reader& in_;
    fuzzing::UridMap urids_;
    Slot slots_[kSlots];
    std::vector<float> inputCopy_;
    uint64_t frames_ = 0;
    int created_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    descriptor(kShapes[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Session session(in);
    session.run();
    return 0;  // the instances are cleaned up as the session goes
}
