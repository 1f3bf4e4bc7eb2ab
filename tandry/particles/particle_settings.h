#pragma once
// The look and motion of a particle emitter, read from a 128-byte settings file (little-endian):
// blend word (bit 17: normal blending, else additive), emission per second, emitter lifetime
// (-1 endless), particle life min/max, direction, spread, relative flag and three reserved
// bytes, speed, gravity, radial and tangential acceleration (min/max each, stored per hundred
// steps), size start/end/variation, spin start/end/variation, colour start and end (RGBA,
// 0..1), colour and alpha variation.
#include <array>
#include <cstdint>
#include <string>

namespace Lumo {
class Image;
}

namespace tovek::tandry {

struct ParticleEmitterSettings {
    bool normal_blending = false;
    std::int32_t emission = 0;
    float lifetime = 0;
    float particle_life_min = 0, particle_life_max = 0;
    float direction = 0, spread = 0;
    bool relative = false;
    // Divided by 100 when read: a particle moves once per 0.01 s step.
    float speed_min = 0, speed_max = 0;
    float gravity_min = 0, gravity_max = 0;
    float radial_acceleration_min = 0, radial_acceleration_max = 0;
    float tangential_acceleration_min = 0, tangential_acceleration_max = 0;
    float size_start = 0, size_end = 0, size_variation = 0;
    float spin_start = 0, spin_end = 0, spin_variation = 0;
    std::array<float, 4> color_start{}, color_end{};
    float color_variation = 0, alpha_variation = 0;
    // The emitter's particle image, set by whoever loads the settings; not owned.
    Lumo::Image* image = nullptr;
};

inline constexpr std::size_t particle_settings_size = 128;

// Whether speed, gravity and accelerations are divided by 100 into per-step values (the skin's
// reads) or kept as stored (an emitter reading its own file).
enum class ParticleMotionUnits { per_step, as_stored };

// Reads the file through the archive reader. False, with every field zero and a warning, when
// it cannot be opened, is shorter than 128 bytes or holds a value that is not finite.
bool load_particle_settings(const std::string& file_name, ParticleEmitterSettings& settings,
                            ParticleMotionUnits units = ParticleMotionUnits::per_step);
// The same from the 128 bytes of a file.
bool parse_particle_settings(const std::uint8_t* bytes, std::size_t size, ParticleEmitterSettings& settings,
                             ParticleMotionUnits units = ParticleMotionUnits::per_step);

}  // namespace tovek::tandry
