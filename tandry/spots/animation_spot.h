#pragma once
// A spot that plays a frame-animated image: one image holds every frame, and its frame table
// (from the main skin's cache) says where each frame lies and where it sits in the full frame
// box. The spot runs a millisecond clock forward or backward, picks the frame for the time,
// wraps or stops at the end of a pass, and draws the frame with optional additive blending,
// tint, mirroring, scale, rotation, sub-pixel offset and a free 4x4 transform.
//
//     AnimationSpot bee;
//     load_animation_spot(bee, "root/farm/bee");   // position, image, "play_time", "loop", "additive"
//     bee.play();
//     if (bee.calculate(seconds)) invalidate();   // from the owner's on_calculate
//     bee.draw(graphics);                         // from the owner's on_draw
//
// At the end of a pass that does not loop the spot rewinds to time 0 and stops; a stopped spot
// is hidden unless set_hide_when_stopped(false), and then shows its first frame.
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "tandry/skin/animation_data.h"
#include "tandry/spots/spot.h"

namespace tovek::tandry {

class AnimationSpot : public BasicSpot {
public:
    static constexpr int forward = 0;
    static constexpr int backward = 1;

    AnimationSpot();
    ~AnimationSpot() override;
    AnimationSpot(const AnimationSpot&) = delete;
    AnimationSpot& operator=(const AnimationSpot&) = delete;

    // Takes the image's frame table and sizes the spot to its frame box; time, play time and
    // play state stay. Null removes the animation.
    void set_image(Lumo::Image* image);
    Lumo::Image* image() const { return image_; }
    bool has_image() const { return image_ != nullptr; }
    const std::shared_ptr<AnimationData>& frame_data() const { return frame_data_; }
    int frame_count() const { return frame_data_ ? frame_data_->frame_count() : 0; }
    // The frame for the current time.
    int current_frame() const;
    const Lumo::Rect& frame_source_rect() const { return source_rect_; }

    // One pass in seconds; the frame period is the pass over the frame count, rounded, and 100
    // ms when that would be 0 (or when there are no frames).
    void set_play_time(float seconds);
    float play_time() const { return static_cast<float>(play_time_) / 1000.0f; }
    void set_time(float seconds);
    float time() const { return static_cast<float>(time_) / 1000.0f; }

    // From time 0; only with an image.
    void play();
    // Rewinds to time 0.
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool is_playing() const { return playing_ && !paused_; }
    bool is_stopped() const { return stopped_; }

    void set_loop(bool loop) { looped_ = loop; }
    bool is_looped() const { return looped_; }
    // forward or backward; any other direction fails at the next advance.
    void set_direction(int direction) { direction_ = direction; }
    int direction() const { return direction_; }
    void set_mirrored(bool mirrored) { mirrored_ = mirrored; }
    bool is_mirrored() const { return mirrored_; }
    void set_additive(bool additive) { additive_ = additive; }
    bool is_additive() const { return additive_; }
    void set_hide_when_stopped(bool hide) { hide_when_stopped_ = hide; }
    bool hides_when_stopped() const { return hide_when_stopped_; }

    void set_color(const Lumo::Color& color) { color_ = color; }
    const Lumo::Color& color() const { return color_; }
    // 0..1 into the colour's alpha, rounded and held to 0..255.
    void set_alpha(float alpha);
    float alpha() const;
    void set_rotation(float radians) { rotation_ = radians; }
    float rotation() const { return rotation_; }
    // About the centre of the frame box.
    void set_scale(float scale) { scale_ = scale; }
    float scale() const { return scale_; }
    // The whole part becomes the position, the fraction the sub-pixel offset.
    void set_float_position(const math::Point2F& position);
    math::Point2F float_position() const;
    void set_matrix(const math::Matrix4F& matrix);
    const math::Matrix4F& matrix() const { return matrix_; }

    // Takes the other spot's image, play time, loop, additive flag, alpha, hide-when-stopped,
    // direction, dimensions, float position, rotation, scale and matrix; not its mirroring,
    // its tint or its play state (this spot ends up not playing, at time 0).
    void copy_from(const AnimationSpot& source);
    virtual std::unique_ptr<AnimationSpot> clone() const;

    void on_draw(Lumo::Graphics& graphics) override;
    // Advances the clock; true when the frame changed or a pass ended.
    bool on_calculate(float seconds) override;
    // Clears the sub-pixel offset.
    void on_position_changed() override;

private:
    bool update_shown_frame();
    math::Matrix4F draw_transform() const;
    void draw_frame(Lumo::Graphics& graphics);

    Lumo::Image* image_ = nullptr;
    std::shared_ptr<AnimationData> frame_data_;
    int time_ = 0;
    int play_time_ = 0;
    int frame_period_ = 0;
    Lumo::Rect source_rect_;
    int shown_frame_ = -1;
    bool playing_ = false;
    bool stopped_ = false;
    bool paused_ = false;
    bool looped_ = false;
    bool mirrored_ = false;
    bool additive_ = false;
    bool hide_when_stopped_ = true;
    int direction_ = forward;
    Lumo::Color color_{255, 255, 255, 255};
    float rotation_ = 0.0f;
    float scale_ = 1.0f;
    math::Vector2F sub_pixel_{0.0f, 0.0f};
    math::Matrix4F matrix_;
    bool matrix_is_identity_ = true;
};

// Places the spot and gives it the image, "play_time", "loop" and "additive" of the main
// skin's entry at the path. A missing image or play time is reported and thrown.
void load_animation_spot(AnimationSpot& spot, const std::string& skin_path);

}  // namespace tovek::tandry
