// The stereo effect as no plug-in format sees it: two inputs, two outputs, each side its own delay
// line, feedback and sweep, both driven by the same controls, and Spread in place of PAN: where
// the right side's sweep stands in its course against the left's (params/spread.h). Each side is
// a SweepDelayCore playing its panned mix at PAN's centre, whose gains are 1 on both sides: the
// left side is the mono effect on the left input, to the bit, whatever Spread says, and at Spread
// 0° so is the right side on the right input. The right side's sweep is set from the left's at
// each of the left's turns (so a change of Spread takes effect at the next one, and no rounding
// gathers from one course to the next) and after every change that moves the taps (Delay, which
// restarts both, Range, SWEEP), through the right side's tap cross-fade where a host ramps.
#pragma once

#include <cstdint>

#include "core/sweep_delay_core.h"
#include "dsp/delay_line.h"
#include "dsp/relaxed.h"

namespace tavrenix {

namespace sweep {
struct Course;
}  // namespace sweep

class StereoSweepDelay {
public:
    // The rates both sides keep their timing at: the mono instance's.
    static bool playsAt(double sampleRate) { return SweepDelayCore::playsAt(sampleRate); }

    // Both sides at the rate, as SweepDelayCore makes one (a rate it does not play at runs as
    // designed: an adapter refuses it first), at program 0 and the default Spread, with the
    // scratch the audio call works in.
    explicit StereoSweepDelay(double sampleRate = kDesignRate);
    ~StereoSweepDelay();
    StereoSweepDelay(const StereoSweepDelay&) = delete;
    StereoSweepDelay& operator=(const StereoSweepDelay&) = delete;

    // False when either side or the scratch could not be obtained: such an instance must never
    // reach a host.
    bool isComplete() const;

    // A parameter by the table's index (params/parameters.h), normalised, at once, on both sides,
    // from any thread as the mono instance takes it. PAN has no meaning here: it stays at centre.
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    // The same change without a click, as SweepDelayCore::rampParameter makes it: on the audio
    // thread, between its calls.
    void rampParameter(int32_t index, float value);

    // Spread by its mark (params/spread.h); a mark outside the table changes nothing. At once:
    // from any thread, taken up when the next audio call begins, the right side's sweep moved
    // there in one step.
    void setSpread(int32_t mark);
    // Without a click: on the audio thread between its calls; the right side's sweep reaches the
    // mark at the left's next turn, through its tap cross-fade.
    void rampSpread(int32_t mark);
    int32_t getSpread() const { return spread.get(); }

    // Both sides' courses afresh from their low ends, as SweepDelayCore::restartSweep starts the
    // mono one (a host's transport that starts rolling), the right side following Spread ahead
    // through its cross-fade. On the audio thread, between its calls.
    void restartSweep();

    // Clears both lines and ends every ramp, as SweepDelayCore::suspend; what waited for a
    // cross-fade, the right side's sweep among it, is applied at once.
    void suspend();

    // Plays `frames` samples: each side's mix of its own input and its own delayed signal, written
    // over its own output. The buffers may lie in any way a host hands them: inputs and outputs
    // one and the same (in place), crossed, or overlapping; outputs that share memory get the sum
    // of both sides there. No frames, or fewer than none, do nothing.
    void writeStereoMix(const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                        int32_t frames);

    // The two sides, for the project's tests and tools: read only.
    const SweepDelayCore& left() const { return leftSide; }
    const SweepDelayCore& right() const { return rightSide; }

private:
    // Samples the next piece of a block may run before the stereo instance must act between
    // them: a turn of the left side, or the end of a cross-fade the right side's move waits for.
    int32_t samplesBeforeEvent() const;
    void playPiece(bool plain, const float* inLeft, const float* inRight, float* outLeft,
                   float* outRight, int32_t frames);
    // After a piece: a turn of the left side asks for the right side to follow.
    void afterPiece();
    // Where the right side's sweep belongs: the left's point of its course, Spread ahead.
    sweep::Course rightCourse() const;
    // The right side's sweep moved there through its cross-fade, once nothing stands in the way.
    void tryToFollow();
    // What setSpread and setParameter's Delay asked for from another thread.
    void takeUpJumps();
    // The way the left side's sweep heads now; unchanged while it has no course.
    bool leftRising(bool before) const;

    SweepDelayCore leftSide;
    SweepDelayCore rightSide;
    float* scratch;  // owned: both inputs' copies and the outputs a side does not play
    Relaxed<int32_t> spread;
    // Counted up by every change that moves the right side at once (setSpread, a tap's change set
    // at once):
    // the audio thread follows when it finds the count changed.
    Relaxed<uint32_t> jumpsAsked;
    // The audio thread's own.
    uint32_t jumpsTaken = 0;
    bool rising = true;         // the way the left side headed at the end of the last piece
    bool followWanted = false;  // the right side is to follow as soon as it can
};

}  // namespace tavrenix
