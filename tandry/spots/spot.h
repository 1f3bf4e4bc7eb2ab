#pragma once
// Spots: light drawable items that a control places inside itself. A spot is a rectangle in
// the drawing coordinates its owner hands it, a visible flag and four hooks; it takes no input
// and is never a widget. The owner calls draw from its own on_draw and, where the spot
// animates, calculate from its own on_calculate.
//
//     ImageSpot icon;
//     icon.set_image(skin()->find_image("root/hud/icon"));
//     icon.set_rect(Rect2({4, 4}, {16, 16}));
//     icon.draw(graphics);                          // from the owner's on_draw
#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {

class BasicSpot {
public:
    BasicSpot() = default;
    virtual ~BasicSpot() = default;
    BasicSpot(const BasicSpot&) = default;
    BasicSpot& operator=(const BasicSpot&) = default;

    // Moves the rectangle (its size stays); on_position_changed runs also when the position
    // is unchanged.
    void set_position(const math::Point2I& position);
    math::Point2I position() const { return rect_.top_left; }
    // Keeps the position; no hook runs when the size is unchanged.
    void set_dimensions(const math::Dimensions2I& dimensions);
    math::Dimensions2I dimensions() const { return rect_.size(); }
    // The position hook, then the dimensions hook, each only for what changed.
    void set_rect(const math::Rect2& rect);
    const math::Rect2& rect() const { return rect_; }

    void set_visible(bool visible) { visible_ = visible; }
    void hide() { set_visible(false); }
    bool is_visible() const { return visible_; }

    // on_draw when visible.
    void draw(Lumo::Graphics& graphics);
    // on_calculate, visible or not: whether the look changed.
    bool calculate(float seconds);

    // Hooks for derived spots.
    virtual void on_draw(Lumo::Graphics&) {}
    virtual bool on_calculate(float) { return false; }
    virtual void on_position_changed() {}
    virtual void on_dimensions_changed() {}

private:
    math::Rect2 rect_{};
    bool visible_ = true;
};

// An image drawn at the spot's top-left corner (or centred in it), cut to the spot's
// rectangle; at a scale other than 1 it is stretched to the spot's size times the scale. The
// image is not owned.
class ImageSpot : public BasicSpot {
public:
    ImageSpot() = default;

    // The spot's size is not changed.
    void set_image(Lumo::Image* image) { image_ = image; }
    Lumo::Image* image() const { return image_; }
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    void set_centered(bool centered) { centered_ = centered; }
    bool is_centered() const { return centered_; }
    // (0, 0) without an image.
    math::Dimensions2I image_dimensions() const;

    void on_draw(Lumo::Graphics& graphics) override;

private:
    Lumo::Image* image_ = nullptr;
    bool centered_ = false;
    float scale_ = 1.0f;
};

}  // namespace tovek::tandry
