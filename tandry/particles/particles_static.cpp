#include "tandry/particles/particles_static.h"

namespace tovek::tandry {

StaticParticles::StaticParticles() { set_mouse_transparent(true); }

StaticParticles::StaticParticles(Control* parent) : BasicStatic(parent, "") { set_mouse_transparent(true); }

StaticParticles::~StaticParticles() = default;

ParticleEmitter* StaticParticles::add_emitter(const std::string& skin_path, const math::Point2I& position) {
    return group_.spawn_from_skin(skin_path, position);
}

ParticleEmitter* StaticParticles::add_emitter(const std::string& skin_path, float x, float y) {
    return group_.spawn_from_skin(skin_path, x, y);
}

ParticleEmitter* StaticParticles::spawn(Lumo::Image* image, const ParticleEmitterSettings& settings, float x,
                                        float y) {
    return group_.spawn(image, settings, x, y);
}

// What moved is marked by the control's look (describe_look): only the particles that changed.
void StaticParticles::update(float seconds) { group_.update(seconds); }

void StaticParticles::on_calculate(float seconds) {
    if (auto_update_)
        update(seconds);
}

void StaticParticles::on_draw(Lumo::Graphics& graphics) { group_.draw(graphics); }

bool StaticParticles::describe_look(Lumo::DrawnLook& look) const { return look_.describe(*this, look); }

bool StaticParticles::changed_areas(std::vector<Lumo::Rect>& areas) const { return look_.changed_areas(areas); }

}  // namespace tovek::tandry
