// Drives the built VST 3 edition, loaded from its bundle, as an unruly host would: the input
// bytes become a sequence of calls on one or two instances of either of its classes (the mono
// effect, and Tavrenix Stereo with its stereo input and Spread), in any order. Buses of any shape,
// including refused ones, set up at any rate and longest block, switched on and off; blocks of any
// length over any layout of guarded buffers (apart, in place, shifted, null channels, no buses,
// no samples), with parameter changes of any ids (Sync's among them), counts, offsets and values
// and a process context of any flags and tempo or none, under any of the host's arithmetic modes;
// states that are valid, short, garbled, another instance's, over streams that fail; and the
// controller's and the units' calls (vst3_edit_calls.h). After every call it checks what must
// always hold:
//   - no buffer is written outside the block (guard floats around and past it, poisoned under
//     AddressSanitizer so that a read is reported too), none that is no output's is written at
//     all, a refused block writes nothing, and outputs flagged silent are silence;
//   - every call hands the host its arithmetic modes back;
//   - a block the edition can play (switched on, 32-bit samples) is played, one it cannot is
//     refused; while every input sample it was given was finite with |x| <= 1, every output of a
//     block played is finite (the outputs often hold NaN before, which one forgotten shows);
//   - buses, a setup and a state are taken exactly when the edition says it takes them
//     (docs/vst3.md), and a refused one leaves the instance as it was: its shape, its state;
//   - a state set reads back as the format makes it, and getState, setState of what it gave
//     and getState again give the same bytes.
//
// Input format, read front to back (missing bytes read as 0): a sequence of operations, each one
// byte selecting the operation (modulo the number of operations), one the instance (its lowest
// bit the slot, the next the class an instance made for the slot is: 0 the mono one, 1 the
// stereo one), then its arguments; see Op below and fuzz/make_vst3_seeds.py.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "fuzz/guarded_audio.h"
#include "fuzz/host_input.h"
#include "fuzz/vst3_block.h"
#include "fuzz/vst3_edit_calls.h"
#include "fuzz/vst3_host.h"
#include "fuzz/vst3_state_calls.h"
#include "host/vst3_objects.h"

using namespace tavrenix;
using namespace tavrenix::fuzzing;

namespace {

constexpr int kMaxOperations = 200;
constexpr int kMaxInstancesPerInput = 6;
constexpr int kSlots = 2;

enum Op : uint8_t {
    kCreate,         // slot
    kRelease,        // slot, whether switched off and terminated first
    kInitialize,     // slot, which face, with the host's context or null
    kTerminate,      // slot, which face
    kArrange,        // slot, counts, arrangements
    kActivateBus,    // slot, type, direction, index, state
    kSetup,          // slot, rate, longest block, sample size, mode
    kSetActive,      // slot, state
    kSetProcessing,  // slot, state
    kProcess,        // slot, frames, shape, places, modes, flags, changes, signals
    kSetState,       // slot, target, content, stream
    kGetState,       // slot, stream
    kRoundTrip,      // slot
    kController,     // slot, vst3_edit_calls.h
    kUnits,          // slot, vst3_edit_calls.h
    kQuestions,      // slot, vst3_edit_calls.h
    kHostModes,      // slot (unused), the modes every later call is made under
    kFactory,        // slot (unused), vst3_edit_calls.h
    kOpCount,
};

class Session {
public:
    explicit Session(Reader& in) : in_(in), context_("vst3_fuzzer") {}
    ~Session() {
        for (Slot& s : slots_) release(s, true);
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    void run() {
        for (int op = 0; op < kMaxOperations && !in_.done(); ++op) step();
    }

private:
    void step();
    void create(Slot& s, bool stereoClass);
    void release(Slot& s, bool tidy);
    void arrange(Slot& s);
    void setup(Slot& s);
    std::vector<uint8_t> state(Slot& s) { return stateOf(s, modes_); }

    template <typename F>
    auto call(F f) {
        return underModes(modes_, f);
    }

    Reader& in_;
    vst3host::HostContext context_;
    CountingHandler handler_;  // outlives every instance, which may hold it
    Slot slots_[kSlots];
    uint8_t modes_ = 0;
    uint64_t frames_ = 0;
    int created_ = 0;
};

void Session::step() {
    const uint8_t op = in_.byte() % kOpCount;
    const uint8_t which = in_.byte();
    const int index = which % kSlots;
    const bool stereoClass = (which >> 1) & 1;
    Slot& s = slots_[index];
    if (op == kCreate) return create(s, stereoClass);
    if (op == kHostModes) {
        modes_ = in_.byte();
        return;
    }
    if (op == kFactory) return factoryCall(in_, modes_);
    if (s.fx.component == nullptr) create(s, stereoClass);
    if (s.fx.component == nullptr) return;
    Vst3Instance& fx = s.fx;
    switch (op) {
        case kRelease:
            return release(s, in_.byte() & 1);
        case kInitialize:
        case kTerminate: {
            const uint8_t how = in_.byte();
            IPluginBase* face = how & 1 ? static_cast<IPluginBase*>(fx.controller)
                                        : static_cast<IPluginBase*>(fx.component);
            FUnknown* context = how & 2 ? nullptr : &context_;
            call([&] { return op == kInitialize ? face->initialize(context) : face->terminate(); });
            return;
        }
        case kArrange:
            return arrange(s);
        case kActivateBus: {
            const int32_t type = in_.smallInt(), dir = in_.smallInt(), bus = in_.smallInt();
            const uint8_t on = in_.byte();
            call([&] { return fx.component->activateBus(type, dir, bus, on); });
            return;
        }
        case kSetup:
            return setup(s);
        case kSetActive: {
            const uint8_t on = in_.byte();
            if (call([&] { return fx.component->setActive(on); }) != kResultOk) {
                vst3Fail("setActive refused");
            }
            s.active = on != 0;
            return;
        }
        case kSetProcessing: {
            const uint8_t on = in_.byte();
            call([&] { return fx.processor->setProcessing(on); });
            return;
        }
        case kProcess:
            return playBlock(in_, s, frames_);
        case kSetState:
            return setStateCall(in_, s, slots_[index == 0 ? 1 : 0], modes_);
        case kGetState:
            return getStateCall(in_, s, modes_);
        case kRoundTrip:
            return roundTrip(in_, s, modes_);
        case kController:
            return controllerCall(in_, fx, modes_, handler_);
        case kUnits:
            return unitsCall(in_, fx, modes_);
        case kQuestions:
            return questions(in_, fx, modes_);
        default:
            return;
    }
}

void Session::create(Slot& s, bool stereoClass) {
    release(s, true);
    if (created_ == kMaxInstancesPerInput) return;
    ++created_;
    void* obj = nullptr;
    IPluginFactory* factory = vst3Factory();
    const Uid& cid = stereoClass ? kTavrenixStereoClass : kTavrenixClass;
    if (call([&] { return factory->createInstance(cid.bytes, iid::kIComponent.bytes, &obj); }) !=
            kResultOk ||
        obj == nullptr) {
        vst3Fail("no instance made");
    }
    s.fx.component = static_cast<IComponent*>(obj);
    const auto face = [&](const Uid& iid) {
        void* got = nullptr;
        if (call([&] { return s.fx.component->queryInterface(iid.bytes, &got); }) != kResultOk) {
            vst3Fail("an instance lacks one of its interfaces");
        }
        return got;
    };
    s.fx.processor = static_cast<IAudioProcessor*>(face(iid::kIAudioProcessor));
    s.fx.controller = static_cast<IEditController*>(face(iid::kIEditController));
    s.fx.units = static_cast<IUnitInfo*>(face(iid::kIUnitInfo));
    s.fx.stereoClass = stereoClass;
    s.active = false;
    s.stereo = stereoClass;
    s.clean = true;
    s.longest = kDefaultLongest;
    for (GuardedAudio& b : s.buffers) b.allocate(kMaxFrames + kMostShift, 0);
}

// A careful host switches off and terminates first; a careless one lets go at once. Either way
// every reference is given back, the last one ending the instance.
void Session::release(Slot& s, bool tidy) {
    Vst3Instance& fx = s.fx;
    if (fx.component == nullptr) return;
    if (tidy) {
        call([&] { return fx.processor->setProcessing(0); });
        call([&] { return fx.component->setActive(0); });
        call([&] { return fx.component->terminate(); });
    }
    call([&] { return fx.units->release(); });
    call([&] { return fx.controller->release(); });
    call([&] { return fx.processor->release(); });
    call([&] { return fx.component->release(); });
    fx = Vst3Instance{};
}

// Arrangements of any count, from a table of shapes or any bits, the arrays null now and then.
// Taken exactly when switched off, one input mono (the mono class only) or stereo and one stereo
// output.
void Session::arrange(Slot& s) {
    static const SpeakerArrangement kShapes[] = {kMono, kStereo, 0,
                                                 7,     0x3F,    ~SpeakerArrangement{0}};
    const uint8_t counts = in_.byte();
    int32_t numIns = counts & 3, numOuts = (counts >> 2) & 3;
    if (counts & 0x10) numIns = in_.smallInt();
    if (counts & 0x20) numOuts = in_.smallInt();
    SpeakerArrangement ins[3], outs[3];
    for (SpeakerArrangement* a : {ins, outs}) {
        for (int i = 0; i < 3; ++i) {
            const uint8_t b = in_.byte();
            a[i] = b < 0x80 ? kShapes[b % 6] : in_.raw<SpeakerArrangement>();
        }
    }
    SpeakerArrangement* in = counts & 0x40 ? nullptr : ins;
    SpeakerArrangement* out = counts & 0x80 ? nullptr : outs;
    const bool takes =
        !s.active && in != nullptr && out != nullptr && numIns == 1 && numOuts == 1 &&
        (ins[0] == kStereo || (ins[0] == kMono && !s.fx.stereoClass)) && outs[0] == kStereo;
    const std::vector<uint8_t> before = state(s);
    const tresult got =
        call([&] { return s.fx.processor->setBusArrangements(in, numIns, out, numOuts); });
    if ((got == kResultOk) != takes) vst3Fail("buses taken or refused against the rule");
    if (takes) s.stereo = ins[0] == kStereo;
    SpeakerArrangement now = 0;
    call([&] { return s.fx.processor->getBusArrangement(kInput, 0, now); });
    if (now != (s.stereo ? kStereo : kMono)) vst3Fail("the input's shape is not the one taken");
    if (state(s) != before) vst3Fail("setting the buses changed the state");
}

void Session::setup(Slot& s) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    static const double kRates[] = {
        44100.0,  48000.0,  96000.0, 384000.0, 8000.0,
        7999.999, 384000.5, 0.0,     -0.0,     -44100.0,
        kNaN,     kInf,     -kInf,   1e300,    std::numeric_limits<double>::denorm_min(),
        22050.0};
    static const int32_t kLongest[] = {512, 4096, 1, 0, -1, 64, 1 << 20, INT32_MAX};
    const uint8_t r = in_.byte();
    const double rate = r < 0x80 ? kRates[r % 16] : in_.raw<double>();
    const uint8_t l = in_.byte();
    const int32_t longest = l < 0x80 ? kLongest[l % 8] : in_.raw<int32_t>();
    const uint8_t size = in_.byte();
    ProcessSetup setup{in_.smallInt(), size < 0x80 ? size % 2 : in_.raw<int32_t>(), longest, rate};
    const bool takes =
        !s.active && setup.symbolicSampleSize == kSample32 && rate >= 8000.0 && rate <= 384000.0;
    const std::vector<uint8_t> before = state(s);
    const tresult got = call([&] { return s.fx.processor->setupProcessing(setup); });
    if (got != kOutOfMemory && (got == kResultOk) != takes) {
        vst3Fail("a setup taken or refused against the rule");
    }
    if (got == kResultOk) s.longest = longest < 1 ? kDefaultLongest : std::min(longest, 1 << 20);
    if (state(s) != before) vst3Fail("a setup changed the state");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vst3Factory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    Reader in(data, size);
    Session session(in);
    session.run();
    return 0;  // the instances are released as the session goes
}
