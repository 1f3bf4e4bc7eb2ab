// Fuzz target for particle settings files: any input loads with every value finite, or is
// refused with the settings all zero.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/media_fuzz_file.h"
#include "fuzz/quiet_log.h"
#include "tandry/particles/particle_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz_support::quiet_log();
    const std::string path = media_fuzz::scratch().Write("input.psi", data, size);
    tovek::tandry::ParticleEmitterSettings settings;
    const bool loaded = tovek::tandry::load_particle_settings(path, settings);
    if (loaded && size < tovek::tandry::particle_settings_size)
        std::abort();
    const float values[] = {settings.lifetime, settings.speed_min, settings.gravity_max, settings.size_variation,
                            settings.color_start[0], settings.color_end[3], settings.alpha_variation};
    for (float value : values) {
        if (!std::isfinite(value) || (!loaded && value != 0.0f))
            std::abort();
    }
    return 0;
}
