// The delay positions of a stretch's Sin updates in the form of the lanes this process runs,
// fixed at load: the baseline's two at a time, or a wider form's.
#include "dsp/sweep_lanes.h"
#include "dsp/sweep_positions.h"

namespace tavrenix {
namespace sweep {
namespace {

const dispatch::Chosen<SinPositionsRunner> kSinPositions =
    dispatch::pick<SinPositionsRunner>(sinPositionsEither<2>, TAVRENIX_IF_AVX2(sinPositionsAvx2),
                                       TAVRENIX_IF_AVX512(sinPositionsAvx512));

}  // namespace

const dispatch::Chosen<SinPositionsRunner>& chosenSinPositions() { return kSinPositions; }

}  // namespace sweep
}  // namespace tavrenix
