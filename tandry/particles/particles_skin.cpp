// The particle emitters that the common skin describes.
#include <memory>

#include "framework/display/Image.h"
#include "tandry/particles/particles.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// The image named by the skin path; the skin's image cache keeps it alive for the emitters.
Lumo::Image* skin_particle_image(const std::string& skin_path) {
    Skin* skin = common_skin();
    return skin ? skin->image_from_path(skin_path).get() : nullptr;
}

}  // namespace

// The "psi" text is joined straight onto the data folder, with no separator added here.
ParticleEmitterSettings skin_particle_settings(Skin& skin, const std::string& path) {
    ParticleEmitterSettings settings;
    load_particle_settings(data_folder() + skin.string_value(path, "psi"), settings);
    return settings;
}

ParticleEmitter* ParticleEmitterGroup::spawn_from_skin(const std::string& skin_path, float x, float y) {
    Lumo::Image* image = skin_particle_image(skin_path);
    if (!image)
        return nullptr;
    // A non-null image means the common skin exists, because skin_particle_image gives null
    // without one; that is why the skin is dereferenced here with no check of its own.
    return spawn(image, skin_particle_settings(*common_skin(), skin_path), x, y);
}

ParticleEmitter* ParticleEmitterGroup::spawn_from_skin(const std::string& skin_path, const math::Point2I& position) {
    return spawn_from_skin(skin_path, static_cast<float>(position.x), static_cast<float>(position.y));
}

ParticleEmitter* ParticleEmitterGroup::spawn_from_skin(const std::string& skin_path) {
    Skin* skin = common_skin();
    // This check cannot be left to the overload called below, since the position is read from the
    // skin before that overload looks for the image.
    if (!skin)
        return nullptr;
    return spawn_from_skin(skin_path, skin->position(skin_path));
}

void ParticleEmitterGroup::spawn_from_skin(const std::string& skin_path, const std::vector<math::Point2F>& points) {
    Lumo::Image* image = skin_particle_image(skin_path);
    if (!image)
        return;
    // Loaded once before the loop and shared by all the points. An empty list of points still
    // looks up the image and loads the settings, but spawns nothing.
    const ParticleEmitterSettings settings = skin_particle_settings(*common_skin(), skin_path);
    // The handles that spawn returns are dropped, so a caller who needs to follow single emitters
    // has to use the overloads that return one.
    for (const math::Point2F& point : points)
        spawn(image, settings, point.x, point.y);
}

}  // namespace tovek::tandry
