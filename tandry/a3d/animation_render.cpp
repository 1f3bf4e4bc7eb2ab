/*
 * Places a shared animation by folding the wrapper's scale, mirroring and position, and those a
 * parent adds, into one matrix. Drawing, bounds and change tracking all take their placement from
 * that matrix. Hit testing bypasses it and asks the animation directly.
 */
#include "tandry/a3d/animation_render.h"

#include "tandry/a3d/animation.h"

namespace tovek::tandry::a3d {

void AnimationRender::draw(Lumo::Graphics& graphics) {
    if (!animation_) return;
    animation_->render(graphics, matrix(), time_, colour_.red, colour_.green, colour_.blue, colour_.alpha, draw_mode_,
                       mode_filter_);
}

math::Matrix4F AnimationRender::matrix() const {
    math::Matrix4F m = math::Matrix4F::make_identity();
    m.scale(math::Vector4F(mirrored_ ? -scale_ : scale_, scale_, scale_, 1.0f));
    m.translate(math::Vector3F(x_, y_, 0.0f));
    // A parent without an animation still adds its scale and position. With scale 2 and x 10 under
    // such a parent of scale 3 and x 100, a point at x 1 goes to 2, 12, 36 and then 136.
    if (parent_) {
        if (parent_->animation_) m = math::multiply_matrix4f(m, parent_->animation_->named_matrix(parent_node_, parent_->time_));
        m.scale(math::Vector4F(parent_->scale_, parent_->scale_, parent_->scale_, 1.0f));
        m.translate(math::Vector3F(parent_->x_, parent_->y_, 0.0f));
    }
    return m;
}

math::Box2F AnimationRender::bounds() const {
    math::Box2F result;
    result.set(0.0f, 0.0f, 0.0f, 0.0f);
    if (!animation_) return result;
    const math::Box2F box = animation_->dimensions(time_);
    const math::Matrix4F m = matrix();
    const math::Point3F corners[] = {math::Point3F(box.min.x, box.min.y, 0.0f), math::Point3F(box.min.x, box.max.y, 0.0f),
                                     math::Point3F(box.max.x, box.min.y, 0.0f), math::Point3F(box.max.x, box.max.y, 0.0f)};
    // The first corner replaces the zero box; extending that box instead would always pull in the
    // origin. Going through the corners also keeps min below max when mirrored: x from 10 to 20
    // becomes -20 to -10.
    bool first = true;
    for (const math::Point3F& corner : corners) {
        const math::Point3F p = math::transform_point3f(corner, m);
        if (first) {
            result.set(p.x, p.y, p.x, p.y);
            first = false;
        } else {
            result.extend(math::Point2F(p.x, p.y));
        }
    }
    return result;
}

std::uint32_t AnimationRender::hit_test(const math::Point2I& point) const {
    if (!animation_) return 0;
    const float x = static_cast<float>(mirrored_ ? -point.x : point.x);
    return animation_->get_pixel(math::Point2F(x, static_cast<float>(point.y)), time_);
}

PictureChange AnimationRender::take_changes(std::vector<Lumo::Rect>& areas) {
    // The remembered pointer is only compared, never followed, so it need not keep the old
    // animation alive.
    if (animation_.get() != changes_of_) {
        changes_of_ = animation_.get();
        changes_.forget();
    }
    if (!animation_) return PictureChange::whole;
    return changes_.take(*animation_, time_, matrix(), colour_, draw_mode_, mode_filter_, areas);
}

// An animation without controller ranges ends at 0, so it counts as finished once the time is
// above 0.
bool AnimationRender::is_finished() const { return animation_ && animation_->end_time() < time_; }

}  // namespace tovek::tandry::a3d
