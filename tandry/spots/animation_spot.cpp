/*
 * Plays the frames of one image at a position on the screen. The image supplies a frame table, and
 * the play time is divided by its frame count to give a period per frame, so the image has to be
 * set before the play time. While playing, each calculation step moves the clock in whole
 * milliseconds, and the clock selects the frame and its source rectangle. Drawing only reads that
 * choice and takes one of three routes, depending on the matrix, rotation, scale and sub-pixel
 * offset.
 */
#include "tandry/spots/animation_spot.h"

#include <algorithm>
#include <cmath>

#include "foundation/exception.h"
#include "foundation/profiler.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/Transform2D.h"
#include "tandry/base/draw_utils.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

// Seconds from skins and callers are held to about twelve days either way, so no conversion
// leaves the range of int.
int to_milliseconds(float seconds) {
    const float milliseconds = seconds * 1000.0f + 0.5f;
    // Written as a negated comparison so that NaN, which fails every comparison, also lands here
    // instead of reaching the cast to int.
    if (!(milliseconds > -1e9f))
        return -1000000000;
    return milliseconds < 1e9f ? static_cast<int>(milliseconds) : 1000000000;
}

}  // namespace

AnimationSpot::AnimationSpot() : matrix_(math::Matrix4F::make_identity()) {}

AnimationSpot::~AnimationSpot() = default;

// The main skin supplies a table it may share with other spots; without a skin the spot builds its
// own. The dimensions become those of one frame, and a null image leaves them unchanged.
void AnimationSpot::set_image(Lumo::Image* image) {
    image_ = image;
    if (!image) {
        frame_data_.reset();
    } else if (Skin* main_skin = skin()) {
        frame_data_ = main_skin->get_animation_data(image);
    } else {
        frame_data_ = std::make_shared<AnimationRegularData>(image);
    }
    // With -1 the next update_shown_frame sees a change whatever the frame, and on_draw paints
    // nothing before that.
    shown_frame_ = -1;
    source_rect_ = Lumo::Rect();
    if (frame_data_)
        set_dimensions(frame_data_->frame_size());
}

int AnimationSpot::current_frame() const {
    if (frame_period_ == 0)
        return 0;
    // The clamp matters because the period is rounded. Three frames in 1000 ms give a period of
    // 333, and at 1000 ms the division yields 3, which is held to the last index, 2.
    return std::clamp(time_ / frame_period_, 0, std::max(frame_count() - 1, 0));
}

// Returns true only when a different frame was chosen, and only then refreshes source_rect_.
bool AnimationSpot::update_shown_frame() {
    if (!frame_data_ || frame_count() == 0)
        return false;
    const int frame = current_frame();
    if (frame == shown_frame_)
        return false;
    shown_frame_ = frame;
    const math::Rect2& source = frame_data_->frame(static_cast<unsigned>(frame)).source;
    source_rect_ = Lumo::Rect(source.left(), source.top(), source.width(), source.height());
    return true;
}

// Twelve frames in 1 second give 83.3, rounded to 83 ms each. A period of zero, as with no frames
// yet, becomes 100 ms, so set_image must come first.
void AnimationSpot::set_play_time(float seconds) {
    play_time_ = to_milliseconds(seconds);
    const int frames = frame_count();
    frame_period_ = frames > 0 ? static_cast<int>(static_cast<double>(play_time_) / frames + 0.5) : 0;
    if (frame_period_ == 0)
        frame_period_ = 100;
}

void AnimationSpot::set_time(float seconds) {
    time_ = to_milliseconds(seconds);
    update_shown_frame();
    calculate(0.0f);
}

void AnimationSpot::play() {
    if (!image_)
        return;
    set_time(0.0f);
    playing_ = true;
    stopped_ = false;
    paused_ = false;
}

// Rewinds to time zero, so a stopped spot that is not hidden shows its first frame.
void AnimationSpot::stop() {
    playing_ = false;
    stopped_ = true;
    set_time(0.0f);
}

void AnimationSpot::set_alpha(float alpha) {
    // Rounds and then clamps: 0.5 becomes 128, and alpha() gives back 128/255, which converts to
    // 128 again when copied.
    color_.alpha = std::clamp(static_cast<int>(alpha * 255.0f + 0.5f), 0, 255);
}

float AnimationSpot::alpha() const {
    return color_.alpha == 255 ? 1.0f : static_cast<float>(color_.alpha) / 255.0f;
}

// The cast drops the fraction toward zero: 10.25 splits into 10 and 0.25, -1.5 into -1 and -0.5.
// The fraction is stored last because on_position_changed clears sub_pixel_.
void AnimationSpot::set_float_position(const math::Point2F& position) {
    const int x = static_cast<int>(position.x);
    const int y = static_cast<int>(position.y);
    set_position(math::Point2I(x, y));
    sub_pixel_ = math::Vector2F(position.x - static_cast<float>(x), position.y - static_cast<float>(y));
}

math::Point2F AnimationSpot::float_position() const {
    const math::Point2I p = position();
    return math::Point2F(static_cast<float>(p.x) + sub_pixel_.x, static_cast<float>(p.y) + sub_pixel_.y);
}

void AnimationSpot::on_position_changed() { sub_pixel_ = math::Vector2F(0.0f, 0.0f); }

void AnimationSpot::set_matrix(const math::Matrix4F& matrix) {
    matrix_ = matrix;
    matrix_is_identity_ = matrix.is_identity();
}

// Copies the setup but not the playback: the copy is at time zero, neither playing nor stopped,
// and so is not drawn until play() or stop(). The dimensions follow set_image, which would
// otherwise overwrite them with the frame size.
void AnimationSpot::copy_from(const AnimationSpot& source) {
    playing_ = stopped_ = paused_ = false;
    play_time_ = 0;
    time_ = 0;
    set_image(nullptr);
    if (source.has_image()) {
        set_image(source.image());
        set_play_time(source.play_time());
    }
    set_loop(source.is_looped());
    if (source.is_additive())
        set_additive(true);
    set_alpha(source.alpha());
    set_hide_when_stopped(source.hides_when_stopped());
    set_direction(source.direction());
    set_dimensions(source.dimensions());
    set_float_position(source.float_position());
    set_rotation(source.rotation());
    set_scale(source.scale());
    set_matrix(source.matrix());
}

std::unique_ptr<AnimationSpot> AnimationSpot::clone() const {
    auto copy = std::make_unique<AnimationSpot>();
    copy->copy_from(*this);
    return copy;
}

// The result tells whether the picture changed or playback ended.
bool AnimationSpot::on_calculate(float seconds) {
    if (!image_ || !playing_ || paused_)
        return false;
    const int step = to_milliseconds(seconds);
    if (direction_ == forward) {
        time_ += step;
        if (time_ > play_time_) {
            if (!looped_) {
                set_time(play_time());
                stop();
                return true;
            }
            // A loop restarts at exactly zero and drops the excess: with a play time of 1000, 990
            // plus a step of 33 gives 1023 and then 0.
            time_ = 0;
        }
    } else if (direction_ == backward) {
        time_ -= step;
        if (time_ < 0) {
            if (!looped_) {
                set_time(0.0f);
                stop();
                return true;
            }
            time_ = play_time_;
        }
    } else {
        throw_exception("NOT IMPLEMENTED");
    }
    return update_shown_frame();
}

// Turns and scales about the centre of the full frame box, not of the trimmed picture. With a box
// of 100 by 60, offset (10, 5) and position (200, 100), it moves by (-40, -25), then by (250,
// 130), so the unscaled, unrotated picture starts at (210, 105). Needs frame_data_.
math::Matrix4F AnimationSpot::draw_transform() const {
    const math::Dimensions2I box = frame_data_->frame_size();
    const math::Point2I offset = frame_data_->frame(static_cast<unsigned>(std::max(shown_frame_, 0))).offset;
    const float half_width = static_cast<float>(box.width) / 2.0f;
    const float half_height = static_cast<float>(box.height) / 2.0f;
    const math::Point2F at = float_position();
    math::Matrix4F m = math::Matrix4F::make_identity();
    m.translate(math::Vector3F(static_cast<float>(offset.x) - half_width, static_cast<float>(offset.y) - half_height,
                               0.0f));
    m.scale(math::Vector4F(mirrored_ ? -scale_ : scale_, scale_, scale_));
    m.rotate(math::Matrix3F(math::Vector3F(0.0f, 0.0f, -1.0f), rotation_));
    m.translate(math::Vector3F(at.x + half_width, at.y + half_height, 0.0f));
    return m;
}

void AnimationSpot::on_draw(Lumo::Graphics& graphics) {
    ProfileNode scope("AnimationSpot::on_draw()");
    if (!image_ || !(playing_ || (stopped_ && !hide_when_stopped_)))
        return;
    if (!frame_data_ || shown_frame_ < 0)
        return;  // no frame to show

    // Draw mode, colour and tinting belong to the shared graphics object, so they are saved here
    // and put back after drawing; otherwise later drawing would inherit them.
    const int mode = graphics.GetDrawMode();
    if (additive_)
        graphics.SetDrawMode(1);
    const bool tinted = !Lumo::IsOpaqueWhite(color_);
    const bool old_tint = graphics.GetTintImages();
    const Lumo::Color old_color = graphics.GetColor();
    if (tinted) {
        graphics.SetColor(color_);
        graphics.SetTintImages(true);
    }
    draw_frame(graphics);
    if (additive_)
        graphics.SetDrawMode(mode);
    if (tinted) {
        graphics.SetColor(old_color);
        graphics.SetTintImages(old_tint);
    }
}

void AnimationSpot::draw_frame(Lumo::Graphics& graphics) {
    const Lumo::Rect& source = source_rect_;
    if (!matrix_is_identity_) {
        const math::Matrix4F m = math::multiply_matrix4f(draw_transform(), matrix_);
        DrawImageTransform3F(graphics, image_, source.x, source.y, source.width, source.height, m);
        return;
    }
    if (rotation_ != 0.0f || scale_ != 1.0f || sub_pixel_.x != 0.0f || sub_pixel_.y != 0.0f) {
        // The picture's centre goes through draw_transform to include the frame offset and the
        // sub-pixel position; scale and rotation are then given separately.
        const math::Point3F centre = math::transform_point3f(
            math::Point3F(static_cast<float>(source.width) / 2.0f, static_cast<float>(source.height) / 2.0f, 0.0f),
            draw_transform());
        Lumo::Transform2D transform;
        transform.Scale(mirrored_ ? -scale_ : scale_, scale_);
        transform.RotateRad(rotation_);
        transform.Translate(centre.x, centre.y);
        graphics.DrawImageRegionTransformF(image_, transform, source, 0.0f, 0.0f);
        return;
    }
    const AnimationFrame& frame = frame_data_->frame(static_cast<unsigned>(shown_frame_));
    int offset_x = frame.offset.x;
    // Mirroring swaps the trimmed margins: in a box 100 wide, a picture 60 wide at offset 10 moves
    // to 100 - 10 - 60 = 30.
    if (mirrored_)
        offset_x = frame_data_->frame_size().width - frame.offset.x - source.width;
    const math::Point2I at = position();
    graphics.DrawImageMirrored(image_, at.x + offset_x, at.y + frame.offset.y, source, mirrored_);
}

// Needs the main skin and throws without one. The image is set before the play time because the
// frame period depends on its frame count.
void load_animation_spot(AnimationSpot& spot, const std::string& skin_path) {
    Skin* main_skin = skin();
    if (!main_skin)
        throw_exception("load_animation_spot: there is no main skin");
    spot.set_position(main_skin->position(skin_path));
    spot.set_image(main_skin->image(skin_path));
    spot.set_play_time(main_skin->get_float(skin_path, "play_time"));
    spot.set_loop(main_skin->get_bool(skin_path, "loop"));
    if (main_skin->get_bool(skin_path, "additive"))
        spot.set_additive(true);
}

}  // namespace tovek::tandry
