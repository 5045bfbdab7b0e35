// IUnitInfo: how a controller files its parameters into units and names the programs of a unit's
// program list, so that a host can list programs by name beside the program-change parameter.
// The edition has one unit, the root, with one program list: the factory presets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vst3/abi/base.h"

namespace tavrenix {
namespace vst3 {

using UnitID = int32_t;
using ProgramListID = int32_t;
constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;

struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;  // the unit's programs, or kNoProgramListId
};
static_assert(sizeof(UnitInfo) == 268, "UnitInfo: two words, 128 UTF-16 units, a word");

struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32_t programCount;
};
static_assert(offsetof(ProgramListInfo, programCount) == 260, "the count after the name");
static_assert(sizeof(ProgramListInfo) == 264, "ProgramListInfo: 264 bytes");

class IUnitInfo : public FUnknown {
public:
    virtual int32_t TAVRENIX_VST3_API getUnitCount() = 0;
    virtual tresult TAVRENIX_VST3_API getUnitInfo(int32_t unitIndex, UnitInfo& info) = 0;
    virtual int32_t TAVRENIX_VST3_API getProgramListCount() = 0;
    virtual tresult TAVRENIX_VST3_API getProgramListInfo(int32_t listIndex,
                                                         ProgramListInfo& info) = 0;
    virtual tresult TAVRENIX_VST3_API getProgramName(ProgramListID listId, int32_t programIndex,
                                                     String128 name) = 0;
    // A named attribute of a program (its instrument, its style): none here.
    virtual tresult TAVRENIX_VST3_API getProgramInfo(ProgramListID listId, int32_t programIndex,
                                                     const char* attributeId,
                                                     String128 attributeValue) = 0;
    // Names of a drum kit's notes: an effect has none.
    virtual tresult TAVRENIX_VST3_API hasProgramPitchNames(ProgramListID listId,
                                                           int32_t programIndex) = 0;
    virtual tresult TAVRENIX_VST3_API getProgramPitchName(ProgramListID listId,
                                                          int32_t programIndex, int16_t midiPitch,
                                                          String128 name) = 0;
    virtual UnitID TAVRENIX_VST3_API getSelectedUnit() = 0;
    virtual tresult TAVRENIX_VST3_API selectUnit(UnitID unitId) = 0;
    virtual tresult TAVRENIX_VST3_API getUnitByBus(int32_t type, int32_t dir, int32_t busIndex,
                                                   int32_t channel, UnitID& unitId) = 0;
    // A program's data from the host (a preset file it holds): not taken.
    virtual tresult TAVRENIX_VST3_API setUnitProgramData(int32_t listOrUnitId, int32_t programIndex,
                                                         IBStream* data) = 0;

protected:
    ~IUnitInfo() = default;
};

}  // namespace vst3
}  // namespace tavrenix
