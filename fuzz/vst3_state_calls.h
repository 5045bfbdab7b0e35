// The VST 3 fuzzer's states: bytes that are valid (of each version, another instance's), cut
// short, garbled, of another magic or with a value of any bits, over streams that hand over a
// few bytes at a time, fail, give nothing or claim more than they gave; set on the component or
// given to the controller, and each answer held to what the format makes of the bytes
// (readsAs in vst3_host.h).
#pragma once

#include <cstring>
#include <optional>
#include <vector>

#include "fuzz/host_input.h"
#include "fuzz/vst3_edit_calls.h"
#include "fuzz/vst3_host.h"
#include "host/vst3_objects.h"

namespace tavrenix::fuzzing {

constexpr uint32_t kProgramId = 8;

inline std::vector<uint8_t> stateContent(Reader& in, Slot& s, Slot& other, uint8_t modes) {
    const uint8_t kind = in.byte() % 6;
    if (kind == 1) {
        return other.fx.component != nullptr ? stateOf(other, modes) : stateOf(s, modes);
    }
    if (kind == 5) {
        std::vector<uint8_t> bytes(in.byte() % 48);
        for (uint8_t& b : bytes) b = in.byte();
        return bytes;
    }
    const uint8_t v = in.byte();
    const uint32_t version = v % 5 == 4 ? in.raw<uint32_t>() : v % 5;
    std::vector<uint8_t> bytes = {'T', 'V', 'X', '3'};
    if (kind == 4) bytes[in.byte() % 4] = in.byte();
    const auto put = [&](uint32_t word) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    };
    put(version);
    // The seven values, the bypass and Sync (a mark's value now and then), of which a version
    // before 3 reads only its share.
    for (int i = 0; i < 9; ++i) {
        const uint8_t b = in.byte();
        const float value = b < 0x80 ? (i == 8 && b < 0x40 ? (b % 9) / 8.0f : b / 127.0f)
                                     : (kind == 3 ? in.raw<float>() : 1.0f);
        put(bitsOf(value));
    }
    if (version > 3) put(0xDEADBEEFu);  // what a later version may add
    if (kind == 2) bytes.resize(in.byte() % bytes.size());
    return bytes;
}

// Taken exactly when the format reads the bytes and the stream hands them over, and then the
// state the format makes of them; refused, the instance as it was. The controller follows the
// same bytes with its values.
inline void setStateCall(Reader& in, Slot& s, Slot& other, uint8_t modes) {
    const bool toController = in.byte() & 1;
    std::vector<uint8_t> bytes = stateContent(in, s, other, modes);
    const uint8_t how = in.byte();
    UnrulyStream stream(bytes, 1 + (how & 0x3F), static_cast<UnrulyStream::Fault>((how >> 6) % 4),
                        in.byte() % 8);
    const bool none = (how & 0x3F) == 0x3F;  // no stream at all
    const std::optional<std::vector<uint8_t>> expected = readsAs(bytes);
    const std::vector<uint8_t> before = stateOf(s, modes);
    double shown[kParameterIds];
    for (uint32_t id = 0; id < kParameterIds; ++id) {
        shown[id] = underModes(modes, [&] { return s.fx.controller->getParamNormalized(id); });
    }
    IBStream* given = none ? nullptr : &stream;
    const tresult got = underModes(modes, [&] {
        return toController ? s.fx.controller->setComponentState(given)
                            : s.fx.component->setState(given);
    });
    const bool takes = expected.has_value() && !stream.misbehaved && !none;
    if ((got == kResultOk) != takes) vst3Fail("a state taken or refused against the format");
    if (!toController) {
        if (stateOf(s, modes) != (takes ? *expected : before))
            vst3Fail("the state read back differs");
        return;
    }
    for (uint32_t id = 0; id < kParameterIds; ++id) {
        double want = shown[id];
        // The values and the bypass by id, Sync after them; the program is no part of the state.
        if (takes && id != kProgramId) {
            float value;
            const uint32_t bits = wordAt(*expected, id < kProgramId ? 8 + 4 * id : 40);
            std::memcpy(&value, &bits, sizeof value);
            want = value;
        }
        if (underModes(modes, [&] { return s.fx.controller->getParamNormalized(id); }) != want) {
            vst3Fail("the controller's values differ from the state it was given");
        }
    }
}

// getState into a stream that may fail: what it wrote, when the stream took every byte, is a
// state that reads back as itself.
inline void getStateCall(Reader& in, Slot& s, uint8_t modes) {
    const uint8_t how = in.byte();
    UnrulyStream stream({}, 1 + (how & 0x3F), static_cast<UnrulyStream::Fault>(how >> 6),
                        in.byte() % 8);
    const tresult got = underModes(modes, [&] { return s.fx.component->getState(&stream); });
    if (got == kResultOk && !stream.misbehaved && readsAs(stream.bytes) != stream.bytes) {
        vst3Fail("getState wrote bytes that do not read back as themselves");
    }
}

// getState, setState of what it gave and getState again: the same bytes.
inline void roundTrip(Reader& in, Slot& s, uint8_t modes) {
    const std::vector<uint8_t> before = stateOf(s, modes);
    vst3host::MemoryStream stream(before, 1 + in.byte() % 40);
    if (underModes(modes, [&] { return s.fx.component->setState(&stream); }) != kResultOk) {
        vst3Fail("setState refused what getState gave");
    }
    if (stateOf(s, modes) != before) vst3Fail("setState(getState()) changed the state");
}

}  // namespace tavrenix::fuzzing
