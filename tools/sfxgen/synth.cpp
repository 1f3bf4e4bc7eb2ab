#include "tools/sfxgen/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace harvora::tools {

namespace {

// xorshift32: a pseudo-random sequence fixed by its seed, the same on every machine.
class Noise {
public:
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
    if (voice.release > 0 && left < voice.release) level = std::min(level, left / voice.release);
    return std::max(level, 0.0);
}

void PutU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutU16(std::string& out, std::uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

}  // namespace

std::vector<std::int16_t> Synthesize(const SoundRecipe& recipe) {
    double end = 0;
    for (const Voice& voice : recipe.voices) end = std::max(end, voice.start + voice.length);
    std::vector<double> mix(static_cast<std::size_t>(std::lround(end * kSampleRate)), 0.0);
    for (const Voice& voice : recipe.voices) {
        const auto first = static_cast<std::size_t>(std::lround(voice.start * kSampleRate));
        const auto count = static_cast<std::size_t>(std::lround(voice.length * kSampleRate));
        Noise noise(voice.seed);
        double phase = 0;
        for (std::size_t i = 0; i < count && first + i < mix.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            double value;
            if (voice.wave == Wave::Noise) {
                value = noise.Next();
            } else {
                value = Oscillator(voice.wave, phase);
                const double freq = voice.freq + (voice.to - voice.freq) * (t / voice.length);
                phase += freq / kSampleRate;
            }
            mix[first + i] += value * voice.gain * Envelope(voice, t);
        }
    }
    std::vector<std::int16_t> samples(mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767));
    return samples;
}

std::string WaveFile(const std::vector<std::int16_t>& samples) {
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, 1);                // PCM
    PutU16(out, 1);                // one channel
    PutU32(out, kSampleRate);
    PutU32(out, kSampleRate * 2);  // bytes a second
    PutU16(out, 2);                // bytes a sample frame
    PutU16(out, 16);               // bits a sample
    out += "data";
    PutU32(out, dataBytes);
    for (const std::int16_t sample : samples) PutU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

}  // namespace harvora::tools
