// tavrenix-demo-signal: writes the dry sound the demo plays through the plug-in. Made here
// rather than downloaded, so that the demo needs nothing but this checkout: noise bursts (whose
// broad spectrum shows the comb of a swept delay best), a held noise swell (a whole sweep on one
// sound) and a plucked-string phrase (how it sounds on music).
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/command_line.h"
#include "tools/common/sound_file.h"

namespace tavrenix {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr const char* kTool = "tavrenix-demo-signal";

// A small generator of our own instead of <random>: the standard distributions differ between
// libraries, and the demo's sound is the same on every machine.
class Noise {
public:
    explicit Noise(uint64_t seed) : state_(seed != 0 ? seed : 1) {}
    // Uniform in [-1, 1).
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<double>(state_ >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

private:
    uint64_t state_;
};

// Adds a burst of white noise at start: a 2 ms attack and an exponential decay.
void addBurst(std::vector<double>& out, std::size_t start, double seconds, int rate, Noise& noise) {
    const auto length = static_cast<std::size_t>(seconds * rate);
    const double attack = 0.002 * rate;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = static_cast<double>(i);
        const double envelope =
            std::min(1.0, t / attack) * std::exp(-6.0 * t / static_cast<double>(length));
        out[start + i] += 0.8 * envelope * noise.next();
    }
}

// Adds noise that swells up and dies away along a raised cosine, low-passed a little so that it
// sounds like wind rather than hiss.
void addSwell(std::vector<double>& out, std::size_t start, double seconds, int rate, Noise& noise) {
    const auto length = static_cast<std::size_t>(seconds * rate);
    double smooth = 0.0;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        smooth += 0.35 * (noise.next() - smooth);
        const double phase = static_cast<double>(i) / static_cast<double>(length);
        out[start + i] += 0.9 * 0.5 * (1.0 - std::cos(2.0 * kPi * phase)) * smooth;
    }
}

// Adds one plucked string (Karplus-Strong): a burst of noise in a delay line of one period,
// averaged round and round so that the high partials die first.
void addPluck(std::vector<double>& out, std::size_t start, double frequency, double seconds,
              int rate, Noise& noise) {
    const auto period = static_cast<std::size_t>(std::lround(rate / frequency));
    std::vector<double> line(period);
    for (double& v : line) v = noise.next();
    const auto length = static_cast<std::size_t>(seconds * rate);
    std::size_t at = 0;
    for (std::size_t i = 0; i < length && start + i < out.size(); ++i) {
        const std::size_t nextAt = (at + 1) % period;
        const double v = line[at];
        line[at] = 0.996 * 0.5 * (v + line[nextAt]);
        at = nextAt;
        // A short fade at the end keeps the note from clicking off.
        const double fade = std::min(1.0, static_cast<double>(length - i) / (0.01 * rate));
        out[start + i] += 0.5 * v * fade;
    }
}

std::vector<double> demoSignal(int rate, uint64_t seed) {
    Noise noise(seed);
    const auto at = [rate](double seconds) { return static_cast<std::size_t>(seconds * rate); };
    std::vector<double> out(at(7.0), 0.0);
    // Four bursts, each longer than the one before.
    addBurst(out, at(0.05), 0.08, rate, noise);
    addBurst(out, at(0.45), 0.15, rate, noise);
    addBurst(out, at(0.85), 0.25, rate, noise);
    addBurst(out, at(1.35), 0.40, rate, noise);
    addSwell(out, at(2.0), 2.0, rate, noise);
    // An A minor pentatonic phrase, the last note held.
    const double notes[] = {220.0, 261.63, 293.66, 329.63, 392.0, 329.63, 293.66, 220.0};
    double t = 4.2;
    for (std::size_t n = 0; n < std::size(notes); ++n) {
        const double length = n + 1 == std::size(notes) ? 1.2 : 0.3;
        addPluck(out, at(t), notes[n], length + 0.25, rate, noise);
        t += length;
    }
    // Peak at -9 dBFS: the plug-in adds the delayed signal to the dry one, and with feedback the
    // sum rises well above either; this leaves it room below full scale.
    double peak = 0.0;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0.0 ? 0.3548 / peak : 1.0;
    for (double& v : out) v *= gain;
    return out;
}

}  // namespace
}  // namespace tavrenix

int main(int argc, char** argv) {
    using namespace tavrenix;
    std::string output;
    int rate = 44100;
    uint64_t seed = 1;
    std::string format;
    bool overwrite = false;
    CLI::App app{
        "Writes the demo's dry signal, 7 s of mono: noise bursts, a noise swell and a "
        "plucked-string phrase.",
        kTool};
    app.add_option("OUT", output, "the sound file to write (.wav: 32-bit float WAV)")->required();
    app.add_option("--rate", rate, "sample rate in Hz (default 44100)")
        ->check(CLI::Range(8000, 384000));
    app.add_option("--seed", seed, "seed of the noise (default 1)");
    app.add_option(
        "--format", format,
        "output format, overriding the extension: " + tavrenix::tools::outputFormatNames());
    app.add_flag("--overwrite", overwrite, "replace OUT if it exists");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == 0) return app.exit(e);  // --help
        std::cerr << kTool << ": " << tavrenix::tools::parseErrorLine(app, e) << " (see --help)\n";
        return tavrenix::tools::kExitUsage;
    }

    try {
        const tavrenix::tools::OutputFormat& chosen =
            format.empty() ? tavrenix::tools::outputFormatForPath(output)
                           : tavrenix::tools::outputFormatNamed(format);
        std::error_code error;
        if (std::filesystem::exists(output, error) && !overwrite) {
            throw tavrenix::tools::ToolError("output " + output +
                                             " exists already; give --overwrite to replace it");
        }
        const std::vector<double> signal = demoSignal(rate, seed);
        std::vector<float> samples;
        samples.reserve(signal.size());
        for (double v : signal) samples.push_back(static_cast<float>(v));
        tavrenix::tools::SoundWriter writer(output, chosen, 1, rate);
        writer.write(samples.data(), static_cast<sf_count_t>(samples.size()));
        writer.commit();
    } catch (const tavrenix::tools::UsageError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return tavrenix::tools::kExitUsage;
    } catch (const tavrenix::tools::ToolError& e) {
        std::cerr << kTool << ": " << e.what() << "\n";
        return tavrenix::tools::kExitFailure;
    }
    return 0;
}
