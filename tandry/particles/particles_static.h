#pragma once
// A static control that shows particle emitters: it holds one emitter group, stepped by update,
// or, when auto update is on, by its drawing itself: each draw advances the particles by the
// time since the last advance on the control's timer (more than 5 ms, at most 100 ms). The
// particles' random numbers and timing reach nothing but their pictures. Clicks pass through it.
//
//     StaticParticles sparkles(&map_screen_root);
//     sparkles.set_dimensions(screen_size);
//     sparkles.add_emitter("root/map/marker_sparkle", marker_position);
//     sparkles.set_auto_update(true);
#include <string>

#include "foundation/helpers.h"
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

    // While on, every draw advances the particles by the time measured on the control's timer.
    void set_auto_update(bool on) { auto_update_ = on; }
    bool auto_update() const { return auto_update_; }
    // Advances the particles, and asks for a redraw while there are (or were) emitters.
    void update(float seconds);

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    bool changed_areas(std::vector<Lumo::Rect>& areas) const override;

private:
    // Its drawing, piece by piece: a change redraws only the pieces that changed.
    mutable tandry::PiecewiseLook look_;
    // An auto-updating control with emitters is drawn at every update: only its drawing moves
    // them on.
    bool drawn_every_update() const { return auto_update_ && (group_.has_emitters() || redraw_asked_); }

    ParticleEmitterGroup group_{0.0f};
    bool auto_update_ = false;
    // Set by an update that had emitters before or after it: the next draw shows the change.
    bool redraw_asked_ = false;
    // True while the look is told by drawing into a fingerprint, which must not advance.
    mutable bool telling_look_ = false;
    TickTimer timer_;
};

}  // namespace tovek::tandry
