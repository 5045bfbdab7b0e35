// The replacing path's groups in the form this process runs, fixed at load.
#include "dsp/baseline_lanes.h"
#include "dsp/dispatch.h"
#include "dsp/replacing_groups.h"

namespace tavrenix {
namespace replacing {
namespace {

const dispatch::Chosen<GroupRunner> kGroups =
    dispatch::pick<GroupRunner>(runGroups<lanes::Baseline>, TAVRENIX_IF_AVX2(runGroupsAvx2),
                                TAVRENIX_IF_AVX512(runGroupsAvx512));

}  // namespace

const dispatch::Chosen<GroupRunner>& chosenGroups() { return kGroups; }

}  // namespace replacing
}  // namespace tavrenix
