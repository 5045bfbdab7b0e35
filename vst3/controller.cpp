// The edit controller: the parameters as the host lists them, their texts, and the values its
// panel shows. Every fact comes from the parameter table's rows. The conversions run with IEEE
// arithmetic, as every call that works out a number does, so that a text shows the same digits
// whatever modes the host's thread has.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dsp/floating_point.h"
#include "vst3/effect.h"
#include "vst3/state.h"
#include "vst3/strings.h"

namespace tavrenix {
namespace vst3 {

namespace {

// A mark's label without the padding the VST display gives it ("Triangle ").
void trimmedLabel(const char* label, char* text, std::size_t size) {
    copyBytes(text, size, label);
    for (std::size_t n = std::strlen(text); n > 0 && text[n - 1] == ' ';) text[--n] = '\0';
}

bool sameWord(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b) {
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b))) {
            return false;
        }
    }
    return *a == *b;
}

// A host's number as a float the unit's range can hold it to: no conversion of a double beyond
// what a float holds, which C++ leaves undefined.
float unitValueOf(double value) {
    constexpr double kFar = 1.0e9;
    return static_cast<float>(value < -kFar ? -kFar : (value > kFar ? kFar : value));
}

// The bypass is on from half way, as the processor plays it.
bool bypassOn(double value) { return value >= 0.5; }

// A normalised value in the row's unit, held to the unit's range: Sweep Time's normalised values
// below its floor (300 ms of 20000) play as the floor, so they show and convert as it.
double plainOf(int32_t index, double normalised) {
    const double plain = unitsFromNormalised(index, normalised);
    const Units& u = kParameters[index].units;
    if (u.unit == nullptr || std::isnan(plain)) return plain;
    return plain < u.minimum ? u.minimum : (plain > u.maximum ? u.maximum : plain);
}

}  // namespace

EditController::EditController(Effect& effect, const EffectClass& effectClass)
    : owner(effect), kind(effectClass) {
    for (int32_t i = 0; i < kNumParams; ++i) shown[i] = kind.startValue(i);
    shown[kBypassIndex] = 0.0;
    shown[kProgramIndex] = 0.0;
    shown[kSyncIndex] = 0.0;
}

void EditController::dropHandler() {
    if (handler != nullptr) handler->release();
    handler = nullptr;
}

tresult EditController::queryInterface(const TUID iid, void** obj) {
    return owner.queryInterface(iid, obj);
}
uint32_t EditController::addRef() { return owner.addRef(); }
uint32_t EditController::release() { return owner.release(); }
tresult EditController::initialize(FUnknown* context) { return owner.initialize(context); }
tresult EditController::terminate() { return owner.terminate(); }

// With IEEE arithmetic, as the processor reads it: under the host's denormals-are-zero a subnormal
// value would show as 0 here, and a negative one pass for -0 where the processor refuses it.
tresult EditController::setComponentState(IBStream* stream) {
    const DesignedFloatingPoint modes;
    StateValues state;
    if (!readState(stream, state)) return kResultFalse;
    for (int32_t i = 0; i < kNumParams; ++i) shown[i] = state.values[i];
    shown[kBypassIndex] = state.bypass;
    shown[kSyncIndex] = state.sync;
    return kResultOk;
}

// The controller has no state of its own (no panel): it takes and gives nothing.
tresult EditController::setState(IBStream*) { return kResultOk; }
tresult EditController::getState(IBStream*) { return kResultOk; }

int32_t EditController::getParameterCount() { return kParameterCount; }

tresult EditController::getParameterInfo(int32_t paramIndex, ParameterInfo& info) {
    if (paramIndex == kBypassIndex) {
        // The host's own bypass switch: a toggle, off to begin with, automated like the rest.
        info.id = kBypassIndex;
        copyString(info.title, "Bypass");
        copyString(info.shortTitle, "Bypass");
        copyString(info.units, "");
        info.stepCount = 1;
        info.defaultNormalizedValue = 0.0;
        info.unitId = 0;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsBypass;
        return kResultOk;
    }
    if (const NamedList* list = kind.listFor(static_cast<uint32_t>(paramIndex))) {
        // The factory presets as the root unit's program list, one step each; Sync's marks, Off
        // first, where it starts; the stereo class's Spread, in PAN's place.
        info.id = static_cast<uint32_t>(list->id);
        copyString(info.title, list->title);
        copyString(info.shortTitle, list->title);
        copyString(info.units, "");
        info.stepCount = list->count - 1;
        info.defaultNormalizedValue = list->defaultValue;
        info.unitId = 0;
        info.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | list->flags;
        return kResultOk;
    }
    const Parameter* row = rowFor(paramIndex);
    if (row == nullptr) return kInvalidArgument;
    info.id = static_cast<uint32_t>(paramIndex);
    copyString(info.title, row->title);
    copyString(info.shortTitle, row->title);
    copyString(info.units, unitText(paramIndex));
    // An enumeration is a list of its marks, one step between each two.
    const bool list = row->units.unit == nullptr;
    info.stepCount = list ? row->points.count - 1 : 0;
    info.defaultNormalizedValue = row->programValue;
    info.unitId = 0;
    info.flags = ParameterInfo::kCanAutomate | (list ? ParameterInfo::kIsList : 0);
    return kResultOk;
}

// The value in the row's unit, with the unit; an enumeration's by its mark's name.
tresult EditController::getParamStringByValue(uint32_t id, double valueNormalized,
                                              String128 string) {
    const DesignedFloatingPoint modes;
    const Parameter* row = rowFor(static_cast<int32_t>(id));
    const bool isBypass = id == static_cast<uint32_t>(kBypassIndex);
    const NamedList* list = kind.listFor(id);
    if ((row == nullptr && !isBypass && list == nullptr) || string == nullptr ||
        std::isnan(valueNormalized)) {
        return kInvalidArgument;
    }
    if (isBypass) {
        copyString(string, bypassOn(valueNormalized) ? "On" : "Off");
        return kResultOk;
    }
    if (list != nullptr) {
        copyString(string, list->label(stepOf(valueNormalized, list->count)));
        return kResultOk;
    }
    const int32_t index = static_cast<int32_t>(id);
    const double value = plainOf(index, valueNormalized);
    char text[kTextSize] = "";
    if (row->units.unit == nullptr) {
        for (const ScalePoint& mark : row->points) {
            if (mark.unitValue == value) trimmedLabel(mark.label, text, sizeof text);
        }
    } else {
        std::snprintf(text, sizeof text, "%.2f %s", value, unitText(index));
    }
    copyString(string, text);
    return kResultOk;
}

// A number in the row's unit (the unit after it may be left out), or a mark's name.
tresult EditController::getParamValueByString(uint32_t id, TChar* string, double& valueNormalized) {
    const DesignedFloatingPoint modes;
    const Parameter* row = rowFor(static_cast<int32_t>(id));
    const bool isBypass = id == static_cast<uint32_t>(kBypassIndex);
    const NamedList* list = kind.listFor(id);
    char text[kTextSize];
    if ((row == nullptr && !isBypass && list == nullptr) || !utf8Of(string, text, sizeof text)) {
        return kInvalidArgument;
    }
    if (list != nullptr) {
        for (int32_t step = 0; step < list->count; ++step) {
            if (sameWord(list->label(step), text)) {
                valueNormalized = normalisedOfStep(step, list->count);
                return kResultOk;
            }
        }
        return kResultFalse;
    }
    if (isBypass) {
        const bool on = sameWord(text, "on") || sameWord(text, "1");
        if (!on && !sameWord(text, "off") && !sameWord(text, "0")) return kResultFalse;
        valueNormalized = on ? 1.0 : 0.0;
        return kResultOk;
    }
    const int32_t index = static_cast<int32_t>(id);
    for (const ScalePoint& mark : row->points) {
        char label[kTextSize];
        trimmedLabel(mark.label, label, sizeof label);
        if (sameWord(label, text)) {
            valueNormalized = normalisedFromUnits(index, mark.unitValue);
            return kResultOk;
        }
    }
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || !std::isfinite(value)) return kResultFalse;
    valueNormalized = normalisedFromUnits(index, unitValueOf(value));
    return kResultOk;
}

double EditController::normalizedParamToPlain(uint32_t id, double valueNormalized) {
    const DesignedFloatingPoint modes;
    if (id == static_cast<uint32_t>(kBypassIndex)) return bypassOn(valueNormalized) ? 1.0 : 0.0;
    if (const NamedList* list = kind.listFor(id)) return stepOf(valueNormalized, list->count);
    if (rowFor(static_cast<int32_t>(id)) == nullptr) return 0.0;
    const double plain = plainOf(static_cast<int32_t>(id), valueNormalized);
    return std::isnan(plain) ? 0.0 : plain;
}

double EditController::plainParamToNormalized(uint32_t id, double plainValue) {
    const DesignedFloatingPoint modes;
    if (std::isnan(plainValue)) return 0.0;
    if (id == static_cast<uint32_t>(kBypassIndex)) return bypassOn(plainValue) ? 1.0 : 0.0;
    if (const NamedList* list = kind.listFor(id))
        return normalisedOfPlainStep(plainValue, list->count);
    const float normalised = normalisedFromUnits(static_cast<int32_t>(id), unitValueOf(plainValue));
    return std::isnan(normalised) ? 0.0 : normalised;
}

double EditController::getParamNormalized(uint32_t id) {
    return id < static_cast<uint32_t>(kParameterCount) ? shown[id] : 0.0;
}

tresult EditController::setParamNormalized(uint32_t id, double value) {
    const DesignedFloatingPoint modes;
    if (id >= static_cast<uint32_t>(kParameterCount) || std::isnan(value)) return kInvalidArgument;
    shown[id] = value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
    if (id == static_cast<uint32_t>(kBypassIndex)) shown[id] = bypassOn(value) ? 1.0 : 0.0;
    if (id == static_cast<uint32_t>(kProgramIndex)) {
        // A program sets the seven (the processor does the same with the host's change), and the
        // host is told to read them again.
        const int32_t program = kind.programFor(value);
        for (int32_t i = 0; i < kNumParams; ++i) shown[i] = kind.programValue(program, i);
        if (handler != nullptr) handler->restartComponent(IComponentHandler::kParamValuesChanged);
    }
    return kResultOk;
}

// Edits come only from a panel, and there is none: the handler is told only that a program set
// the values. Held with a reference until the next handler or terminate.
tresult EditController::setComponentHandler(IComponentHandler* given) {
    if (given == handler) return kResultOk;
    if (given != nullptr) given->addRef();
    dropHandler();
    handler = given;
    return kResultOk;
}
IPlugView* EditController::createView(FIDString) { return nullptr; }

}  // namespace vst3
}  // namespace tavrenix
