#pragma once
// The drawing wrapper that screens and skins keep for a mesh animation: the animation (shared,
// several wrappers may show one), its own clock, position, scale, colour and mirroring, and
// optionally a parent wrapper whose named transformation it hangs on.
//
//     AnimationRender render;
//     render.set_animation(animation);
//     render.add_time(seconds);            // every update
//     render.draw(graphics);               // every frame
//
// The parent is not owned: it must outlive the attachment (detach() ends it).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "tandry/a3d/picture_changes.h"

namespace Lumo {
class Graphics;
}

namespace tovek::tandry::a3d {

class Animation;

class AnimationRender {
public:
    // Draws the animation at its time through the wrapper matrix; nothing without one.
    void draw(Lumo::Graphics& graphics);

    void add_time(float seconds) { time_ += seconds; }
    void set_time(float time) { time_ = time; }
    float time() const { return time_; }
    void set_position(float x, float y) {
        x_ = x;
        y_ = y;
    }
    void set_position(const math::Point2F& position) { set_position(position.x, position.y); }
    math::Point2F position() const { return math::Point2F(x_, y_); }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    void set_colour(int red, int green, int blue, int alpha) { colour_ = Lumo::Color(red, green, blue, alpha); }
    const Lumo::Color& colour() const { return colour_; }
    // Mirrored: x is turned over.
    void set_mirrored(bool mirrored) { mirrored_ = mirrored; }
    bool is_mirrored() const { return mirrored_; }
    // -1 draws each material in its own draw mode.
    void set_draw_mode(int mode) { draw_mode_ = mode; }
    int draw_mode() const { return draw_mode_; }
    // -1 draws every chunk, another value only the chunks of materials of that draw mode.
    void set_mode_filter(int filter) { mode_filter_ = filter; }
    int mode_filter() const { return mode_filter_; }

    void set_animation(std::shared_ptr<Animation> animation) {
        animation_ = std::move(animation);
        changes_.forget();
        changes_of_ = nullptr;
    }
    bool has_animation() const { return animation_ != nullptr; }
    const std::shared_ptr<Animation>& animation() const { return animation_; }

    // Hangs the wrapper on the parent's named transformation of that name.
    void attach(AnimationRender* parent, const std::string& node_name) {
        parent_ = parent;
        parent_node_ = node_name;
    }
    void detach() { attach(nullptr, std::string()); }
    AnimationRender* parent() const { return parent_; }

    // scale (x turned over when mirrored) x translation(x, y, 0), then with a parent its named
    // matrix at its time, its scale and its position (not its mirroring nor its own parent).
    math::Matrix4F matrix() const;
    // The animation's box at the wrapper's time taken through the wrapper matrix; all zeros
    // without an animation.
    math::Box2F bounds() const;
    // The colour of the animation at the point (x turned over when mirrored), in the
    // animation's own coordinates: position and scale are not applied. 0 without an animation.
    std::uint32_t hit_test(const math::Point2I& point) const;
    // An animation is set and its end is before the wrapper's time.
    bool is_finished() const;
    // Where what draw() draws now differs from what it drew at the last call (the first call,
    // and one after the animation changed, give `whole`), in the coordinates drawn into.
    // Redrawing only there gives the picture draw() draws now (PictureChanges).
    PictureChange take_changes(std::vector<Lumo::Rect>& areas);

private:
    float time_ = 0.0f;
    float x_ = 0.0f;
    float y_ = 0.0f;
    float scale_ = 1.0f;
    Lumo::Color colour_{255, 255, 255, 255};
    bool mirrored_ = false;
    std::shared_ptr<Animation> animation_;
    AnimationRender* parent_ = nullptr;
    std::string parent_node_;
    int draw_mode_ = -1;
    int mode_filter_ = -1;
    PictureChanges changes_;
    const Animation* changes_of_ = nullptr;
};

}  // namespace tovek::tandry::a3d
