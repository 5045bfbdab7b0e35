// The controller's one unit and its program list: the factory presets by their labels, in the
// order of the program-change parameter's steps (vst3/programs.h).
#include "vst3/effect.h"
#include "vst3/strings.h"

namespace tavrenix {
namespace vst3 {

namespace {

// The root unit's program list; any id but kNoProgramListId would do, and it must never change.
constexpr ProgramListID kPresetList = 1;

bool isPreset(const EffectClass& kind, ProgramListID listId, int32_t programIndex) {
    return listId == kPresetList && programIndex >= 0 && programIndex < kind.programCount;
}

}  // namespace

tresult ProgramUnits::queryInterface(const TUID iid, void** obj) {
    return owner.queryInterface(iid, obj);
}
uint32_t ProgramUnits::addRef() { return owner.addRef(); }
uint32_t ProgramUnits::release() { return owner.release(); }

int32_t ProgramUnits::getUnitCount() { return 1; }

tresult ProgramUnits::getUnitInfo(int32_t unitIndex, UnitInfo& info) {
    if (unitIndex != 0) return kInvalidArgument;
    info.id = kRootUnitId;
    info.parentUnitId = kNoParentUnitId;
    copyString(info.name, "Root");
    info.programListId = kPresetList;
    return kResultOk;
}

int32_t ProgramUnits::getProgramListCount() { return 1; }

tresult ProgramUnits::getProgramListInfo(int32_t listIndex, ProgramListInfo& info) {
    if (listIndex != 0) return kInvalidArgument;
    info.id = kPresetList;
    copyString(info.name, "Factory Presets");
    info.programCount = kind.programCount;
    return kResultOk;
}

tresult ProgramUnits::getProgramName(ProgramListID listId, int32_t programIndex, String128 name) {
    if (!isPreset(kind, listId, programIndex) || name == nullptr) return kInvalidArgument;
    copyString(name, kind.programLabel(programIndex));
    return kResultOk;
}

tresult ProgramUnits::getProgramInfo(ProgramListID, int32_t, const char*, String128) {
    return kNotImplemented;
}
tresult ProgramUnits::hasProgramPitchNames(ProgramListID, int32_t) { return kResultFalse; }
tresult ProgramUnits::getProgramPitchName(ProgramListID, int32_t, int16_t, String128) {
    return kNotImplemented;
}

UnitID ProgramUnits::getSelectedUnit() { return kRootUnitId; }
tresult ProgramUnits::selectUnit(UnitID unitId) {
    return unitId == kRootUnitId ? kResultOk : kInvalidArgument;
}

// Every bus and channel is the root's.
tresult ProgramUnits::getUnitByBus(int32_t type, int32_t dir, int32_t busIndex, int32_t,
                                   UnitID& unitId) {
    if (type != kAudio || busIndex != 0 || (dir != kInput && dir != kOutput)) {
        return kInvalidArgument;
    }
    unitId = kRootUnitId;
    return kResultOk;
}

// A program's data is the seven values the preset sets; the host cannot hand over others.
tresult ProgramUnits::setUnitProgramData(int32_t, int32_t, IBStream*) { return kNotImplemented; }

}  // namespace vst3
}  // namespace tavrenix
