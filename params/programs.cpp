// A new program of the bank: every parameter's program value and the bank's default name.
#include <cstring>

#include "params/parameters.h"
#include "params/program.h"

namespace tavrenix {
namespace {

constexpr char kDefaultProgramName[] = "Tavrenix";

}  // namespace

SweepDelayProgram::SweepDelayProgram() : name{} {
    for (const Parameter& p : kParameters) (this->*p.programField).set(p.programValue);
    std::memcpy(name, kDefaultProgramName, sizeof kDefaultProgramName);
}

}  // namespace tavrenix
