// The effect instance: a swept delay line with feedback, one input and two outputs.
#pragma once

#include <cstdint>

#include "dsp/cos_table.h"
#include "dsp/dispatch.h"
#include "params/parameters.h"
#include "params/program.h"
#include "shell/relaxed.h"
#include "vst/audioeffect.h"

// The two forms of the sweep step: the accumulating path interpolates between table entries,
// the replacing path reads whole entries. They differ only in the Sin update.
enum class SweepVariant { Interpolating, Plain };

// What only the sweep generator writes, and only on the audio thread. The paths keep a copy in
// registers for the length of a block and store it back at its end. The floats each sit beside a
// double: side by side, GCC packs the copy of them into one vector register and unpacks it on
// every update, which cost more than the entries below save.
struct SweepMotion {
    int32_t sweepCountdown = 0;  // samples until the next sweep update
    float triangleStep = 0.0f;   // signed step a Triangle update adds to sweepPos
    // The CosTable entries the last Sin update read, and the table positions p in
    // [entryFrom, entryTo) that read the very same ones. A Sin step is a small fraction of an
    // entry, so most updates find p still inside and take the entries from here instead of
    // converting p to an index and loading them again, the longest wait of an update. Starts
    // empty: no p lies in [0, 0).
    double entryFrom = 0.0;  // the index the entries were read at, as a double
    float sineStep = 0.0f;   // signed step a Sin update adds to tablePos
    double entryTo = 0.0;    // entryFrom + 1
    // What the generator last stored into tablePos and sweepPos (or last found there). While a
    // field still holds these bits, the copy in a register stands for it, so that an update does
    // not wait for the previous update's store to come back from memory.
    float tableSeen = 0.0f;
    double entryHere = 0.0;  // CosTable[entryFrom]
    float positionSeen = 0.0f;
    double entryNext = 0.0;  // CosTable[entryFrom + 1] (interpolating variant only)
};

#if defined(__GNUC__)
#define TAVRENIX_ALWAYS_INLINE inline __attribute__((always_inline))
#define TAVRENIX_NOINLINE __attribute__((noinline))
#else
#define TAVRENIX_ALWAYS_INLINE inline
#define TAVRENIX_NOINLINE
#endif

class SweepDelay : public AudioEffect {
public:
    // What the entry points hand the host: a new instance's record, or null when the host does not
    // answer the version query or memory for the instance cannot be had. No exception and no
    // half-built instance ever reaches the host.
    static AEffect* create(audioMasterCallback audioMaster);

    explicit SweepDelay(audioMasterCallback master);
    ~SweepDelay() override;

    // False when the delay line or the bank could not be obtained: such an instance must never
    // reach the host.
    bool isComplete() const { return delayBuffer != nullptr && programs != nullptr; }

    void setParameter(int32_t index, float value) override;
    float getParameter(int32_t index) override;
    void process(float** inputs, float** outputs, int32_t sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
    void setProgram(int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int32_t index, char* label) override;
    void getParameterDisplay(int32_t index, char* text) override;
    void getParameterName(int32_t index, char* text) override;
    float getVu() override;
    void suspend() override;

    // One step of the sweep generator, the first step of every sample in both paths.
    template <SweepVariant variant>
    void advanceSweep(SweepMotion& m);
    template <SweepVariant variant>
    void advanceSweep() {
        advanceSweep<variant>(motion);
    }

    // Sizes of the delay line. The accumulating path rings over one slot fewer than the
    // replacing path; both fit in the one buffer.
    static constexpr int32_t kDelayBufferSize = 88200;
    static constexpr int32_t kAccumulatingRing = 44101;
    static constexpr int32_t kReplacingRing = 44102;

    // The fields, in declaration order. Those that the host's parameter thread writes and the audio
    // thread reads are relaxed atomics; the rest belong to the audio thread alone. They are public
    // so that the project's tests can look at the state a host cannot see.
    SweepDelayProgram* programs = nullptr;  // owned: the bank of kNumPrograms programs
    SweepMotion motion;                     // the sweep's countdown and steps
    Relaxed<float> restDelay;      // delay position that switching the sweep OFF returns to
    float* delayBuffer = nullptr;  // owned: the delay line, kDelayBufferSize samples
    Relaxed<float> vuPeak;         // level handed out by getVu; nothing raises it
    int32_t writeIndex = 0;        // slot of the delay line written last
    Relaxed<float> fDelay;         // Delay as sent
    Relaxed<float> sweepPos;       // current delay position
    Relaxed<float> tablePos;       // current position in CosTable (Sin mode)
    Relaxed<float> fFeedback;      // Feedback as sent: the feedback gain
    Relaxed<float> fEffect;        // Effect after its floor: the gain of the delayed signal
    Relaxed<float> fPan;           // PAN as sent (accumulating path only)
    Relaxed<float> rangeSpan;      // Range in delay-position units
    Relaxed<float> fSweep;         // SWEEP as sent
    Relaxed<float> fSweepTime;     // SweepTime after its floor
    Relaxed<float> sweepMin;       // lower bound of the sweep
    Relaxed<float> sweepMax;       // upper bound of the sweep
    Relaxed<float> triangleRate;   // size of one Triangle step
    Relaxed<float> sineRate;       // size of one Sin step, in table entries
    Relaxed<float> delayBase;      // Delay as a delay position; low end of the sweep
    Relaxed<int32_t> sweepMode;    // kSweepOff, kSweepTriangle or kSweepSin
    // Range as last sent to this instance. It is kept per instance (not once for the library) so
    // that a host saving a project reads back each instance's own Range.
    Relaxed<float> fGetRange;
    // The form of the lanes the last block's groups were given (dsp/dispatch.h): the audio
    // thread's own record, for the tests.
    dispatch::Form lanesRan = dispatch::Form::kBaseline;

private:
    SweepDelayProgram& currentProgram() { return programs[getProgram()]; }
    void rateStep();
};
