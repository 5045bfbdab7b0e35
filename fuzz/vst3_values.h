// The VST 3 fuzzer's values and texts as a host hands them over and reads them back: ids,
// normalised values of any kind, UTF-16 texts of any units, the host's text buffers, and the checks
// on what it gets back that every controller call shares.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "fuzz/host_input.h"
#include "fuzz/vst3_host.h"

namespace tavrenix::fuzzing {

// The ids of the parameters: the seven, the bypass, the program and Sync.
constexpr uint32_t kParameterIds = 10;

// An id: mostly one of the parameters' or just past them, now and then any.
inline uint32_t anyId(Reader& in) {
    const uint8_t b = in.byte();
    return b < 0xF0 ? b % (kParameterIds + 2) : in.raw<uint32_t>();
}

// A normalised value: k/127, an awkward one, or any bit pattern.
inline double anyValue(Reader& in) {
    static const double kAwkward[] = {std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity(),
                                      -0.0,
                                      1.0000001,
                                      -1e-300,
                                      1e300,
                                      std::numeric_limits<double>::denorm_min()};
    const uint8_t b = in.byte();
    if (b < 0x80) return b / 127.0;
    if (b < 0xC0) return kAwkward[b % 8];
    return in.raw<double>();
}

inline bool normalised(double v) { return v >= 0.0 && v <= 1.0; }

// A host's text buffer of 128 units, filled with a unit no text ends with.
inline std::unique_ptr<TChar[]> textBuffer() {
    std::unique_ptr<TChar[]> text(new TChar[128]);
    std::fill(text.get(), text.get() + 128, TChar{0xFFFF});
    return text;
}

inline void checkTerminated(const TChar* text, const char* what) {
    if (std::find(text, text + 128, TChar{0}) == text + 128) vst3Fail(what);
}

inline void checkShown(IEditController* controller, uint8_t modes) {
    for (uint32_t id = 0; id < kParameterIds; ++id) {
        if (!normalised(underModes(modes, [&] { return controller->getParamNormalized(id); }))) {
            vst3Fail("the controller shows a value outside 0..1");
        }
    }
}

// A host's UTF-16 text: up to 127 units and the terminator in a buffer exactly that long, or 128
// units with none, as far as a String128 reaches. Units are ASCII from one byte, or any.
inline std::unique_ptr<TChar[]> anyText(Reader& in) {
    const uint8_t length = in.byte();
    const std::size_t units = length < 128 ? length + 1u : 128;
    std::unique_ptr<TChar[]> text(new TChar[units]);
    for (std::size_t i = 0; i < units; ++i) {
        const uint8_t b = in.byte();
        text[i] = b < 0x80 ? (b == 0 ? TChar{'0'} : TChar{b}) : in.raw<TChar>();
    }
    if (length < 128) text[length] = 0;
    return text;
}

}  // namespace tavrenix::fuzzing
