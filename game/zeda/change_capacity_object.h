#pragma once
// A container (a barrel, a box, the well) drawn with its contents filled up to a level between
// 0 and 1: the contents picture sinks into the container picture as the level drops, cut by the
// container's shape. The shape picture (the mask) gives, by its alpha, how much of the
// contents shows at each pixel; it does not move.
//
//     ChangeCapacityObject barrel(storage_picture, water_picture, shape_picture, 40);
//     barrel.set_position({600, 400});
//     barrel.set_progress(water / capacity);
//     barrel.draw(graphics);
//
// A mask whose size differs from the contents picture's is refused with a log line: the
// contents then show without a shape.
#include <cstdint>
#include <memory>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::harvora {

class ChangeCapacityObject {
public:
    // Copies the contents and the mask; dimensions are the mask's size (the contents' when the
    // mask is refused or missing); level 0 at (0, 0). The container picture is not owned.
    ChangeCapacityObject(Lumo::Image* container, Lumo::Image* contents, Lumo::Image* mask,
                         std::int32_t progress_height);
    ~ChangeCapacityObject();
    ChangeCapacityObject(const ChangeCapacityObject&) = delete;
    ChangeCapacityObject& operator=(const ChangeCapacityObject&) = delete;

    // Nothing when the level equals the one shown; else the level, clamped to 0..1 (a level
    // that is not a number counts as 0), is shown. The comparison comes before the clamping:
    // a level out of range is never equal to the one shown, and giving it again rebuilds.
    void set_progress(float level);
    float progress() const { return level_; }
    void set_position(const math::Point2I& position) { position_ = position; }
    const math::Point2I& position() const { return position_; }
    const math::Dimensions2I& dimensions() const { return dimensions_; }
    std::int32_t progress_height() const { return progress_height_; }
    Lumo::Image* storage_image() const { return container_; }
    // The contents as shown: shifted down by the sink, with the mask's alpha applied.
    const std::shared_ptr<Lumo::MemoryImage>& fill_image() const { return fill_; }
    // How often the fill picture was built.
    std::uint64_t rebuilds() const { return rebuilds_; }

    // The container, then the fill picture, at the position.
    void draw(Lumo::Graphics& graphics);

private:
    void rebuild();

    Lumo::Image* container_;
    std::unique_ptr<Lumo::MemoryImage> contents_;
    std::unique_ptr<Lumo::MemoryImage> mask_;
    std::int32_t progress_height_;
    float level_ = 0.0f;
    math::Point2I position_{0, 0};
    math::Dimensions2I dimensions_{0, 0};
    std::shared_ptr<Lumo::MemoryImage> fill_;
    std::uint64_t rebuilds_ = 0;
};

}  // namespace tovek::harvora
