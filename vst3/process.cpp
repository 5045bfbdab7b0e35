// The block call: the host's parameter changes, each at its sample offset, the tempo and the
// transport at the first sample, and the mix between them. A block is played in pieces that end
// where a change comes, so that each change takes effect at its own sample and not a sample
// earlier.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/host_buffers.h"
#include "dsp/delay_line.h"
#include "dsp/floating_point.h"
#include "vst3/effect.h"

namespace tavrenix {
namespace vst3 {

namespace {

// Channel `channel` of the first bus, or null where the host handed over less.
float* channelOf(const AudioBusBuffers* buses, int32_t count, int32_t channel) {
    if (buses == nullptr || count < 1 || buses[0].numChannels <= channel) return nullptr;
    float** channels = buses[0].channelBuffers32;
    return channels != nullptr ? channels[channel] : nullptr;
}

// A host hands over one queue per parameter that changes, with a point or a few per change: a
// count beyond these is no host's, and is cut so that a lying count cannot hold the audio thread
// in a loop of billions of calls.
constexpr int32_t kMostQueues = 1024;
constexpr int32_t kMostPoints = 1 << 20;

// The changes to one parameter within a block, read point by point as the block reaches them.
// Left unset but for the parameters a block brings changes to: clearing them all costs every
// block more than the rest of its bookkeeping.
struct Changes {
    IParamValueQueue* queue;
    int32_t points;
    int32_t next;  // the first point not yet applied
};

// A program chosen within a block sets the seven values: the host hears of each at the change's
// sample, so that its controls and automation show what plays. Where it hands over no queues,
// or runs out of them, its controls stay as they were and only the sound changes.
void reportValues(IParameterChanges* out, int32_t offset, const float* values) {
    if (out == nullptr) return;
    for (int32_t i = 0; i < kNumParams; ++i) {
        const auto id = static_cast<uint32_t>(i);
        int32_t index = 0;
        IParamValueQueue* queue = out->addParameterData(id, index);
        if (queue != nullptr) queue->addPoint(offset, values[i], index);
    }
}

}  // namespace

void Effect::playPiece(const float* inLeft, const float* inRight, bool added, float* left,
                       float* right, int32_t frames) {
    if (inLeft == nullptr || inRight == nullptr) {
        // No input to read: silence out, the effect left where it stands.
        std::fill_n(left, frames, 0.0f);
        std::fill_n(right, frames, 0.0f);
    } else {
        sound->play(inLeft, inRight, added, left, right, frames);
    }
}

void Effect::change(int32_t index, float value) {
    if (index == kProgramIndex) {
        const int32_t program = kind.programFor(value);
        for (int32_t i = 0; i < kNumParams; ++i) change(i, kind.programValue(program, i));
        return;
    }
    if (index == kSyncIndex) {
        appliedSync = value;
        currentSync.set(value);
        sync.mark = syncMarkOf(value);
        sendSweepTime();
        return;
    }
    if (index == kBypassIndex) value = value >= 0.5f ? 1.0f : 0.0f;
    if (bitsOf(value) == bitsOf(applied[index])) return;
    applied[index] = value;
    current[index].set(value);
    if (index == kBypassIndex) {
        bypass.toDry = value != 0.0f;
        if (!played) bypass.settle();
    } else if (index == kSweepTime) {
        sendSweepTime();
    } else if (played) {
        sound->ramp(index, value);
    } else {
        sound->set(index, value);
    }
}

// Every value of the latest state, each that differs from what plays changed; a state set while
// this runs is taken up whole at the next block.
void Effect::takePosted() {
    const uint32_t due = postings.load(std::memory_order_acquire);
    if (due == takenUp.load(std::memory_order_relaxed)) return;
    for (int32_t i = 0; i < kValueCount; ++i) change(i, posted[i].get());
    change(kSyncIndex, postedSync.get());
    takenUp.store(due, std::memory_order_release);
}

tresult Effect::process(ProcessData& data) {
    const DesignedFloatingPoint modes;
    if (!active.get() || data.symbolicSampleSize != kSample32) return kResultFalse;
    takePosted();
    const int32_t frames = std::max(data.numSamples, 0);

    // One queue per parameter: a second queue for the same one, or one for no parameter, is
    // ignored, and the search ends once every parameter has its queue. `queued` has bit id set
    // for each parameter with a queue, and only those entries of `changes` are set: most blocks
    // bring no change at all, and then no piece looks at any parameter.
    static_assert(kParameterCount <= 32, "a bit of `queued` for each parameter");
    Changes changes[kParameterCount];
    uint32_t queued = 0;
    if (IParameterChanges* in = data.inputParameterChanges) {
        const int32_t queues = std::min(in->getParameterCount(), kMostQueues);
        int32_t found = 0;
        for (int32_t q = 0; q < queues && found < kParameterCount; ++q) {
            IParamValueQueue* queue = in->getParameterData(q);
            if (queue == nullptr) continue;
            const uint32_t id = queue->getParameterId();
            if (id >= static_cast<uint32_t>(kParameterCount) || (queued >> id & 1u) != 0) continue;
            changes[id] =
                Changes{queue, std::min(std::max(queue->getPointCount(), 0), kMostPoints), 0};
            queued |= 1u << id;
            ++found;
        }
    }

    const float* input = channelOf(data.inputs, data.numInputs, 0);
    // A stereo input's second channel. For the mono class, a host that hands over only one is
    // heard on that one; the stereo class needs both sides, and plays silence without.
    const float* second =
        kind.stereo || stereoInput.get() ? channelOf(data.inputs, data.numInputs, 1) : nullptr;
    if (kind.stereo && second == nullptr) input = nullptr;
    float* left = channelOf(data.outputs, data.numOutputs, 0);
    float* right = channelOf(data.outputs, data.numOutputs, 1);
    const bool outputs = left != nullptr && right != nullptr;
    // The block's input is copied before anything is written where an output could overwrite
    // input not yet read: a piece between two changes must not spoil the next piece's input. A
    // bypass that fades, or may come within the block, needs the dry input after the effect's
    // output is written, in place or not. The stereo sound reads its inputs however they lie
    // (core/stereo_sweep_delay.h): only the dry input for the bypass is copied for it.
    const bool dry = !bypass.idle() || (queued >> kBypassIndex & 1u) != 0;
    const bool mixed = !kind.stereo && second != nullptr;  // the mono class's stereo input
    const bool copy = input != nullptr && outputs &&
                      (dry || mixed ||
                       (!kind.stereo && !host_buffers::layoutIsPlain(input, left, right, frames)));
    // Outputs over each other take the mix added to outputs cleared for the whole span, as the
    // VST call does it: clearing each piece would wipe what the one before it added.
    const bool added = copy && !kind.stereo && host_buffers::overlap(left, right, frames);

    // Every point due at or before `at` applied, in parameter order; `end` comes back as the next
    // point's offset, or the block's end. An offset outside the block is held to it (a change
    // beyond the end comes on the last sample), one before an applied point comes at once. A
    // block longer than the scratch buffer is played in spans as long as it, each copied whole.
    int32_t spanStart = 0;
    int32_t spanEnd = 0;
    for (int32_t at = 0;;) {
        if (at >= spanEnd && at < frames) {
            spanStart = at;
            spanEnd = frames - at > scratchFrames ? at + scratchFrames : frames;
            const auto bytes = static_cast<std::size_t>(spanEnd - at) * sizeof(float);
            if (copy && mixed) {
                // The mean, in float, as a host's mono fold of the two would be.
                for (int32_t k = at; k < spanEnd; ++k) {
                    scratch[k - at] = (input[k] + second[k]) * 0.5f;
                }
            } else if (copy) {
                std::memcpy(scratch, input + at, bytes);
                if (kind.stereo) std::memcpy(scratch + scratchFrames, second + at, bytes);
            }
            if (added) {
                std::fill(left + at, left + spanEnd, 0.0f);
                std::fill(right + at, right + spanEnd, 0.0f);
            }
        }
        int32_t end = spanEnd;
        for (uint32_t pending = queued; pending != 0; pending &= pending - 1) {
            const auto id = static_cast<int32_t>(__builtin_ctz(pending));  // the lowest id left
            Changes& c = changes[id];
            while (c.next < c.points) {
                int32_t offset = 0;
                double value = 0.0;
                if (c.queue->getPoint(c.next, offset, value) != kResultOk) {
                    ++c.next;
                    continue;
                }
                offset = std::min(std::max(offset, 0), std::max(frames - 1, 0));
                if (offset > at) {
                    end = std::min(end, offset);
                    break;
                }
                ++c.next;
                if (std::isnan(value)) continue;
                change(id, static_cast<float>(std::min(std::max(value, 0.0), 1.0)));
                if (id == kProgramIndex) reportValues(data.outputParameterChanges, offset, applied);
            }
        }
        // As the LV2 edition reads a position at the block's first frame: after the changes
        // that come with it.
        if (at == 0) followContext(data.processContext);
        if (end > at && outputs) {
            // The mono sound's one input is both sides'.
            const float* in =
                copy ? scratch + (at - spanStart) : (input != nullptr ? input + at : nullptr);
            const float* inRight = in;
            if (kind.stereo && in != nullptr) {
                inRight = copy ? scratch + scratchFrames + (at - spanStart) : second + at;
            }
            playPiece(in, inRight, added, left + at, right + at, end - at);
            if (copy) fadeToDry(bypass, in, inRight, left + at, right + at, end - at);
        }
        if (end > at) played = true;
        if (end >= frames) break;
        at = end;
    }
    if (outputs) data.outputs[0].silenceFlags = 0;
    // Input the host flags silent, every channel of it, with the tail past since the last sound:
    // the outputs are silence, and flagged so that the host may skip them. The line ran on all
    // the same, so that the sound that comes next plays as in a host that flags nothing.
    const uint64_t silent = second != nullptr ? 3u : 1u;
    if (input != nullptr && (data.inputs[0].silenceFlags & silent) == silent) {
        if (outputs && silentFor >= sound->tailSamples()) {
            std::fill_n(left, frames, 0.0f);
            std::fill_n(right, frames, 0.0f);
            data.outputs[0].silenceFlags = 3;
        }
        const uint64_t total = uint64_t{silentFor} + static_cast<uint32_t>(frames);
        silentFor = static_cast<uint32_t>(std::min<uint64_t>(total, kInfiniteTail - 1));
    } else {
        silentFor = 0;
    }
    return kResultOk;
}

}  // namespace vst3
}  // namespace tavrenix
