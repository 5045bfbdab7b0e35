// What the replacing path's one-sample form and every form of its groups share: the ring, the
// shortest distance a group reads at, and how the path calls a form's groups. Nothing here
// depends on a form, so the AVX2 form includes it outside its target region, with the baseline.
#pragma once

#include <cassert>
#include <cstdint>

#include "dsp/delay_line.h"
#include "dsp/dispatch.h"
#include "dsp/lanes.h"
#include "dsp/mix_controls.h"

namespace tavrenix {

namespace replacing {

constexpr int32_t kRing = kReplacingRing;

// Groups run only where the read lies at least two groups back. Nearer, a group reads slots that
// the group just before it has only now written with one wide store, and a load that takes part
// of a store cannot be served from it: each group would wait for the one before to reach the
// cache, which is slower than one sample at a time, each reading a single earlier store.
constexpr int32_t shortestGroupDistance(int32_t width) { return 2 * width; }
constexpr int32_t kShortestGroupDistance = shortestGroupDistance(lanes::kWidth);

// The delay in whole samples, truncated toward zero: a position of 0.06 (the float 0.0599999987)
// is 19.98 samples and reads 19 back. The product is formed in double precision, as in the
// accumulating path.
inline int32_t delaySamples(float position, double perPosition = kSamplesPerPosition) {
    return static_cast<int32_t>(samplesBehind(position, perPosition));
}

// How far back the read slot lies, as a distance in [0, ring): a negative delay (only inverted
// sweep bounds give one) reads the same slot as that delay plus one ring, so that the read needs
// only the wrap below 0. The sweep's reach keeps every delay within one ring either way.
inline int32_t readDistance(float position, double perPosition) {
    const int32_t delay = delaySamples(position, perPosition);
    assert(delay > -kRing && delay < kRing);
    return delay < 0 ? delay + kRing : delay;
}

// What the groups start from: Feedback and Effect as the path last read them.
struct Settings {
    float feedback;
    float effect;
};

// Groups from sample k of a stretch on, for as long as each group can run at once (see
// dsp/replacing_groups.h): moves the write slot w on and returns the first sample not done.
using GroupRunner = int32_t (*)(const MixControls& fields, float* line, int32_t& w,
                                const int32_t* distances, const float* in, float* left,
                                float* right, int32_t k, int32_t frames, const Settings& settings);

// The AVX2 form's (dsp/avx2_groups.cpp), in builds that hold it.
int32_t runGroupsAvx2(const MixControls& fields, float* line, int32_t& w, const int32_t* distances,
                      const float* in, float* left, float* right, int32_t k, int32_t frames,
                      const Settings& settings);

// The AVX-512 form's (dsp/avx512_groups.cpp), in builds that hold it.
int32_t runGroupsAvx512(const MixControls& fields, float* line, int32_t& w,
                        const int32_t* distances, const float* in, float* left, float* right,
                        int32_t k, int32_t frames, const Settings& settings);

// The groups in the form this process runs (dsp/replacing.cpp).
const dispatch::Chosen<GroupRunner>& chosenGroups();

}  // namespace replacing

}  // namespace tavrenix
