/*
 * Draws the day clock from values the owner pushes in: day length, time left and weather. The
 * constructor fetches the fixed pictures and ties the pointer's place and angles to live
 * properties, while the weather picture is looked up at the draw after a change. The pointer's
 * angle is worked out from the stored times at each full-size draw, and setting the time left also
 * sounds the closing ticks.
 */
#include "game/controls/whether_time_control.h"

#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const clock_images = "root/whether_time_ctrl/";

// The skin must be loaded before a clock is built, since the constructor comes through here.
Lumo::Image* clock_image(const char* name) { return tandry::skin()->image(std::string(clock_images) + name); }

}  // namespace

WhetherTimeControl::WhetherTimeControl(tandry::Control* parent, const std::string& skin_path)
    : Control(parent, skin_path),
      back_(clock_image("back")),
      fore_(clock_image("fore")),
      small_back_(clock_image("small_back")),
      small_fore_(clock_image("small_fore")),
      pointer_(clock_image("pointer")),
      properties_(std::make_unique<tandry::TandryPropertyHolder>("root/controls/time", false)) {
    using properties::make_property_value_updater;
    using properties::make_value_updater;
    properties_->get_point(
        "rotate_pos", rotate_pos_,
        make_property_value_updater<const math::Point2I&>([this](const math::Point2I& point) { rotate_pos_ = point; }));
    properties_->get_point("rotate_center", rotate_center_,
                           make_property_value_updater<const math::Point2I&>(
                               [this](const math::Point2I& point) { rotate_center_ = point; }));
    properties_->get_float("min_angle", min_angle_, make_value_updater(&min_angle_));
    properties_->get_float("max_angle", max_angle_, make_value_updater(&max_angle_));
}

// Ends the property bindings first, while the fields their updaters write still exist.
WhetherTimeControl::~WhetherTimeControl() { properties_.reset(); }

void WhetherTimeControl::set_time_left(float seconds) {
    time_left_ = seconds;
    if (seconds >= 5.0f)
        return;
    const int second = static_cast<int>(seconds);
    // Calls within one whole second stay silent: 4.9 ticks as second 4, 4.2 does not, 3.9 ticks as
    // 3. As last_tick_ starts at 0, a new clock first given 0.5 does not tick.
    if (second == last_tick_)
        return;
    last_tick_ = second;
    tandry::play_sound("data/sounds/tick", false);
}

void WhetherTimeControl::set_weather(WeatherKind kind) {
    // An unchanged kind keeps its picture, so this may be called every frame without a new lookup.
    if (kind == weather_)
        return;
    weather_ = kind;
    weather_image_ = nullptr;
}

float WhetherTimeControl::pointer_angle() const {
    // A day of no length would divide by zero: the pointer stays at its start.
    if (day_length_ == 0.0f)
        return min_angle_;
    // The share of the day gone by scales the turn: with a length of 120, 30 left and angles 0 to
    // 6.28, the result is 6.28 * 90 / 120 = 4.71, three quarters of the way.
    return min_angle_ + (max_angle_ - min_angle_) * (day_length_ - time_left_) / day_length_;
}

void WhetherTimeControl::on_draw(Lumo::Graphics& graphics) {
    static const char* const kinds[] = {"normal", "sun", "rain"};
    // The range check guards the index into kinds; another kind leaves the picture null and the
    // draws below skip it.
    if (!weather_image_ && weather_ >= 0 && weather_ < 3)
        weather_image_ = clock_image(kinds[weather_]);
    const int width = dimensions().width;
    if (small_) {
        // The front reuses the back's left edge, so the two need equal widths to line up. In a
        // control 200 wide, a back of 64 starts at 136 and a weather picture of 40 at 160.
        const int left = width - small_back_->GetWidth();
        graphics.DrawImage(small_back_, left, 0);
        if (weather_image_)
            graphics.DrawImage(weather_image_, width - weather_image_->GetWidth(), 0);
        graphics.DrawImage(small_fore_, left, 0);
        return;
    }
    // The order makes the layers: the pointer turns over the back, and the weather and the front
    // cover it.
    graphics.DrawImage(back_, 0, 0);
    graphics.DrawImageRotatedF(pointer_, static_cast<float>(rotate_pos_.x), static_cast<float>(rotate_pos_.y),
                               pointer_angle(), static_cast<float>(rotate_center_.x),
                               static_cast<float>(rotate_center_.y));
    if (weather_image_)
        graphics.DrawImage(weather_image_, width - weather_image_->GetWidth(), 0);
    graphics.DrawImage(fore_, 0, 0);
}

bool WhetherTimeControl::describe_look(Lumo::DrawnLook& look) const {
    return look_by_drawing(look);
}

}  // namespace tovek::harvora
