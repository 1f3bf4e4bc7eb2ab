#pragma once
// The day clock of the farm view: a pointer turns from a start angle to an end angle as the
// day runs out, a picture shows the day's weather, and in the last five seconds the sound
// "data/sounds/tick" plays once a whole second. The small form shows the back, the weather and
// the front against the right edge, without pointer.
//
// Pictures: "root/whether_time_ctrl/" back, fore, small_back, small_fore, pointer and the
// weather's normal, sun or rain. The language group "root/controls/time" places the pointer
// ("rotate_pos", "rotate_center", "min_angle", "max_angle" in radians), live.
//
//     WhetherTimeControl clock(&root, "root/game_screen/whether_time_ctrl");
//     clock.set_day_length(farm.day_length());
//     clock.set_time_left(farm.time_left());       // every frame
//     clock.set_weather(farm.weather());
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "game/world/weather.h"
#include "tandry/controls/control.h"

namespace tovek::tandry {
class TandryPropertyHolder;
}

namespace tovek::harvora {

class WhetherTimeControl : public tandry::Control {
public:
    WhetherTimeControl(tandry::Control* parent, const std::string& skin_path);
    ~WhetherTimeControl() override;

    void set_day_length(float seconds) { day_length_ = seconds; }
    // Below 5 seconds, a new whole second plays the tick once.
    void set_time_left(float seconds);
    // A new kind drops the weather picture; the next draw loads the kind's picture (none for
    // a kind other than 0 normal, 1 sun, 2 rain).
    void set_weather(WeatherKind kind);
    void set_small(bool small) { small_ = small; }

    WeatherKind weather() const { return weather_; }
    bool is_small() const { return small_; }
    float day_length() const { return day_length_; }
    float time_left() const { return time_left_; }
    int last_tick() const { return last_tick_; }
    Lumo::Image* weather_image() const { return weather_image_; }
    // The pointer's turn now, from the start angle to the end angle over the day; the start
    // angle at a day length of 0.
    float pointer_angle() const;
    // The point of the control the pointer turns about.
    math::Point2I pivot() const { return {rotate_pos_.x + rotate_center_.x, rotate_pos_.y + rotate_center_.y}; }

    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    WeatherKind weather_ = weather_normal;
    Lumo::Image* back_;
    Lumo::Image* fore_;
    Lumo::Image* small_back_;
    Lumo::Image* small_fore_;
    Lumo::Image* pointer_;
    Lumo::Image* weather_image_ = nullptr;
    bool small_ = false;
    float day_length_ = 0.0f;
    float time_left_ = 0.0f;
    int last_tick_ = 0;
    math::Point2I rotate_pos_{0, 0};
    math::Point2I rotate_center_{0, 0};
    float min_angle_ = 0.0f;
    float max_angle_ = 6.2831855f;
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
};

}  // namespace tovek::harvora
