// What the browser edition's C interface costs natively, to set beside the WebAssembly module's
// figures (bench/web_speed.mjs): one instance at 48 kHz, a Sin sweep over noise with feedback,
// played in blocks of 128 frames as an AudioWorklet plays it. Prints ns per frame, the best of
// several rounds, and the form of the lanes it ran.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "dsp/dispatch.h"
#include "web/tavrenix_web.h"

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20.0;
    if (!(seconds > 0.0 && seconds <= 3600.0)) {
        std::fprintf(stderr, "tavrenix-web-speed: SECONDS is a number from 0 to 3600\n");
        return 2;
    }
    constexpr double kRate = 48000.0;
    constexpr int32_t kQuantum = 128;
    TavrenixWeb* instance = tavrenix_create(kRate);
    if (instance == nullptr) return 1;
    tavrenix_set_control(instance, 2, 70.0f, 0);  // feedback, %
    std::mt19937 random(1);
    std::uniform_real_distribution<float> amplitude(-0.5f, 0.5f);
    std::vector<float> noise(48000);
    for (float& s : noise) s = amplitude(random);
    float* input = tavrenix_input(instance);
    const auto blocks = static_cast<int64_t>(seconds * kRate / kQuantum);
    double best = 1e30;
    float sink = 0.0f;
    for (int round = 0; round < 5; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (int64_t b = 0; b < blocks; ++b) {
            const std::size_t at =
                static_cast<std::size_t>(b * kQuantum) % (noise.size() - kQuantum);
            for (int32_t i = 0; i < kQuantum; ++i)
                input[i] = noise[at + static_cast<std::size_t>(i)];
            tavrenix_run(instance, kQuantum);
            sink += tavrenix_left(instance)[0];
        }
        const std::chrono::duration<double, std::nano> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / static_cast<double>(blocks * kQuantum));
    }
    tavrenix_free(instance);
    std::printf("native (%s lanes): %.2f ns/frame, %.0f x real time at 48 kHz%s\n",
                tavrenix::dispatch::nameOf(tavrenix::dispatch::chosen()), best,
                1e9 / (best * kRate), sink == 12345.0f ? " " : "");
    return 0;
}
