#pragma once
// Small sprites in bursts and streams. An emitter spawns particles from one point at the rate
// of its settings (Part of the look comes from a 128-byte settings file, particle_settings.h);
// every particle flies with its own velocity, gravity, radial and tangential acceleration,
// spin, size and colour, drawn at spawn from the settings' ranges. A group owns up to 100
// emitters and advances them in fixed steps of 0.01 s.
//
//     ParticleEmitterGroup group(0.0f);
//     ParticleEmitter* sparkle = group.spawn(image, settings, 120.0f, 80.0f);
//     group.update(seconds);   // every frame
//     group.draw(graphics);
//     if (!group.is_alive(sparkle)) ...   // the handle is only compared, never dereferenced
//
// Particles and emitters live in fixed arrays: nothing is allocated per particle, and a
// removed one is replaced by the last.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "tandry/particles/particle_settings.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {

class Skin;

// The particle settings file named by the "psi" value of the skin path, below the data
// folder; all zero (with a warning) when it cannot be read.
ParticleEmitterSettings skin_particle_settings(Skin& skin, const std::string& path);

struct ParticleColor {
    float red = 0, green = 0, blue = 0, alpha = 0;

    // alpha << 24 | red << 16 | green << 8 | blue, each channel x 255 truncated and held to
    // 0..255, so a channel that drifts out of range does not spill into its neighbour.
    std::uint32_t packed() const;
    Lumo::Color color() const { return Lumo::Color(packed()); }
};

struct Particle {
    math::Point2F location{0, 0};
    math::Vector2F velocity{0, 0};  // pixels per step
    float gravity = 0, radial_acceleration = 0, tangential_acceleration = 0;
    float spin = 0, spin_delta = 0;  // per second
    float size = 0, size_delta = 0;  // per second
    ParticleColor color, color_delta;  // delta per second
    float age = 0, terminal_age = 0;
};

inline constexpr int max_particles_per_emitter = 500;
inline constexpr int max_emitters_per_group = 100;
inline constexpr float particle_step_seconds = 0.01f;

class ParticleEmitter {
public:
    // Ages: stopped (emits nothing), endless and emitting; 0 or more counts seconds since firing.
    static constexpr float stopped_age = -2.0f;
    static constexpr float endless_age = -1.0f;

    // A stopped emitter with a copy of the settings; the rate gives the update period (1 /
    // rate), 0 steps on every update.
    ParticleEmitter(const ParticleEmitterSettings& settings, float rate);
    // Reads its own settings file, keeping speed, gravity and accelerations as stored; a file
    // that cannot be read leaves every setting zero. Stopped either way.
    ParticleEmitter(const std::string& settings_file, Lumo::Image* image, float rate);
    ParticleEmitter(const ParticleEmitter&) = default;
    ParticleEmitter& operator=(const ParticleEmitter&) = default;

    // Stops without killing the particles, moves to (x, y) and fires.
    void fire_at(float x, float y);
    void fire();
    void stop(bool kill);
    void move_to(float x, float y);

    void update(float seconds);
    // Draws the live particles with the particle image tinted in their colours; the
    // Graphics' draw mode, colour and tinting are as before afterwards.
    void draw(Lumo::Graphics& graphics) const;

    void set_offset(float x, float y) { offset_ = math::Vector2F(x, y); }
    void set_additive(bool additive) { additive_ = additive; }
    void set_image(Lumo::Image* image) { settings_.image = image; }

    float age() const { return age_; }
    int live_count() const { return live_count_; }
    bool is_additive() const { return additive_; }
    const ParticleEmitterSettings& settings() const { return settings_; }
    const Particle& particle(int index) const { return particles_[static_cast<std::size_t>(index)]; }
    math::Point2F location() const { return location_; }

private:
    void step(float seconds);
    void move_particles(float seconds);
    void emit(float seconds);
    void spawn_particle(Particle& particle);

    ParticleEmitterSettings settings_;
    bool additive_;
    float update_period_;
    float period_residue_ = 0;
    float age_ = stopped_age;
    float emission_residue_ = 0;
    math::Point2F previous_location_{0, 0};
    math::Point2F location_{0, 0};
    math::Vector2F offset_{0, 0};
    int live_count_ = 0;
    std::array<Particle, max_particles_per_emitter> particles_{};
};

class ParticleEmitterGroup {
public:
    // The rate is handed to every new emitter.
    explicit ParticleEmitterGroup(float rate);
    ~ParticleEmitterGroup();
    ParticleEmitterGroup(const ParticleEmitterGroup&) = delete;
    ParticleEmitterGroup& operator=(const ParticleEmitterGroup&) = delete;

    // Fires a new emitter at (x, y) and returns its handle; null when 100 emitters exist or
    // without an image.
    ParticleEmitter* spawn(Lumo::Image* image, const ParticleEmitterSettings& settings, float x, float y);
    // The emitter the common skin describes at the skin path: the image of its "path" value and
    // the settings file of its "psi" value, at the point given or else at its "position". Null
    // when there is no common skin or the path names no image.
    ParticleEmitter* spawn_from_skin(const std::string& skin_path, float x, float y);
    ParticleEmitter* spawn_from_skin(const std::string& skin_path, const math::Point2I& position);
    ParticleEmitter* spawn_from_skin(const std::string& skin_path);
    // One emitter at each point, in order, from one reading of the skin; nothing when the path
    // names no image.
    void spawn_from_skin(const std::string& skin_path, const std::vector<math::Point2F>& points);

    // Adds the seconds to the time not yet stepped (at most one second of it) and runs every
    // whole step of 0.01 s. An emitter that is stopped with no live particle is removed.
    void update(float seconds);
    void draw(Lumo::Graphics& graphics) const;

    bool is_alive(const ParticleEmitter* handle) const;
    bool has_emitters() const { return count_ > 0; }
    int emitter_count() const { return count_; }
    // Deletes the emitter of the handle (nothing when it is not alive).
    void kill(const ParticleEmitter* handle);
    void kill_all();
    // The offset of every emitter, now and later, added to where its particles are drawn.
    void set_offset(float x, float y);

private:
    void remove_at(int index);

    float time_residue_ = 0;
    float rate_;
    int count_ = 0;
    math::Vector2F offset_{0, 0};
    std::array<std::unique_ptr<ParticleEmitter>, max_emitters_per_group> emitters_;
};

}  // namespace tovek::tandry
