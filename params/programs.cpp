// The bank of programs: selecting one replays its values, renaming touches the current one.
#include <cstring>

#include "shell/sweep_delay.h"

namespace {

constexpr char kDefaultProgramName[] = "Tavrenix";
constexpr std::size_t kMaxNameLength = SweepDelayProgram::kNameSize - 1;

}  // namespace

SweepDelayProgram::SweepDelayProgram() : name{} {
    std::memcpy(name, kDefaultProgramName, sizeof kDefaultProgramName);
}

void SweepDelay::setProgram(int32_t program) {
    if (program < 0 || program >= numPrograms) {
        return;
    }
    AudioEffect::setProgram(program);
    SweepDelayProgram& p = programs[program];
    // The order matters: Delay first restarts the sweep from its low end, Range after Delay and
    // SweepTime computes the bounds and rates from this program's own values, and SWEEP last
    // leaves the positions at rest when the program's sweep is OFF.
    setParameter(kDelay, p.fDelay.get());
    setParameter(kFeedback, p.fFeedback.get());
    setParameter(kEffect, p.fEffect.get());
    setParameter(kPan, p.fPan.get());
    setParameter(kSweepTime, p.fSweepTime.get());
    setParameter(kRange, p.fRange.get());
    setParameter(kSweep, p.fSweep.get());
}

void SweepDelay::setProgramName(char* text) {
    char* name = currentProgram().name;
    const std::size_t length = strnlen(text, kMaxNameLength);
    std::memcpy(name, text, length);
    name[length] = '\0';
}

void SweepDelay::getProgramName(char* text) {
    const char* name = currentProgram().name;
    const std::size_t length = strnlen(name, kMaxNameLength);
    std::memcpy(text, name, length);
    text[length] = '\0';
}
