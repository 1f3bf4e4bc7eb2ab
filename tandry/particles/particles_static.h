#pragma once
// A static control that shows particle emitters: it holds one emitter group (stepped by
// update, or by itself with every update of the control when auto update is on) and draws it
// in its on_draw, which only shows it. Clicks pass through it.
//
//     StaticParticles sparkles(&map_screen_root);
//     sparkles.set_dimensions(screen_size);
//     sparkles.add_emitter("root/map/marker_sparkle", marker_position);
//     sparkles.set_auto_update(true);
#include <string>

#include "tandry/controls/piecewise_look.h"
#include "tandry/particles/particles.h"
#include "tandry/controls/static_controls.h"

namespace tovek::tandry {

class StaticParticles : public BasicStatic {
public:
    StaticParticles();
    explicit StaticParticles(Control* parent);
    ~StaticParticles() override;

    // Starts the emitter the common skin describes at the path; null when it names no image
    // or the group is full.
    ParticleEmitter* add_emitter(const std::string& skin_path, const math::Point2I& position);
    ParticleEmitter* add_emitter(const std::string& skin_path, float x, float y);
    ParticleEmitter* spawn(Lumo::Image* image, const ParticleEmitterSettings& settings, float x, float y);
    // Whether the handle is still one of the emitters (it is only compared).
    bool is_alive(const ParticleEmitter* handle) const { return group_.is_alive(handle); }
    void kill_all() { group_.kill_all(); }
    bool has_emitters() const { return group_.has_emitters(); }

    // While on, every update of the control advances the particles by its time step.
    void set_auto_update(bool on) { auto_update_ = on; }
    bool auto_update() const { return auto_update_; }
    // Advances the particles, and asks for a redraw while there are (or were) emitters.
    void update(float seconds);

    void on_calculate(float seconds) override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    bool changed_areas(std::vector<Lumo::Rect>& areas) const override;

private:
    // Its drawing, piece by piece: a change redraws only the pieces that changed.
    mutable tandry::PiecewiseLook look_;
    ParticleEmitterGroup group_{0.0f};
    bool auto_update_ = false;
};

}  // namespace tovek::tandry
