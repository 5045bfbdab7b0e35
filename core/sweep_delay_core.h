// The effect itself, as no plug-in format sees it: a swept delay line with feedback, one input
// and two outputs, seven parameters and a bank of sixteen programs. The VST effect class and the
// LV2 descriptor each hold one and translate their host's calls into these operations.
#pragma once

#include <cstdint>

#include "core/sweep_delay_state.h"
#include "dsp/delay_line.h"
#include "dsp/sweep_motion.h"

class SweepDelayCore : private SweepDelayState {
public:
    // The sample rates an instance keeps its timing at: its delays in milliseconds and its sweep in
    // seconds as at 44.1 kHz, within the line it has.
    static constexpr double kLowestRate = 8000.0;
    static constexpr double kHighestRate = 384000.0;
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

    // Parameters, by index, as normalised values (params/mapping.cpp).
    void setParameter(int32_t index, float value);
    float getParameter(int32_t index) const;
    // A change that the accumulating path reaches without a click (core/ramps.cpp): Effect,
    // Feedback and PAN move their gains along a short ramp; Delay, Range and SWEEP cross-fade from
    // the tap the delay read to the one it reads now, a change that comes during a cross-fade
    // waiting for its end. For the LV2 edition, whose host changes controls between blocks: on the
    // audio thread, between its calls. The replacing path ignores the ramps.
    void rampParameter(int32_t index, float value);

    // The bank (params/programs.cpp). A program outside 0 to 15 changes nothing.
    void setProgram(int32_t program);
    int32_t getProgram() const { return curProgram.get(); }
    void setProgramName(const char* name);
    void getProgramName(char* name) const;

    // The texts a host draws its panel from (params/texts.cpp), at most kTextCapacity bytes each.
    void getParameterLabel(int32_t index, char* label) const;
    void getParameterDisplay(int32_t index, char* text) const;
    void getParameterName(int32_t index, char* text) const;

    float getVu();
    // Clears the delay line and ends any ramp (what waited for one applied at once); keeps
    // everything else.
    void suspend();

    // The two audio paths: the accumulating one adds the panned mix of an interpolated read to
    // what left and right hold (dsp/accumulating.cpp); the replacing one writes one mix of a
    // whole-sample read to both (dsp/replacing.cpp). No frames, or fewer than none, do nothing.
    void process(const float* in, float* left, float* right, int32_t sampleFrames);
    void processReplacing(const float* in, float* left, float* right, int32_t sampleFrames);
    // The accumulating path's mix written over left and right, without reading them: the bits
    // process gives on outputs that hold +0. The outputs must not overlap each other; the input
    // may be one of them, or apart from both.
    void processWriting(const float* in, float* left, float* right, int32_t sampleFrames);

    // One step of the sweep generator, the first step of every sample in both paths (dsp/sweep.h),
    // on the instance's schedule; the paths take the design's for granted where it holds.
    template <SweepVariant variant, SweepTiming timing = SweepTiming::AtRate>
    void advanceSweep(SweepMotion& m);
    template <SweepVariant variant>
    void advanceSweep() {
        advanceSweep<variant>(motion);
    }

    // What no host can see (the line's slots, the sweep's state, the derived settings), for the
    // project's tests: read only.
    const SweepDelayState& view() const { return *this; }

private:
    // The tests' one way to put the generator where no parameter value could (tests/support).
    friend struct SweepDelayTestAccess;

    // One block of either path, the differences between them given by Path (dsp/block.h).
    template <typename Path>
    void runBlock(const float* in, float* left, float* right, int32_t sampleFrames);
    // A stretch of a block while ramps run (dsp/ramped_block.h): returns the samples it did, as
    // many as `frames` at most, none when the ramps turn out to be over.
    template <typename Path, typename Trace, typename DelayOf>
    int32_t runRampedStretch(Trace& trace, DelayOf delayOf, float* line, int32_t& w,
                             typename Path::Mix& mix, const float* in, float* left, float* right,
                             int32_t frames, bool grouped);
    // Steps the sweep through a stretch of a block and records each sample's delay (dsp/sweep.h).
    template <SweepVariant variant, SweepTiming timing, typename Delay, typename DelayOf>
    void traceStretch(sweep::Trace<Delay>& trace, Delay* delays, int32_t frames, DelayOf delayOf);
    // One update of the sweep, in the given mode, holding a Triangle within reach.
    template <SweepVariant variant>
    void updateSweep(int32_t mode, SweepMotion& m, float reach);

    SweepDelayProgram& currentProgram() const { return programs[curProgram.get()]; }
    void rateStep();
    // The ramps (core/ramps.cpp): the gains held still where the fields put them (what a
    // cross-fade runs with while the gains do not ramp); the taps' cross-fade from one that reads
    // `back` samples behind the write slot; the changes that waited for a cross-fade, applied once
    // it is over; and every ramp ended at once.
    void holdGains();
    void startFade(double back);
    void applyWaitingChanges();
    void endRamps();
};
