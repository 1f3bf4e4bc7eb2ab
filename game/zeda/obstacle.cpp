/*
 * Draws an obstacle's picture and saves and restores its record. The picture pointer is not part
 * of the record: it is looked up from the image name whenever that name is set, so a restored
 * obstacle finds its picture again.
 */
#include "game/zeda/obstacle.h"

#include <string>

#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "framework/display/Graphics.h"
#include "game/world/record_checks.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

Lumo::Image* obstacle_picture(const std::string& name) {
    // Without a skin the obstacle simply has no picture and draw does nothing.
    tandry::Skin* skin = tandry::skin();
    return skin ? skin->find_image(Obstacle::image_root + name) : nullptr;
}

}  // namespace

Obstacle::Obstacle() = default;

Obstacle::Obstacle(const math::Point2I& position, const math::Dimensions2I& dimensions, const std::string& image_name,
                   const math::Vector2I& image_offset)
    : position_(position), dimensions_(dimensions), image_name_(image_name), image_offset_(image_offset) {
    image_ = obstacle_picture(image_name_);
}

void Obstacle::draw(Lumo::Graphics& graphics) {
    if (image_) graphics.DrawImage(image_, position_.x + image_offset_.x, position_.y + image_offset_.y);
}

void Obstacle::set_image_name(const std::string& name) {
    image_name_ = name;
    image_ = obstacle_picture(image_name_);
}

void write_obstacle(io::OStream& out, const Obstacle& obstacle) {
    // read_obstacle takes the fields in exactly this order; a change here needs the same change
    // there and a new version.
    out << std::int32_t(0) << obstacle.position() << obstacle.dimensions() << obstacle.draw_priority_offset()
        << obstacle.image_name() << obstacle.image_offset();
}

void read_obstacle(io::IStream& in, Obstacle& obstacle) {
    std::int32_t version = 0;
    if (!read_record_version(in, "Obstacle", 0, version)) return;
    // Everything is read into locals first and the setters run only after the last check, so a
    // failed stream leaves the obstacle untouched.
    math::Point2I position(0, 0);
    math::Dimensions2I dimensions(0, 0);
    std::int32_t offset = 0;
    in >> position >> dimensions >> offset;
    if (in.failed()) return;
    std::string name;
    if (!read_record_string(in, "Obstacle image name", Obstacle::max_image_name, name)) return;
    math::Vector2I image_offset(0, 0);
    in >> image_offset;
    if (in.failed()) return;
    obstacle.set_position(position);
    obstacle.set_dimensions(dimensions);
    obstacle.set_draw_priority_offset(offset);
    obstacle.set_image_offset(image_offset);
    obstacle.set_image_name(name);
}

}  // namespace tovek::harvora
