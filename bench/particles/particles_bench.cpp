// A group of 20 emitters with 500 live particles each: one second of steps (particles/s and
// the time of one step) and one frame drawn on the 2-D path into an
// 800 x 600 image (Mpixel/s), beside a plain loop doing the same rotated, tinted blits.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "bench/support/ratios.h"
#include "bench/support/sprite_art.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/particles/particles.h"
#include "tandry/particles/particles_random.h"

namespace {

using namespace tovek::tandry;

constexpr int kW = 800, kH = 600;
constexpr int kSprite = 16;
constexpr int kEmitters = 20;
constexpr int kLive = kEmitters * max_particles_per_emitter;

// Endless emitters whose particles live long, spin, drift and fade, so every one stays alive.
ParticleEmitterSettings Sparkles()
{
    ParticleEmitterSettings s;
    s.emission = 100000;  // fills an emitter on its first step
    s.lifetime = -1.0f;
    s.particle_life_min = 500.0f;
    s.particle_life_max = 600.0f;
    s.spread = 6.28f;
    s.speed_min = 0.0f;
    s.speed_max = 0.02f;
    s.gravity_min = -0.01f;
    s.gravity_max = 0.01f;
    s.radial_acceleration_min = -0.02f;
    s.radial_acceleration_max = 0.02f;
    s.tangential_acceleration_min = -0.02f;
    s.tangential_acceleration_max = 0.02f;
    s.size_start = 1.0f;
    s.size_end = 2.0f;
    s.spin_start = 1.0f;
    s.spin_end = 3.0f;
    s.color_start = {1.0f, 0.9f, 0.3f, 1.0f};
    s.color_end = {1.0f, 0.2f, 0.1f, 0.2f};
    s.color_variation = 0.5f;
    s.alpha_variation = 0.2f;
    s.normal_blending = true;
    return s;
}

struct Scene {
    Scene() : group(0.0f)
    {
        const auto pixels = benchsupport::SpritePixels(kSprite);
        sprite.SetBits(pixels.data(), kSprite, kSprite);
        screen.CreateEmpty(kW, kH);
        particle_random_seed(12345);
        for (int i = 0; i < kEmitters; ++i)
            group.spawn(&sprite, Sparkles(), 40.0f + static_cast<float>((i % 5) * 180),
                        60.0f + static_cast<float>((i / 5) * 140));
        group.update(particle_step_seconds);
    }
    Lumo::MemoryImage sprite;
    Lumo::MemoryImage screen;
    ParticleEmitterGroup group;
};

void BM_ParticleSteps(benchmark::State& state)
{
    Scene scene;
    for (auto _ : state) {
        scene.group.update(1.0f);  // one second: 100 steps
        benchmark::ClobberMemory();
    }
    const double particles = static_cast<double>(kLive) * 100.0 * static_cast<double>(state.iterations());
    state.counters["particles/s"] = benchmark::Counter(particles, benchmark::Counter::kIsRate);
    // The time of one step of all particles, to set beside the 10 ms of an update.
    state.counters["time_per_step"] = benchmark::Counter(static_cast<double>(state.iterations()) * 100.0,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ParticleDraw(benchmark::State& state)
{
    Scene scene;
    Lumo::Graphics graphics(&scene.screen);
    for (auto _ : state) {
        scene.group.draw(graphics);
        benchmark::DoNotOptimize(scene.screen.GetBits());
    }
    state.counters["px/s"] = benchmark::Counter(
        static_cast<double>(kLive) * kSprite * kSprite * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

// The same blits, read from the particles beforehand, in a loop of direct Graphics calls.
void BM_PlainRotatedBlits(benchmark::State& state)
{
    Scene scene;
    struct Blit {
        int x, y;
        double angle;
        Lumo::Color color;
    };
    std::vector<Blit> blits;
    // Twins of the scene's emitters, made from the same seed, give the particles to blit.
    particle_random_seed(12345);
    std::vector<std::unique_ptr<ParticleEmitter>> twins;
    for (int i = 0; i < kEmitters; ++i) {
        auto twin = std::make_unique<ParticleEmitter>(Sparkles(), 0.0f);
        twin->fire_at(40.0f + static_cast<float>((i % 5) * 180), 60.0f + static_cast<float>((i / 5) * 140));
        twins.push_back(std::move(twin));
    }
    for (auto& twin : twins)
        twin->update(particle_step_seconds);
    const float half = kSprite / 2.0f;
    for (auto& twin : twins)
        for (int i = 0; i < twin->live_count(); ++i) {
            const Particle& p = twin->particle(i);
            blits.push_back({static_cast<int>(p.location.x - half), static_cast<int>(p.location.y - half),
                             static_cast<double>(p.spin * p.age), p.color.color()});
        }
    Lumo::Graphics graphics(&scene.screen);
    graphics.SetTintImages(true);
    for (auto _ : state) {
        for (const Blit& blit : blits) {
            graphics.SetColor(blit.color);
            graphics.DrawImageRotated(&scene.sprite, blit.x, blit.y, blit.angle, kSprite / 2, kSprite / 2);
        }
        benchmark::DoNotOptimize(scene.screen.GetBits());
    }
    state.counters["px/s"] = benchmark::Counter(
        static_cast<double>(blits.size()) * kSprite * kSprite * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ParticleSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParticleDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRotatedBlits)->Unit(benchmark::kMillisecond);

const bool kRatios =
    benchsupport::Compare("particle draw vs plain rotated blits", "BM_ParticleDraw", "BM_PlainRotatedBlits", "px/s") &&
    benchsupport::Note("BM_Particle", "20 emitters x 500 live particles of 16 x 16 pixels; BM_ParticleDraw's time is "
                                      "one frame, time_per_step one step of all particles (goal: both well inside "
                                      "a 10 ms update)");

}  // namespace
