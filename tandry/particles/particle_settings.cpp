/*
 * Turns the first 128 bytes of a settings file into a ParticleEmitterSettings. The loader reads
 * the bytes through the archive reader and hands the count it got to the parser, which refuses a
 * short record, so the size rule lives in one place. Both reset the caller's settings before
 * anything can fail, which also clears the image pointer; callers therefore set the image after
 * loading.
 */
#include "tandry/particles/particle_settings.h"

#include <cmath>
#include <cstring>

#include "foundation/log.h"
#include "framework/media/PakFileFunctions.h"

namespace tovek::tandry {

namespace {

constexpr std::uint32_t normal_blending_bit = 0x00020000u;

// Assembled byte by byte, so neither the alignment of the pointer nor the byte order of the
// machine matters. The bytes 00 00 02 00 give 0x00020000.
std::uint32_t read_u32(const std::uint8_t* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

float read_f32(const std::uint8_t* at) {
    const std::uint32_t bits = read_u32(at);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

}  // namespace

bool parse_particle_settings(const std::uint8_t* bytes, std::size_t size, ParticleEmitterSettings& settings,
                             ParticleMotionUnits units) {
    settings = ParticleEmitterSettings{};
    if (!bytes || size < particle_settings_size)
        return false;
    // Filled aside and copied out only after every check, so a refused record leaves the caller
    // with defaults, not half a record.
    ParticleEmitterSettings read;
    read.normal_blending = (read_u32(bytes) & normal_blending_bit) != 0;
    read.emission = static_cast<std::int32_t>(read_u32(bytes + 4));
    // The order of the pointers is the file order: entry i sits at 8 + 4 * i, so the spread is at
    // 24. Reordering the table changes the format read.
    float* const floats_before_flag[] = {&read.lifetime, &read.particle_life_min, &read.particle_life_max,
                                         &read.direction, &read.spread};
    for (std::size_t i = 0; i < std::size(floats_before_flag); ++i)
        *floats_before_flag[i] = read_f32(bytes + 8 + 4 * i);
    // Bytes 29 to 31 are skipped; the floats resume at 32.
    read.relative = bytes[28] != 0;
    float* const per_hundred[] = {&read.speed_min, &read.speed_max, &read.gravity_min, &read.gravity_max,
                                  &read.radial_acceleration_min, &read.radial_acceleration_max,
                                  &read.tangential_acceleration_min, &read.tangential_acceleration_max};
    // A stored speed of 250 becomes 2.5 per step, or stays 250 when kept as stored.
    for (std::size_t i = 0; i < std::size(per_hundred); ++i)
        *per_hundred[i] = units == ParticleMotionUnits::per_step ? read_f32(bytes + 32 + 4 * i) / 100.0f
                                                                 : read_f32(bytes + 32 + 4 * i);
    // Sixteen floats from offset 64 end exactly at 128, the size checked above.
    float* const rest[] = {&read.size_start,     &read.size_end,       &read.size_variation, &read.spin_start,
                           &read.spin_end,       &read.spin_variation, &read.color_start[0], &read.color_start[1],
                           &read.color_start[2], &read.color_start[3], &read.color_end[0],   &read.color_end[1],
                           &read.color_end[2],   &read.color_end[3],   &read.color_variation, &read.alpha_variation};
    for (std::size_t i = 0; i < std::size(rest); ++i)
        *rest[i] = read_f32(bytes + 64 + 4 * i);
    for (const float* value : floats_before_flag)
        if (!std::isfinite(*value))
            return false;
    for (const float* value : per_hundred)
        if (!std::isfinite(*value))
            return false;
    for (const float* value : rest)
        if (!std::isfinite(*value))
            return false;
    settings = read;
    return true;
}

bool load_particle_settings(const std::string& file_name, ParticleEmitterSettings& settings,
                            ParticleMotionUnits units) {
    // Needed here too, since a failed open returns before the parser makes its own reset.
    settings = ParticleEmitterSettings{};
    const Lumo::PakFilePtr file = Lumo::PakFOpen(file_name, "rb");
    if (!file) {
        warning_log.default_stream() << "Particle settings '" << file_name << "' cannot be opened" << std::endl;
        return false;
    }
    std::uint8_t bytes[particle_settings_size] = {};
    // Elements of one byte make the result a byte count, as the parser expects.
    const std::size_t got = Lumo::PakFRead(bytes, 1, sizeof bytes, file.get());
    if (!parse_particle_settings(bytes, got, settings, units)) {
        warning_log.default_stream() << "Particle settings '" << file_name
                                     << "' refused: shorter than 128 bytes or holding a value that is not a number"
                                     << std::endl;
        return false;
    }
    return true;
}

}  // namespace tovek::tandry
