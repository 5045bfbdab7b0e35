#include "core/stereo_sweep_delay.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/host_buffers.h"
#include "dsp/sweep_course.h"
#include "params/parameters.h"
#include "params/spread.h"

namespace tavrenix {
namespace {

// Blocks run in pieces of at most this many samples: the scratch holds a copy of each input and
// the output each side plays but does not keep, for one piece.
constexpr int32_t kScratchFrames = 1024;
constexpr int32_t kScratchBuffers = 3;

bool sameOrApart(const float* a, const float* b, int32_t frames) {
    return a == b || !host_buffers::overlap(a, b, frames);
}

// Whether each side may play straight from the host's buffers: the left side first, through a
// piece, then the right. The left's writes must leave alone what the right reads and both
// outputs must be apart; each input may be its own side's output, and the left's input the
// right's output, since a side reads each sample before it writes it and the right writes a
// piece only after the left has read it.
bool layoutIsPlain(const float* inLeft, const float* inRight, const float* outLeft,
                   const float* outRight, int32_t frames) {
    return !host_buffers::overlap(outLeft, outRight, frames) &&
           !host_buffers::overlap(inRight, outLeft, frames) &&
           sameOrApart(inLeft, outLeft, frames) && sameOrApart(inRight, outRight, frames) &&
           sameOrApart(inLeft, outRight, frames);
}

// Whether a change moves the taps (Delay restarts both sweeps, Range moves the bounds, SWEEP the
// shape): the right side then follows at once, where it would have waited for the left's turn.
bool movesTheTaps(int32_t index) {
    const Parameter* row = rowFor(index);
    return row != nullptr && row->moves == Moves::Tap;
}

}  // namespace

StereoSweepDelay::StereoSweepDelay(double sampleRate)
    : leftSide(sampleRate),
      rightSide(sampleRate),
      scratch(new (std::nothrow) float[kScratchFrames * kScratchBuffers]) {
    spread.set(kDefaultSpread);
    if (!isComplete()) return;
    // Both sides start at the low end of their courses: the right one moves to its mark.
    rightSide.placeSweep(rightCourse());
    rising = leftRising(true);
}

StereoSweepDelay::~StereoSweepDelay() { delete[] scratch; }

bool StereoSweepDelay::isComplete() const {
    return scratch != nullptr && leftSide.isComplete() && rightSide.isComplete();
}

void StereoSweepDelay::setParameter(int32_t index, float value) {
    if (index == kPan) return;
    leftSide.setParameter(index, value);
    rightSide.setParameter(index, value);
    if (movesTheTaps(index)) jumpsAsked.set(jumpsAsked.get() + 1);
}

float StereoSweepDelay::getParameter(int32_t index) const { return leftSide.getParameter(index); }

void StereoSweepDelay::rampParameter(int32_t index, float value) {
    if (index == kPan) return;
    leftSide.rampParameter(index, value);
    rightSide.rampParameter(index, value);
    // The right side follows through the cross-fade the change has just started, or, where its
    // change waits for a cross-fade of its own, once that has ended and the change has begun.
    // SweepTime only changes the steps both take from their next turns: the right side follows
    // at the left's.
    if (movesTheTaps(index)) {
        followWanted = true;
        tryToFollow();
    }
}

void StereoSweepDelay::setSpread(int32_t mark) {
    if (!isSpreadMark(mark)) return;
    spread.set(mark);
    jumpsAsked.set(jumpsAsked.get() + 1);
}

void StereoSweepDelay::rampSpread(int32_t mark) {
    if (isSpreadMark(mark)) spread.set(mark);
}

void StereoSweepDelay::restartSweep() {
    leftSide.restartSweep();
    rightSide.restartSweep();
    followWanted = true;
    tryToFollow();
}

void StereoSweepDelay::suspend() {
    leftSide.suspend();
    rightSide.suspend();
    // Nothing plays from an empty line: the right side may move in one step.
    if (followWanted) rightSide.placeSweep(rightCourse());
    followWanted = false;
    rising = leftRising(rising);
}

void StereoSweepDelay::writeStereoMix(const float* inLeft, const float* inRight, float* outLeft,
                                      float* outRight, int32_t frames) {
    if (frames <= 0) return;
    takeUpJumps();
    const bool plain = layoutIsPlain(inLeft, inRight, outLeft, outRight, frames);
    for (int32_t done = 0; done < frames;) {
        const int32_t n = std::min({frames - done, kScratchFrames, samplesBeforeEvent()});
        playPiece(plain, inLeft + done, inRight + done, outLeft + done, outRight + done, n);
        afterPiece();
        done += n;
    }
}

int32_t StereoSweepDelay::samplesBeforeEvent() const {
    // Up to the left side's turn; at it, through the sample of the update that may make it.
    int32_t n = std::max(leftSide.samplesBeforeTurn(), 1);
    if (followWanted) {
        for (const SweepDelayCore* side : {&leftSide, &rightSide}) {
            if (side->crossFadeLeft() > 0) n = std::min(n, side->crossFadeLeft());
        }
    }
    return n;
}

void StereoSweepDelay::playPiece(bool plain, const float* inLeft, const float* inRight,
                                 float* outLeft, float* outRight, int32_t frames) {
    float* const spare = scratch + 2 * kScratchFrames;
    if (plain) {
        leftSide.writePannedMix(inLeft, outLeft, spare, frames);
        rightSide.writePannedMix(inRight, spare, outRight, frames);
        return;
    }
    // Anything else: both inputs copied first, the outputs cleared and each side's mix added, as
    // the mono instance plays over such buffers (host_buffers.h), piece by piece.
    float* const copyLeft = scratch;
    float* const copyRight = scratch + kScratchFrames;
    const auto bytes = static_cast<std::size_t>(frames) * sizeof(float);
    std::memcpy(copyLeft, inLeft, bytes);
    std::memcpy(copyRight, inRight, bytes);
    std::fill_n(outLeft, frames, 0.0f);
    std::fill_n(outRight, frames, 0.0f);
    std::fill_n(spare, frames, 0.0f);
    leftSide.addPannedMix(copyLeft, outLeft, spare, frames);
    std::fill_n(spare, frames, 0.0f);
    rightSide.addPannedMix(copyRight, spare, outRight, frames);
}

bool StereoSweepDelay::leftRising(bool before) const {
    const sweep::Course c = leftSide.sweepCourse();
    return c.length > 0.0 ? c.rising() : before;
}

void StereoSweepDelay::afterPiece() {
    const bool now = leftRising(rising);
    if (now != rising) followWanted = true;
    rising = now;
    if (followWanted) tryToFollow();
}

sweep::Course StereoSweepDelay::rightCourse() const {
    const sweep::Course c = leftSide.sweepCourse();
    return sweep::aheadOf(c, spreadAhead(spread.get(), c));
}

void StereoSweepDelay::tryToFollow() {
    // Changes that waited for a cross-fade ending here begin now, as the next piece would begin
    // them: the right side follows the left's course as they leave it.
    leftSide.takeUpWaitingChanges();
    rightSide.takeUpWaitingChanges();
    if (leftSide.changesWait()) return;
    followWanted = !rightSide.rampSweep(rightCourse());
}

void StereoSweepDelay::takeUpJumps() {
    const uint32_t asked = jumpsAsked.get();
    if (asked == jumpsTaken) return;
    jumpsTaken = asked;
    rightSide.placeSweep(rightCourse());
    rising = leftRising(rising);
    // Changes still waiting may move either side again: the right one follows once they begin.
    if (leftSide.changesWait() || rightSide.changesWait()) followWanted = true;
}

}  // namespace tavrenix
