// Small plug-in libraries for the renderer's and the host's tests, one per TEST_PLUGIN_KIND:
//   1  null_entry: VSTPluginMain (and main) return null, as a plug-in does that refuses the host;
//   2  no_entry:   no entry point at all, an ordinary shared library given by mistake;
//   3  bad_magic:  the entry point returns a record without the effect's magic number;
//   4  host_probe: a working effect (1 in, 2 out) that reports what the host tells it. Its
//                  replacing output is the host's sample rate plus a third (left: the sum
//                  rounds one way or the other with the thread's rounding mode) and the block
//                  size (right), as the callback answers them; its accumulating output adds the
//                  input to both. Like some real plug-ins, it changes the thread's rounding mode
//                  while it loads and in its entry point, which a careful host does not let stick.
#include <algorithm>
#include <cfenv>
#include <cstdint>
#include <cstring>
#include <string>

#include "vst/aeffect.h"

using namespace tavrenix;

#define TEST_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

#if TEST_PLUGIN_KIND == 1

TEST_PLUGIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback) { return nullptr; }

#elif TEST_PLUGIN_KIND == 2

TEST_PLUGIN_EXPORT int32_t notAPlugin() { return 42; }

#elif TEST_PLUGIN_KIND == 3

namespace {
AEffect notAnEffect{};
}  // namespace

TEST_PLUGIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback) {
    notAnEffect.magic = fourCharCode('N', 'o', 'p', 'e');
    return &notAnEffect;
}

#elif TEST_PLUGIN_KIND == 4

namespace {

struct Probe {
    AEffect effect{};
    audioMasterCallback host = nullptr;
    float rateAtEntry = 0.0f;
};

Probe* probeOf(AEffect* e) { return static_cast<Probe*>(e->object); }

intptr_t dispatcher(AEffect* e, int32_t opcode, int32_t, intptr_t, void* ptr, float) {
    Probe* p = probeOf(e);
    switch (opcode) {
        case effClose:
            delete p;
            return 1;
        case effGetEffectName: {
            // What the host calls itself, to show that the vendor and product requests work.
            char vendor[kTextCapacity] = {};
            char product[kTextCapacity] = {};
            p->host(e, audioMasterGetVendorString, 0, 0, vendor, 0.0f);
            p->host(e, audioMasterGetProductString, 0, 0, product, 0.0f);
            vendor[kTextCapacity - 1] = '\0';
            product[kTextCapacity - 1] = '\0';
            const std::string both = std::string(vendor) + "|" + product;
            const std::size_t length = std::min(both.size(), kTextCapacity - 1);
            std::memcpy(ptr, both.data(), length);
            static_cast<char*>(ptr)[length] = '\0';
            return 1;
        }
        case effGetVendorVersion:
            // The rate the host reported before the instance was handed over.
            return static_cast<intptr_t>(p->rateAtEntry);
        default:
            return 0;
    }
}

void processReplacing(AEffect* e, float**, float** outputs, int32_t frames) {
    Probe* p = probeOf(e);
    const auto rate = static_cast<float>(p->host(e, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f));
    const auto block = static_cast<float>(p->host(e, audioMasterGetBlockSize, 0, 0, nullptr, 0.0f));
    // Worked out at run time, in whatever rounding mode the thread is in.
    volatile float one = 1.0f;
    volatile float three = 3.0f;
    const float third = one / three;
    for (int32_t i = 0; i < frames; ++i) {
        outputs[0][i] = rate + third;
        outputs[1][i] = block;
    }
}

void process(AEffect*, float** inputs, float** outputs, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
        outputs[0][i] += inputs[0][i];
        outputs[1][i] += inputs[0][i];
    }
}

void setParameter(AEffect*, int32_t, float) {}
float getParameter(AEffect*, int32_t) { return 0.0f; }

// Loading switches the rounding mode, as a careless static initialiser would.
[[maybe_unused]] const int loadedRounding = std::fesetround(FE_TOWARDZERO);

}  // namespace

TEST_PLUGIN_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) {
    if (host == nullptr || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    std::fesetround(FE_UPWARD);
    auto* p = new Probe;
    p->host = host;
    AEffect& e = p->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = process;
    e.processReplacing = processReplacing;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numInputs = 1;
    e.numOutputs = 2;
    e.flags = effFlagsCanReplacing;
    e.uniqueID = fourCharCode('P', 'r', 'o', 'b');
    e.object = p;
    p->rateAtEntry = static_cast<float>(host(&e, audioMasterGetSampleRate, 0, 0, nullptr, 0.0f));
    return &e;
}

#else
#error "TEST_PLUGIN_KIND must be 1 to 4"
#endif
