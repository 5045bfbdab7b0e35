// The VST 3 fuzzer's calls on Spread, the stereo class's list parameter: what a host's panel and
// its automation lanes ask of it, each answer held to the list's rules.
#pragma once

#include <cmath>
#include <memory>

#include "fuzz/host_input.h"
#include "fuzz/vst3_host.h"
#include "fuzz/vst3_values.h"

namespace tavrenix::fuzzing {

// Whether the host's text is exactly the ASCII-and-Latin-1 text.
inline bool sameText(const TChar* text, const char16_t* want) {
    std::size_t i = 0;
    for (; want[i] != 0; ++i) {
        if (text[i] != want[i]) return false;
    }
    return text[i] == 0;
}

// Spread, the stereo class's list of three marks in PAN's place (id 6), as a host's panel and
// its automation lanes use it: its record, a mark by its label (or a near miss), a value's text
// and a value's step, each held to the list's rules (docs/vst3.md). For the mono class the same
// calls land on PAN and are held to what every parameter's are.
constexpr uint32_t kSpreadId = 6;

inline void spreadCall(Reader& in, Vst3Instance& fx, uint8_t modes) {
    static const char16_t* const kMarks[] = {u"0\u00B0", u"90\u00B0", u"180\u00B0"};
    static const char16_t* const kNearMisses[] = {u"90", u"90 \u00B0", u"45\u00B0", u"\u00B0",
                                                  u"180\u00B0\u00B0"};
    IEditController* c = fx.controller;
    const uint8_t pick = in.byte();
    const double value = anyValue(in);
    std::unique_ptr<ParameterInfo> info(new ParameterInfo);
    if (underModes(modes, [&] { return c->getParameterInfo(kSpreadId, *info); }) != kResultOk) {
        vst3Fail("the parameter in PAN's place has no record");
    }
    if (fx.stereoClass &&
        (info->id != kSpreadId || !sameText(info->title, u"Spread") || info->stepCount != 2 ||
         (info->flags & ParameterInfo::kIsList) == 0 || info->defaultNormalizedValue != 1.0)) {
        vst3Fail("Spread's record is not a list of three marks starting at 180 degrees");
    }
    // A label typed or pasted: a mark's exactly, or one close to it.
    const char16_t* label = pick < 0x80 ? kMarks[pick % 3] : kNearMisses[pick % 5];
    std::unique_ptr<TChar[]> typed(new TChar[8]);
    std::size_t n = 0;
    for (; label[n] != 0; ++n) typed[n] = static_cast<TChar>(label[n]);
    typed[n] = 0;
    double back = -1.0;
    const tresult read =
        underModes(modes, [&] { return c->getParamValueByString(kSpreadId, typed.get(), back); });
    if (read == kResultOk && !normalised(back)) vst3Fail("a text reads as a value outside 0..1");
    if (fx.stereoClass && pick < 0x80 && (read != kResultOk || back != (pick % 3) / 2.0)) {
        vst3Fail("a Spread mark's label does not read as its mark");
    }
    if (fx.stereoClass && pick >= 0x80 && read == kResultOk) {
        vst3Fail("Spread read a text that is none of its labels");
    }
    if (!fx.stereoClass) return;
    // A value selects the mark whose third of the range it falls in: its text is that mark's
    // label, and in its unit it is the mark's number.
    const int mark = !(value > 0.0) ? 0 : (value >= 2.0 / 3.0 ? 2 : (value * 3.0 >= 1.0 ? 1 : 0));
    auto text = textBuffer();
    const tresult shown =
        underModes(modes, [&] { return c->getParamStringByValue(kSpreadId, value, text.get()); });
    if (std::isnan(value)) {
        if (shown == kResultOk) checkTerminated(text.get(), "a value's text is not terminated");
    } else if (shown != kResultOk || !sameText(text.get(), kMarks[mark])) {
        vst3Fail("a Spread value's text is not its mark's label");
    }
    const double plain =
        underModes(modes, [&] { return c->normalizedParamToPlain(kSpreadId, value); });
    if (!std::isnan(value) && plain != mark) vst3Fail("a Spread value is not its mark's number");
    const double again =
        underModes(modes, [&] { return c->plainParamToNormalized(kSpreadId, plain); });
    if (!std::isnan(value) && again != mark / 2.0) {
        vst3Fail("a Spread mark's number is not the mark's value");
    }
}

}  // namespace tavrenix::fuzzing
