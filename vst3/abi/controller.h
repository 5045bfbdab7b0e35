// The editing side: IEditController, which describes the parameters and converts their values
// for the host's panel, and the host's own IHostApplication, the context handed to initialize.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

struct ParameterInfo {
    enum ParameterFlags : int32_t {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,  // the host offers the steps by their texts
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    uint32_t id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32_t stepCount;  // 0 for a continuous parameter, else the number of steps less one
    double defaultNormalizedValue;
    int32_t unitId;  // the group the parameter is filed in; 0 is the root
    int32_t flags;
};
// The default sits on an 8-byte boundary after the texts: a host built with the same alignment
// reads it there.
static_assert(offsetof(ParameterInfo, defaultNormalizedValue) == 776, "the default at 776");
static_assert(sizeof(ParameterInfo) == 792, "ParameterInfo: 792 bytes");

// The host's side of the controller: edits from a panel (the edition has none), and the word that
// values changed without one, as choosing a program changes the seven it sets.
class IComponentHandler : public FUnknown {
public:
    enum RestartFlags : int32_t {
        kReloadComponent = 1 << 0,
        kIoChanged = 1 << 1,
        kParamValuesChanged = 1 << 2,  // read every parameter's value again
        kLatencyChanged = 1 << 3,
    };
    virtual tresult TAVRENIX_VST3_API beginEdit(uint32_t id) = 0;
    virtual tresult TAVRENIX_VST3_API performEdit(uint32_t id, double valueNormalized) = 0;
    virtual tresult TAVRENIX_VST3_API endEdit(uint32_t id) = 0;
    virtual tresult TAVRENIX_VST3_API restartComponent(int32_t flags) = 0;

protected:
    ~IComponentHandler() = default;
};
// A panel; the edition offers none.
class IPlugView;

class IEditController : public IPluginBase {
public:
    // The processor's state, as its getState wrote it, for the controller to follow.
    virtual tresult TAVRENIX_VST3_API setComponentState(IBStream* state) = 0;
    // The controller's own state (a panel's), apart from the processor's.
    virtual tresult TAVRENIX_VST3_API setState(IBStream* state) = 0;
    virtual tresult TAVRENIX_VST3_API getState(IBStream* state) = 0;
    virtual int32_t TAVRENIX_VST3_API getParameterCount() = 0;
    virtual tresult TAVRENIX_VST3_API getParameterInfo(int32_t paramIndex, ParameterInfo& info) = 0;
    virtual tresult TAVRENIX_VST3_API getParamStringByValue(uint32_t id, double valueNormalized,
                                                            String128 string) = 0;
    virtual tresult TAVRENIX_VST3_API getParamValueByString(uint32_t id, TChar* string,
                                                            double& valueNormalized) = 0;
    virtual double TAVRENIX_VST3_API normalizedParamToPlain(uint32_t id,
                                                            double valueNormalized) = 0;
    virtual double TAVRENIX_VST3_API plainParamToNormalized(uint32_t id, double plainValue) = 0;
    virtual double TAVRENIX_VST3_API getParamNormalized(uint32_t id) = 0;
    virtual tresult TAVRENIX_VST3_API setParamNormalized(uint32_t id, double value) = 0;
    virtual tresult TAVRENIX_VST3_API setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* TAVRENIX_VST3_API createView(FIDString name) = 0;

protected:
    ~IEditController() = default;
};

// The host as the plug-in may ask it: its name, and objects (messages, attribute lists) it makes.
class IHostApplication : public FUnknown {
public:
    virtual tresult TAVRENIX_VST3_API getName(String128 name) = 0;
    virtual tresult TAVRENIX_VST3_API createInstance(TUID cid, TUID iid, void** obj) = 0;

protected:
    ~IHostApplication() = default;
};

}  // namespace vst3
}  // namespace tavrenix
