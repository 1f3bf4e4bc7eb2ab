#pragma once
// The skill bar of the level-up panel (and the experience bar of the statistics bar): a bar
// picture drawn in two tinted parts, the progress reached in the first colour and, after it,
// the preview of the next level in the second, under a glass picture. Its place and its two
// colours are live properties of "root/level_up/progresses/<name>/progress".
//
//     ProgressSpot bar(&panel, "trade");
//     bar.set_value(0.25f);
//     bar.set_next_value(0.5f);     // a quarter of the bar in the second colour
//     bar.draw(graphics);           // from the panel's on_draw
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "tandry/controls/property_spot_holder.h"
#include "tandry/spots/spot.h"

namespace Lumo {
class Graphics;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class Control;
}

namespace tovek::harvora {

// Draws the bar's parts straight into the destination of the graphics at the position (the
// graphics' translation added, rounded): the source columns 0 .. round(W x value) tinted with
// the first colour, then round(W x (next - value)) columns after them tinted with the second.
// Nothing without a bar or while both values are 0 or less. The graphics' clip does not cut
// the parts; the region of a redraw of part of the window does.
void draw_progress_parts(Lumo::Graphics& graphics, Lumo::Image* bar, const math::Point2I& position, float value,
                         float next_value, const Lumo::Color& first, const Lumo::Color& second);

class ProgressSpot : public tandry::BasicSpot {
public:
    ProgressSpot(tandry::Control* owner, const std::string& name);
    ~ProgressSpot() override;
    ProgressSpot(const ProgressSpot&) = delete;
    ProgressSpot& operator=(const ProgressSpot&) = delete;

    void set_value(float value) { value_ = value; }
    void set_next_value(float value) { next_value_ = value; }
    void reset_next_value() { next_value_ = value_; }
    float value() const { return value_; }
    float next_value() const { return next_value_; }
    // Replaces the bar picture (not owned then; null draws no bar).
    void set_progress_image(Lumo::Image* image) { bar_ = image; }
    Lumo::Image* progress_image() const { return bar_; }
    // The outline drawn over the bar at its place, in its own size: the level-up panel's glass
    // for every bar, the statistics bar's experience too.
    Lumo::Image* glass_image() const { return glass_.get(); }
    const Lumo::Color& progress_color() const { return progress_color_; }
    const Lumo::Color& next_progress_color() const { return next_progress_color_; }

    void on_draw(Lumo::Graphics& graphics) override;

private:
    float value_ = 0.0f;
    float next_value_ = 0.0f;
    std::shared_ptr<Lumo::Image> glass_;
    std::shared_ptr<Lumo::Image> own_bar_;
    Lumo::Image* bar_ = nullptr;
    Lumo::Color progress_color_{255, 255, 255};
    Lumo::Color next_progress_color_{255, 0, 0};
    tandry::PropertySpotHolder holder_;
};

}  // namespace tovek::harvora
