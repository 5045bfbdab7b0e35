// The VST 3 fuzzer's blocks: buffers laid out as any host may (apart, in place, both outputs in
// one, an input a few floats before or after an output, null channels, no buses), blocks of any
// length or none, the host's parameter changes of any kind (Sync's among them), a process
// context of any flags and tempo or none, under any of its arithmetic modes; and after each
// block, the checks vst3_fuzzer.cpp lists.
#pragma once

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "fuzz/guarded_audio.h"
#include "fuzz/host_input.h"
#include "fuzz/vst3_edit_calls.h"
#include "fuzz/vst3_host.h"
#include "host/vst3_objects.h"
#include "params/parameters.h"

namespace tavrenix::fuzzing {

constexpr uint64_t kMaxFramesPerInput = 1 << 15;

// A channel's place: one of the instance's buffers at a shift of a few floats, or null.
struct Place {
    int buffer = -1;
    uint32_t shift = 0;
};

inline Place anyPlace(Reader& in) {
    const uint8_t b = in.byte();
    if (b % 8 == 7) return {};
    return {static_cast<int>(b % 8 % kBuffers), (b >> 4) % (kMostShift + 1)};
}

// Queues of any ids, with any points in any order, counts that may lie and values of any kind.
inline vst3host::PointChanges anyChanges(Reader& in) {
    const uint8_t b = in.byte();
    std::vector<vst3host::PointQueue> queues;
    for (int q = 0; q < b % 5; ++q) {
        const uint32_t id = anyId(in);
        const uint8_t p = in.byte();
        std::vector<vst3host::QueuePoint> points;
        for (int i = 0; i < p % 6; ++i) {
            const uint8_t o = in.byte();
            const int32_t offset = o < 0x80 ? o * 37 - 100 : in.raw<int32_t>();
            points.push_back({offset, anyValue(in)});
        }
        std::optional<int32_t> claimed;
        if (p & 0x80) claimed = in.smallInt();
        queues.emplace_back(id, std::move(points), claimed);
    }
    std::optional<int32_t> claimed;
    if (b & 0x80) claimed = in.smallInt();
    return vst3host::PointChanges(std::move(queues), claimed);
}

// A process context on the heap, exactly its size, so that AddressSanitizer sees a read past it,
// or none: any flags (often the tempo's and the transport's alone, playing or not), a tempo that
// is a musical one, an awkward one or any bits, any rate and position.
inline std::unique_ptr<ProcessContext> anyContext(Reader& in) {
    static const double kTempos[] = {std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity(),
                                     0.0,
                                     -120.0,
                                     std::numeric_limits<double>::denorm_min(),
                                     1e300,
                                     std::numeric_limits<double>::max()};
    const uint8_t b = in.byte();
    if (b % 4 == 0) return nullptr;
    auto context = std::make_unique<ProcessContext>();
    const uint8_t flags = in.byte();
    context->state = flags < 0xC0 ? ProcessContext::kTempoValid * ((flags >> 1) & 1) |
                                        ProcessContext::kPlaying * (flags & 1)
                                  : in.raw<uint32_t>();
    const uint8_t t = in.byte();
    context->tempo = t < 0x80 ? 20.0 + t * 2.5 : (t < 0xC0 ? kTempos[t % 8] : in.raw<double>());
    context->sampleRate = in.raw<double>();
    context->projectTimeSamples = in.raw<int64_t>();
    return context;
}

inline void playBlock(Reader& in, Slot& s, uint64_t& framesSoFar) {
    int32_t frames = in.raw<uint16_t>() % (kMaxFrames + 1);
    const uint8_t shape = in.byte();
    const uint8_t channels = in.byte();
    Place places[4];  // the input's two channels, then the outputs'
    for (Place& p : places) p = anyPlace(in);
    HostModes modes(in.byte());
    const uint8_t silence = in.byte();
    vst3host::PointChanges queued = anyChanges(in);
    const std::unique_ptr<ProcessContext> context = anyContext(in);
    if (framesSoFar + static_cast<uint64_t>(frames) > kMaxFramesPerInput) frames = 0;
    framesSoFar += static_cast<uint64_t>(frames);

    static const int32_t kNumSamples[] = {0, -1, INT32_MIN};
    static const int32_t kBusCounts[] = {1, 1, 0, 2};
    static const int32_t kInChannels[] = {1, 2, 0, 3};
    static const int32_t kOutChannels[] = {2, 2, 1, 0};
    const int32_t numSamples = shape % 8 < 5 ? frames : kNumSamples[shape % 8 - 5];
    const int32_t used = std::max(numSamples, 0);
    float* pointers[4] = {};
    for (int c = 0; c < 4; ++c) {
        if (places[c].buffer >= 0) {
            pointers[c] = s.buffers[places[c].buffer].data() + places[c].shift;
        }
    }
    AudioBusBuffers ins[2] = {}, outs[2] = {};
    ins[0].numChannels = kInChannels[channels & 3];
    ins[0].silenceFlags = silence;
    ins[0].channelBuffers32 = channels & 0x10 ? nullptr : pointers;
    outs[0].numChannels = kOutChannels[(channels >> 2) & 3];
    outs[0].channelBuffers32 = channels & 0x20 ? nullptr : pointers + 2;
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = channels & 0x40 ? kSample64 : kSample32;
    data.numSamples = numSamples;
    data.numInputs = kBusCounts[(shape >> 3) & 3];
    data.numOutputs = channels & 0x80 ? -1 : kBusCounts[(shape >> 5) & 3];
    data.inputs = data.numInputs > 0 ? ins : nullptr;
    data.outputs = data.numOutputs > 0 ? outs : nullptr;
    data.inputParameterChanges = shape & 0x80 ? nullptr : &queued;
    vst3host::PointChanges reported;
    data.outputParameterChanges = &reported;
    data.processContext = context.get();

    // The outputs' signals first (often NaN throughout, so that a sample not written shows),
    // then the input's, over them where they share a buffer: the input is what the host hands.
    for (int c : {3, 2, 1, 0}) {
        if (pointers[c] != nullptr) fillSignal(in, pointers[c], static_cast<uint32_t>(used));
    }
    const int readable = data.numInputs < 1 || ins[0].channelBuffers32 == nullptr
                             ? 0
                             : std::min(ins[0].numChannels, s.stereo ? 2 : 1);
    bool overlaps = false;
    for (int c = 0; c < readable; ++c) {
        if (pointers[c] == nullptr) continue;
        if (!allModest(pointers[c], used)) s.clean = false;
        for (int o : {2, 3}) {
            overlaps = overlaps ||
                       (places[o].buffer == places[c].buffer && places[o].shift != places[c].shift);
        }
    }
    uint32_t extent[kBuffers] = {};
    for (int c = 0; c < 4; ++c) {
        if (pointers[c] == nullptr) continue;
        uint32_t& e = extent[places[c].buffer];
        e = std::max(e, places[c].shift + static_cast<uint32_t>(used));
    }
    std::vector<float> before[kBuffers];
    for (int b = 0; b < kBuffers; ++b) {
        before[b].assign(s.buffers[b].data(), s.buffers[b].data() + extent[b]);
        s.buffers[b].arm(extent[b]);
    }
    modes.enter();
    const tresult got = s.fx.processor->process(data);
    const bool modesKept = modes.leave();
    for (GuardedAudio& b : s.buffers) b.disarm();

    if (!modesKept) vst3Fail("a block did not hand the host its arithmetic modes back");
    // What the processor reports (the values a program chosen in the block set) is one of the
    // seven parameters, at a sample of the block, as a normalised value.
    for (const vst3host::PointQueue& q : reported.queues()) {
        if (q.parameter() >= static_cast<uint32_t>(tavrenix::kNumParams)) {
            vst3Fail("a block reported a change to a parameter it has not");
        }
        for (const vst3host::QueuePoint& p : q.points()) {
            if (p.offset < 0 || p.offset > std::max(used - 1, 0) || !(p.value >= 0.0) ||
                !(p.value <= 1.0)) {
                vst3Fail("a block reported a change outside the block or the range");
            }
        }
    }
    for (GuardedAudio& b : s.buffers) {
        if (!b.intact()) vst3Fail("a block wrote outside its buffers");
    }
    const bool playable = s.active && data.symbolicSampleSize == kSample32;
    if ((got == kResultOk) != playable) vst3Fail("a block played or refused against the rule");
    if (got != kResultOk) {
        for (int b = 0; b < kBuffers; ++b) {
            if (!std::equal(before[b].begin(), before[b].end(), s.buffers[b].data(),
                            [](float x, float y) { return bitsOf(x) == bitsOf(y); })) {
                vst3Fail("a refused block wrote a buffer");
            }
        }
        return;
    }
    // A buffer that is no output's (an input apart, or one handed over for nothing) is the
    // host's: the block reads it and leaves it as it was.
    const bool outputsHanded = data.numOutputs > 0 && outs[0].channelBuffers32 != nullptr;
    for (int b = 0; b < kBuffers; ++b) {
        if (outputsHanded && (places[2].buffer == b || places[3].buffer == b)) continue;
        if (!std::equal(before[b].begin(), before[b].end(), s.buffers[b].data(),
                        [](float x, float y) { return bitsOf(x) == bitsOf(y); })) {
            vst3Fail("a block wrote a buffer that is no output's");
        }
    }
    // An input shifted against an output, in a block longer than the host said it would hand
    // over, is played in spans whose outputs become the next span's input: a loop that may grow
    // without bound, which no host lays out and lies so. What the line was then fed is not
    // modest, whatever the host wrote.
    const bool looped = overlaps && used > s.longest;
    if (looped) s.clean = false;
    const bool outputs = data.numOutputs > 0 && outs[0].channelBuffers32 != nullptr &&
                         outs[0].numChannels >= 2 && pointers[2] != nullptr &&
                         pointers[3] != nullptr;
    if (outputs && s.clean && !looped &&
        !(allFinite(pointers[2], used) && allFinite(pointers[3], used))) {
        vst3Fail("an output sample is not finite although every input was");
    }
    // Outputs flagged silent are silence.
    if (outputs && outs[0].silenceFlags != 0 &&
        !(std::all_of(pointers[2], pointers[2] + used, [](float x) { return x == 0.0f; }) &&
          std::all_of(pointers[3], pointers[3] + used, [](float x) { return x == 0.0f; }))) {
        vst3Fail("outputs flagged silent hold sound");
    }
}

}  // namespace tavrenix::fuzzing
