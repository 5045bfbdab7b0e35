// The bank of programs: selecting one replays its values, renaming touches the current one.
#include <cstring>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

namespace tavrenix {
namespace {

constexpr std::size_t kMaxNameLength = SweepDelayProgram::kNameSize - 1;

}  // namespace

void SweepDelayCore::setProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms) {
        return;
    }
    // Set before the replay: setParameter stores each value into currentProgram(), which must
    // already be the one selected.
    curProgram.set(program);
    const SweepDelayProgram& p = programs[program];
    // Order matters, as setParameter's cases read each other's fields: Delay uses rangeSpan, Range
    // delayBase, Sweep OFF restDelay.
    for (const ParameterIndex index : kProgramApplyOrder) {
        setParameter(index, (p.*kParameters[index].programField).get());
    }
}

void SweepDelayCore::setProgramName(const char* text) {
    char* name = currentProgram().name;
    // Longer text is cut here, leaving room for the terminator.
    const std::size_t length = strnlen(text, kMaxNameLength);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

// The caller's buffer must hold up to kNameSize bytes, terminator included.
void SweepDelayCore::getProgramName(char* text) const {
    const char* name = currentProgram().name;
    const std::size_t length = strnlen(name, kMaxNameLength);
    std::memcpy(text, name, length);
    text[length] = '\0';
}

}  // namespace tavrenix
