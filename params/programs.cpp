// The bank of programs: selecting one replays its values, renaming touches the current one.
#include <cstring>

#include "core/sweep_delay_core.h"
#include "params/parameters.h"

namespace {

constexpr char kDefaultProgramName[] = "Tavrenix";
constexpr std::size_t kMaxNameLength = SweepDelayProgram::kNameSize - 1;

// The order in which selecting a program applies its values. It matters: Delay first restarts
// the sweep from its low end, Range after Delay and SweepTime computes the bounds and rates from
// this program's own values, and SWEEP last leaves the positions at rest when the program's sweep
// is OFF.
constexpr ParameterIndex kApplyOrder[kNumParams] = {kDelay,     kFeedback, kEffect, kPan,
                                                    kSweepTime, kRange,    kSweep};

}  // namespace

SweepDelayProgram::SweepDelayProgram() : name{} {
    for (const Parameter& p : kParameters) (this->*p.programField).set(p.programValue);
    std::memcpy(name, kDefaultProgramName, sizeof kDefaultProgramName);
}

void SweepDelayCore::setProgram(int32_t program) {
    if (program < 0 || program >= kNumPrograms) {
        return;
    }
    curProgram.set(program);
    const SweepDelayProgram& p = programs[program];
    for (const ParameterIndex index : kApplyOrder) {
        setParameter(index, (p.*kParameters[index].programField).get());
    }
}

void SweepDelayCore::setProgramName(const char* text) {
    char* name = currentProgram().name;
    const std::size_t length = strnlen(text, kMaxNameLength);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

void SweepDelayCore::getProgramName(char* text) const {
    const char* name = currentProgram().name;
    const std::size_t length = strnlen(name, kMaxNameLength);
    std::memcpy(text, name, length);
    text[length] = '\0';
}
