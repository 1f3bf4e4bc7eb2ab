#pragma once
// A rectangle of the field that blocks walking, with an optional picture: the fixed obstacles
// of a location, the barrels, boxes, well and pail placed by name when they are bought, and the
// bed of every ridge. Its draw key is its top edge plus its draw priority offset (a ridge's bed
// has -10000, so ridges lie under everything). The picture is the skin's image resource
// "root/obstacles/" + image name, looked up without an error (none when missing); the skin
// keeps it.
//
// Two obstacles are equal when their positions, sizes and draw priority offsets are (the
// picture is not compared): the farm finds a placed obstacle again by this equality.
//
// Record: int32 version 0; position (two int32); dimensions (two int32); draw priority offset
// (int32); image name (string); image offset (two int32).
#include <cstdint>
#include <string>

#include "foundation/math_types.h"
#include "game/zeda/visual_object.h"

namespace Lumo {
class Image;
}

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::harvora {

class Obstacle : public VisualObject {
public:
    // The longest image name a record may hold.
    static constexpr std::int32_t max_image_name = 4096;
    static constexpr const char* image_root = "root/obstacles/";

    // At (0, 0), of size 0 x 0, offset 0, without a picture.
    Obstacle();
    // Draw priority offset 0; the picture is looked up.
    Obstacle(const math::Point2I& position, const math::Dimensions2I& dimensions, const std::string& image_name,
             const math::Vector2I& image_offset);

    int draw_priority() override { return position_.y + draw_priority_offset_; }
    // The picture at the top-left plus the image offset; nothing without a picture.
    void draw(Lumo::Graphics& graphics) override;

    const math::Point2I& position() const { return position_; }
    const math::Dimensions2I& dimensions() const { return dimensions_; }
    std::int32_t draw_priority_offset() const { return draw_priority_offset_; }
    const std::string& image_name() const { return image_name_; }
    const math::Vector2I& image_offset() const { return image_offset_; }
    Lumo::Image* image() const { return image_; }

    void set_position(const math::Point2I& position) { position_ = position; }
    void set_dimensions(const math::Dimensions2I& dimensions) { dimensions_ = dimensions; }
    // Stores the name and looks the picture up again.
    void set_image_name(const std::string& name);
    void set_image_offset(const math::Vector2I& offset) { image_offset_ = offset; }
    void set_draw_priority_offset(std::int32_t offset) { draw_priority_offset_ = offset; }

    friend bool operator==(const Obstacle& a, const Obstacle& b) {
        return a.position_ == b.position_ && a.dimensions_ == b.dimensions_ &&
               a.draw_priority_offset_ == b.draw_priority_offset_;
    }

private:
    math::Point2I position_{0, 0};
    math::Dimensions2I dimensions_{0, 0};
    std::int32_t draw_priority_offset_ = 0;
    std::string image_name_;
    math::Vector2I image_offset_{0, 0};
    Lumo::Image* image_ = nullptr;
};

void write_obstacle(io::OStream& out, const Obstacle& obstacle);
// Reads a record into the obstacle and looks its picture up, or fails the stream with a clear
// error (a version newer than 0, an image name longer than max_image_name) and leaves the
// obstacle as it was.
void read_obstacle(io::IStream& in, Obstacle& obstacle);

}  // namespace tovek::harvora
