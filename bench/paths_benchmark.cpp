// The cost per sample of Tavrenix's two audio paths, through the real binary interface (the
// built module, loaded as a host loads it), beside the floor kernels that do the same arithmetic
// with nothing else: with the sweep held (floor/...) and with the Sin sweep moving
// (floor-sweep/...). The per_sample counter is the time per sample, and items are samples.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench/floor_kernels.h"
#include "bench/floor_sweep_kernels.h"
#include "bench/vst_session.h"
#include "params/parameters.h"

using namespace tavrenix;

namespace {

constexpr float kRate = 44100.0f;
constexpr uint32_t kNoiseSeed = 0x5eed01u;
constexpr int64_t kWarmUpFrames = 11025;
// The stretch of the tail that is timed: from 2 s to 5 s after the impulse. At Feedback 0.99 the
// echoes of program 0 are subnormal by then on both paths (the subnormal counter shows the share
// of outputs that are); the replacing path's one recirculating impulse is lost to the Sin sweep
// some 5 s in, so each run times this stretch afresh instead of a free-running loop.
constexpr int64_t kTailLeadFrames = 2 * 44100;
constexpr int64_t kTailTimedFrames = 3 * 44100;
constexpr int kTailRepetitions = 5;
const int64_t kBlocks[] = {64, 512, 4096};

// Program 0's values, which the benchmarks of the paths run with.
constexpr float programValue(ParameterIndex index) { return kParameters[index].programValue; }
constexpr float kProgramDelay = programValue(kDelay);
constexpr float kProgramSweepTime = programValue(kSweepTime);
constexpr float kProgramRange = programValue(kRange);
constexpr float kProgramFeedback = programValue(kFeedback);
constexpr float kProgramEffect = programValue(kEffect);
constexpr float kProgramPan = programValue(kPan);

std::shared_ptr<vsthost::PluginLibrary> plugin(std::string& error) {
    static std::string why;
    static const std::shared_ptr<vsthost::PluginLibrary> library =
        vsthost::PluginLibrary::open(TAVRENIX_PLUGIN_PATH, why);
    error = why;
    return library;
}

void countSamples(benchmark::State& state, int64_t block) {
    const int64_t samples = static_cast<int64_t>(state.iterations()) * block;
    state.SetItemsProcessed(samples);
    // Time per sample, printed with its unit (2.5ns).
    state.counters["per_sample"] = benchmark::Counter(
        static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

std::unique_ptr<bench::VstSession> startSession(
    benchmark::State& state, const std::vector<std::pair<ParameterIndex, float>>& values) {
    std::string error;
    auto library = plugin(error);
    if (!library) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    std::vector<std::pair<int32_t, float>> parameters(values.begin(), values.end());
    auto session = bench::VstSession::start(library, parameters, kRate,
                                            static_cast<int32_t>(state.range(0)), error);
    if (!session) state.SkipWithError(error.c_str());
    return session;
}

// White noise through one path in one sweep mode.
void pathOnNoise(benchmark::State& state, bench::AudioPath path, float sweep) {
    auto session = startSession(state, {{kSweep, sweep}});
    if (!session) return;
    std::mt19937 random(kNoiseSeed);
    session->feedNoise(random);
    session->run(path, kWarmUpFrames);
    for (auto _ : state) {
        session->runBlock(path);
    }
    countSamples(state, state.range(0));
}

// The silent tail after an impulse at Feedback 0.99, program 0 otherwise (the Sin sweep).
void pathOnTail(benchmark::State& state, bench::AudioPath path) {
    auto session = startSession(state, {{kFeedback, 0.99f}});
    if (!session) return;
    session->feedSilence(true);
    session->runBlock(path);
    session->feedSilence(false);
    session->run(path, kTailLeadFrames);
    session->clearOutputs();
    session->runBlock(path);
    const double subnormal = session->subnormalShare();
    for (auto _ : state) {
        session->runBlock(path);
    }
    countSamples(state, state.range(0));
    state.counters["subnormal"] = subnormal;
}

using Kernel = void (*)(floorkernel::Line&, const floorkernel::Settings&, const float*, float*,
                        float*, int32_t);

// A floor kernel on the same noise, with program 0's values: run(line, settings, in, left, right,
// frames) calls the kernel on one block.
template <typename Run>
void floorOnNoise(benchmark::State& state, Run kernel) {
    const auto block = static_cast<int32_t>(state.range(0));
    const auto settings = floorkernel::Settings::fromValues(kProgramDelay, kProgramFeedback,
                                                            kProgramEffect, kProgramPan);
    floorkernel::Line line;
    std::mt19937 random(kNoiseSeed);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    std::vector<float> input(65536);
    for (float& x : input) x = noise(random);
    std::vector<float> left(static_cast<std::size_t>(block), 0.0f);
    std::vector<float> right(static_cast<std::size_t>(block), 0.0f);
    std::size_t cursor = 0;
    const auto run = [&] {
        kernel(line, settings, input.data() + cursor, left.data(), right.data(), block);
        cursor += static_cast<std::size_t>(block);
        if (cursor + static_cast<std::size_t>(block) > input.size()) cursor = 0;
    };
    for (int64_t done = 0; done < kWarmUpFrames; done += block) run();
    for (auto _ : state) {
        run();
    }
    countSamples(state, block);
}

// A held floor: the sweep OFF.
void heldFloorOnNoise(benchmark::State& state, Kernel kernel) { floorOnNoise(state, kernel); }

using SweptKernel = void (*)(floorkernel::Line&, const floorkernel::Settings&,
                             floorkernel::SinSweep&, const float*, float*, float*, int32_t);

// A sweep floor: program 0's Sin sweep moving from a fresh instance's start, as the paths' own
// benchmarks in Sin mode run it.
void sweepFloorOnNoise(benchmark::State& state, SweptKernel kernel) {
    auto sweep = floorkernel::SinSweep::fromValues(kProgramDelay, kProgramSweepTime, kProgramRange);
    floorOnNoise(state, [&](floorkernel::Line& line, const floorkernel::Settings& settings,
                            const float* in, float* left, float* right, int32_t frames) {
        kernel(line, settings, sweep, in, left, right, frames);
    });
}

struct Mode {
    const char* name;
    float value;
};

}  // namespace

int main(int argc, char** argv) {
    // A value inside each SWEEP mode's band, as the parameter's marks give them.
    const ScalePoint* marks = kParameters[kSweep].points.points;
    const Mode modes[] = {{"off", marks[kSweepOff].value},
                          {"triangle", marks[kSweepTriangle].value},
                          {"sin", marks[kSweepSin].value}};
    const bench::AudioPath paths[] = {bench::AudioPath::Replacing, bench::AudioPath::Accumulating};
    for (bench::AudioPath path : paths) {
        for (const Mode& mode : modes) {
            const std::string name = std::string(bench::pathName(path)) + "/" + mode.name;
            auto* b = benchmark::RegisterBenchmark(name.c_str(), pathOnNoise, path, mode.value);
            for (int64_t block : kBlocks) b->Arg(block);
        }
        const std::string tail = std::string(bench::pathName(path)) + "/tail";
        for (int64_t block : kBlocks) {
            benchmark::RegisterBenchmark(tail.c_str(), pathOnTail, path)
                ->Arg(block)
                ->Iterations(kTailTimedFrames / block)
                ->Repetitions(kTailRepetitions)
                ->ReportAggregatesOnly(true);
        }
    }
    const std::pair<const char*, Kernel> kernels[] = {
        {"floor/replacing", &floorkernel::replacing},
        {"floor/accumulating", &floorkernel::accumulating},
        {"floor-lanes/replacing", &floorkernel::replacingInLanes},
        {"floor-lanes/accumulating", &floorkernel::accumulatingInLanes},
    };
    for (const auto& [name, kernel] : kernels) {
        auto* b = benchmark::RegisterBenchmark(name, heldFloorOnNoise, kernel);
        for (int64_t block : kBlocks) b->Arg(block);
    }
    const std::pair<const char*, SweptKernel> sweptKernels[] = {
        {"floor-sweep/replacing", &floorkernel::replacingSwept},
        {"floor-sweep/accumulating", &floorkernel::accumulatingSwept},
        {"floor-sweep-lanes/replacing", &floorkernel::replacingSweptInLanes},
        {"floor-sweep-lanes/accumulating", &floorkernel::accumulatingSweptInLanes},
    };
    for (const auto& [name, kernel] : sweptKernels) {
        auto* b = benchmark::RegisterBenchmark(name, sweepFloorOnNoise, kernel);
        for (int64_t block : kBlocks) b->Arg(block);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
