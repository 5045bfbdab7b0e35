// The accumulating path's groups in the form this process runs, fixed at load.
#include "dsp/accumulating_groups.h"
#include "dsp/baseline_lanes.h"
#include "dsp/dispatch.h"

namespace tavrenix {
namespace accumulating {
namespace {

// Adding to the outputs, and writing over them.
const dispatch::Chosen<GroupRunner> kGroups =
    dispatch::pick<GroupRunner>(runGroups<lanes::Baseline>, TAVRENIX_IF_AVX2(runGroupsAvx2),
                                TAVRENIX_IF_AVX512(runGroupsAvx512));
// Every form here must be the writing one: adding and writing runners share one signature, so the
// compiler would accept a swapped entry, and the block would then be summed onto whatever the
// outputs held.
const dispatch::Chosen<GroupRunner> kWritingGroups = dispatch::pick<GroupRunner>(
    runGroups<lanes::Baseline, Outputs::Written>, TAVRENIX_IF_AVX2(runWritingGroupsAvx2),
    TAVRENIX_IF_AVX512(runWritingGroupsAvx512));
const dispatch::Chosen<RampedGroupRunner> kRampedGroups = dispatch::pick<RampedGroupRunner>(
    runRampedGroups<lanes::Baseline>, TAVRENIX_IF_AVX2(runRampedGroupsAvx2),
    TAVRENIX_IF_AVX512(runRampedGroupsAvx512));
// Written stores +0 plus the share, so a share of -0 leaves +0, as adding to cleared outputs
// would.
const dispatch::Chosen<RampedGroupRunner> kWritingRampedGroups = dispatch::pick<RampedGroupRunner>(
    runRampedGroups<lanes::Baseline, Outputs::Written>,
    TAVRENIX_IF_AVX2(runWritingRampedGroupsAvx2), TAVRENIX_IF_AVX512(runWritingRampedGroupsAvx512));

}  // namespace

const dispatch::Chosen<GroupRunner>& chosenGroups(Outputs outputs) {
    // Anything but AddedTo gets the writing form, a further enumerator included.
    return outputs == Outputs::AddedTo ? kGroups : kWritingGroups;
}

// A block can mix ramped and plain stretches, so both choosers need the same `outputs` throughout
// it.
const dispatch::Chosen<RampedGroupRunner>& chosenRampedGroups(Outputs outputs) {
    return outputs == Outputs::AddedTo ? kRampedGroups : kWritingRampedGroups;
}

}  // namespace accumulating
}  // namespace tavrenix
