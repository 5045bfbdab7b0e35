// The tests' one way to put an instance's state where no parameter value or host call could
// (bounds and rates held by hand, the sweep's countdown run out, a table position past the end):
// everything else they see through SweepDelayCore::view(), read only.
#pragma once

#include "core/sweep_delay_core.h"

struct SweepDelayTestAccess {
    static SweepDelayState& state(SweepDelayCore& core) { return core; }
};
