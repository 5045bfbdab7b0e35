// The effect itself, as no plug-in format sees it: a swept delay line with feedback, one input
// and two outputs, seven parameters and a bank of sixteen programs. The VST effect class and the
// LV2 descriptor each hold one and translate their host's calls into these operations.
#pragma once

#include <cstdint>

#include "core/sweep_delay_state.h"
#include "dsp/delay_line.h"
#include "dsp/relaxed.h"
#include "dsp/sweep_motion.h"
#include "params/parameters.h"

namespace tavrenix {

namespace sweep {
struct Course;
}  // namespace sweep

class SweepDelayCore : private SweepDelayState {
public:
    // The lowest and highest sample rates an instance keeps its timing at (its delays in
    // milliseconds and its sweep in seconds as at 44.1 kHz), within the line it has.
    static constexpr double kLowestRate = 8000.0;
    static constexpr double kHighestRate = 384000.0;

    // Whether an instance keeps its timing at this rate.
    static bool playsAt(double sampleRate) {
        return sampleRate >= kLowestRate && sampleRate <= kHighestRate;
    }

    // Obtains the delay line and the bank, applies program 0, arms the sweep and clears the line.
    // At the design's rate (the VST edition's, which counts in samples whatever the host's rate)
    // every delay and the sweep run as designed, sample by sample; at another rate that playsAt,
    // they keep their lengths in seconds.
    explicit SweepDelayCore(double sampleRate = kDesignRate);
    ~SweepDelayCore();
    SweepDelayCore(const SweepDelayCore&) = delete;
    SweepDelayCore& operator=(const SweepDelayCore&) = delete;

    // False when the delay line or the bank could not be obtained: such an instance must never
    // reach a host.
    bool isComplete() const { return delayBuffer != nullptr && programs != nullptr; }

    // Sets a parameter by index from its normalised value (core/parameters.cpp), at once.
    void setParameter(int32_t index, float value);
    // The normalised value the host reads back.
    float getParameter(int32_t index) const;
    // A change that the accumulating path reaches without a click (core/ramps.cpp): Effect,
    // Feedback and PAN move their gains along a short ramp; Delay, Range and SWEEP cross-fade from
    // the tap the delay read to the one it reads now, a change that comes during a cross-fade
    // waiting for its end. For the LV2 edition, whose host changes controls between blocks: on the
    // audio thread, between its calls. The replacing path ignores the ramps.
    void rampParameter(int32_t index, float value);
    // Starts the sweep's course afresh from its low end, as a Delay change does and through the
    // same cross-fade (Delay sent again through rampParameter), with its updates on the schedule a
    // fresh instance starts with: for the LV2 edition's host transport that starts rolling, so
    // that a passage played from one place sweeps the same each time. On the audio thread.
    void restartSweep();

    // Selects a program of the bank and applies its values (core/programs.cpp); a program outside
    // 0 to 15 changes nothing.
    void setProgram(int32_t program);
    // The program selected last.
    int32_t getProgram() const { return curProgram.get(); }
    // Renames the current program, to at most 23 characters.
    void setProgramName(const char* name);
    // The current program's name.
    void getProgramName(char* name) const;

    // A parameter's unit label, at most kTextSize bytes (core/texts.cpp).
    void getParameterLabel(int32_t index, char* label) const;
    // Its value as the host's panel shows it.
    void getParameterDisplay(int32_t index, char* text) const;
    // Its name.
    void getParameterName(int32_t index, char* text) const;

    // The level handed out since the last call; nothing raises it.
    float getVu();
    // Clears the delay line and ends any ramp (what waited for one applied at once); keeps
    // everything else.
    void suspend();

    // The accumulating path (core/accumulating.cpp): adds the panned mix of an interpolated read
    // to what left and right hold. No frames, or fewer than none, do nothing.
    void addPannedMix(const float* in, float* left, float* right, int32_t sampleFrames);
    // The same panned mix written over left and right without reading them: the bits
    // addPannedMix gives on outputs that hold +0. The outputs must not overlap each other; the
    // input may be one of them, or apart from both.
    void writePannedMix(const float* in, float* left, float* right, int32_t sampleFrames);
    // The replacing path (core/replacing.cpp): writes one mix of a whole-sample read to both
    // outputs.
    void writeWholeSampleMix(const float* in, float* left, float* right, int32_t sampleFrames);

    // Where the sweep of the panned mix stands in its course (core/course.cpp): on the audio
    // thread, between its calls, as what follows. An instance that moves its sweep with another's
    // reads the other's and places its own.
    sweep::Course sweepCourse() const;
    // Moves the sweep at once to a point of its course (a point read from an instance at the same
    // bounds, or scaled to this one's), as setParameter moves a tap: a point of another mode, or
    // a sweep with no course, changes nothing.
    void placeSweep(const sweep::Course& at);
    // The same move reached through the taps' cross-fade, as rampParameter's Delay reaches its tap.
    // False, and nothing moved, while a cross-fade that has begun to play or changes that wait
    // for one stand in the way; a cross-fade that no sample has played yet takes the move in.
    bool rampSweep(const sweep::Course& at);
    // Samples within which the sweep surely reaches no end of its course: at least that many
    // (the turn may come later), so that a caller may run up to the turn in few calls.
    int32_t samplesBeforeTurn() const;
    // Samples still to play of the taps' cross-fade; 0 when none runs.
    int32_t crossFadeLeft() const { return ramps.fadeLeft; }
    // Whether changes wait for a cross-fade to end.
    bool changesWait() const { return ramps.waiting != 0; }
    // What waited for a cross-fade that ended with the last block, begun now with its own
    // cross-fade, as the next block would begin it first: the same bits, and a caller that splits
    // its blocks at the end of a cross-fade can act on what it changed before the next sample.
    void takeUpWaitingChanges();

    // What no host can see (the line's slots, the sweep's state, the derived settings), for the
    // project's tests and tools: read only.
    const SweepDelayState& view() const { return *this; }

private:
    // One block of either path, the differences between them given by Path (core/block.h).
    template <typename Path>
    void runBlock(const float* in, float* left, float* right, int32_t sampleFrames);
    // A stretch of a block while ramps run (core/ramped_block.h): returns the samples it did, as
    // many as `frames` at most, none when the ramps turn out to be over.
    template <typename Path, typename Trace, typename DelayOf>
    int32_t runRampedStretch(Trace& trace, DelayOf delayOf, float* line, int32_t& w,
                             typename Path::Mix& mix, const float* in, float* left, float* right,
                             int32_t frames, bool grouped);
    // Steps the sweep through a stretch of a block and records each sample's delay, in room for
    // sweep::kTracedDelays of them (core/sweep_stepping.h).
    template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
    void traceStretch(sweep::Trace<Delay>& trace, Delay* delays, int32_t frames, DelayOf delayOf);
    // The same for a stretch of the Sin sweep, worked out ahead where it can be: false where not.
    template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
    bool traceSinAhead(sweep::Trace<Delay>& trace, Delay* delays, int32_t frames, DelayOf delayOf);

    // The field a parameter row names (core/parameters.cpp), or null where it names none.
    Relaxed<float>* fieldFor(StateField which);
    const Relaxed<float>* fieldFor(StateField which) const;
    // The program setParameter stores into.
    SweepDelayProgram& currentProgram() const { return programs[curProgram.get()]; }
    // The sweep's rates worked out again after Delay, SweepTime or Range.
    void rateStep();

    // The gains held still where the fields put them, what a cross-fade runs with while the gains
    // do not ramp (core/ramps.cpp).
    void holdGains();
    // Starts the taps' cross-fade from one that reads `back` samples behind the write slot.
    void startFade(double back);
    // Applies the changes that waited for a cross-fade, once it is over.
    void applyWaitingChanges();
    // Ends every ramp at once.
    void endRamps();
};

}  // namespace tavrenix
