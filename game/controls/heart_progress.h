#pragma once
// A row of heart pictures that shows an amount (a life, a plant's water): at most max_hearts
// hearts stand for the full amount, the last heart shrinks with the rest, and the row is
// centred on its position. Its owner draws it.
//
// Language properties of the group given: "max_hearts", "center_offset" (added to the
// position) and "image" (a picture of the game's image cache, group "common"), live.
//
//     HeartProgress life("root/progresses/attack_bug");
//     life.set_max(20);
//     life.set_value(7);
//     life.set_position({400, 300});
//     life.draw(graphics);
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class HeartProgress {
public:
    explicit HeartProgress(const std::string& group);
    ~HeartProgress();
    HeartProgress(const HeartProgress&) = delete;
    HeartProgress& operator=(const HeartProgress&) = delete;

    void set_max(float max) { max_ = max; }
    void set_value(float value) { value_ = value; }
    void set_position(const math::Point2I& position) { position_ = position; }
    // Kept within 0..1.
    void set_alpha(float alpha);
    float alpha() const { return alpha_; }
    int max_hearts() const { return max_hearts_; }
    Lumo::Image* image() const { return image_.get(); }

    // Nothing without a picture, with fewer than one heart allowed, or fully transparent.
    void draw(Lumo::Graphics& graphics);

private:
    float max_ = 0.0f;
    float value_ = 0.0f;
    int max_hearts_ = 0;
    float alpha_ = 1.0f;
    math::Point2I position_{0, 0};
    math::Vector2I center_offset_{0, 0};
    std::shared_ptr<Lumo::Image> image_;
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
};

}  // namespace tovek::harvora
