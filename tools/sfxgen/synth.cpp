/*
 * Mixes voices into one buffer of doubles and converts it to 16-bit samples at the end. Each voice
 * brings its own oscillator phase or noise state and is scaled by its gain and envelope before it
 * is added. Clipping waits until all voices are summed, so loud parts that cancel each other
 * survive.
 */
#include "tools/sfxgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvora::tools {

namespace {

// xorshift32: a pseudo-random sequence fixed by its seed, the same on every machine.
class Noise {
public:
    // Xorshift maps zero to zero, so a zero seed would give a constant sequence; 1 takes its
    // place.
    explicit Noise(std::uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_ / 2147483647.5 - 1.0;
    }

private:
    std::uint32_t state_;
};

double Oscillator(Wave wave, double phase) {
    const double cycle = phase - std::floor(phase);
    switch (wave) {
        case Wave::Sine: return std::sin(2 * std::numbers::pi * cycle);
        case Wave::Square: return cycle < 0.5 ? 1.0 : -1.0;
        case Wave::Triangle: return cycle < 0.5 ? 4 * cycle - 1 : 3 - 4 * cycle;
        case Wave::Saw: return 2 * cycle - 1;
        case Wave::Noise: break;
    }
    return 0;
}

double Envelope(const Voice& voice, double t) {
    double level = 1;
    if (voice.attack > 0 && t < voice.attack) level = t / voice.attack;
    const double left = voice.length - t;
    // Where attack and release overlap in a short voice, the lower ramp wins, so the level never
    // jumps.
    if (voice.release > 0 && left < voice.release) level = std::min(level, left / voice.release);
    return std::max(level, 0.0);
}

}  // namespace

std::vector<std::int16_t> Synthesize(const std::vector<Voice>& voices, int rate) {
    double end = 0;
    for (const Voice& voice : voices) end = std::max(end, voice.start + voice.length);
    std::vector<double> mix(static_cast<std::size_t>(std::lround(end * rate)), 0.0);
    for (const Voice& voice : voices) {
        const auto first = static_cast<std::size_t>(std::lround(voice.start * rate));
        const auto count = static_cast<std::size_t>(std::lround(voice.length * rate));
        Noise noise(voice.seed);
        double phase = 0;
        // Start and length are rounded separately: 1.5 samples each become 2 and 2, but the buffer
        // for their end holds 3. The second test drops the extra sample.
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / rate;
            double value;
            if (voice.wave == Wave::Noise) {
                value = noise.Next();
            } else {
                value = Oscillator(voice.wave, phase);
                const double freq = voice.freq + (voice.to - voice.freq) * (t / voice.length);
                // Summing the phase step by step keeps the wave continuous while the frequency
                // slides.
                phase += freq / rate;
            }
            mix[first + i] += value * voice.gain * Envelope(voice, t);
        }
    }
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767));
    return samples;
}

}  // namespace harvora::tools
