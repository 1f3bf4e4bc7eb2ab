/*
 * Shows one particle group in a control and moves it on either by calls to update or by the time
 * measured while drawing. Each update notes whether its result still has to be drawn, and
 * describe_look declines to describe the control while auto update needs every frame drawn. When a
 * look is described, a flag keeps on_draw from advancing the particles.
 */
#include "tandry/particles/particles_static.h"

#include <algorithm>
#include <cstdint>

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

void StaticParticles::update(float seconds) {
    // Read before the group is stepped: when the last emitter ends in this step, one more draw is
    // still needed to take its particles off the screen.
    const bool had_emitters = group_.has_emitters();
    group_.update(seconds);
    redraw_asked_ = had_emitters || group_.has_emitters();
    if (redraw_asked_)
        invalidate();
}

void StaticParticles::on_draw(Lumo::Graphics& graphics) {
    if (auto_update_ && !telling_look_) {
        const std::int64_t ms = timer_.elapsed_ms();
        // A gap of 5 ms or less leaves the timer running, so short gaps add up until a later draw
        // uses them. A gap of 250 ms counts as 100, a step of 0.1 seconds, so a long pause does
        // not throw the particles far ahead.
        if (ms > 5) {
            update(static_cast<float>(std::min<std::int64_t>(ms, 100)) / 1000.0f);
            timer_.restart();
        }
    }
    group_.draw(graphics);
}

bool StaticParticles::describe_look(Lumo::DrawnLook& look) const {
    if (drawn_every_update())
        return false;
    telling_look_ = true;
    const bool told = look_.describe(*this, look);
    telling_look_ = false;
    return told;
}

bool StaticParticles::changed_areas(std::vector<Lumo::Rect>& areas) const { return look_.changed_areas(areas); }

}  // namespace tovek::tandry
