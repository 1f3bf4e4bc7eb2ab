#pragma once
// A track of integer points along which something moves on screen. A path is built point by
// point, or read from a path image: every non-transparent pixel is a point, and the pixel
// values give the order (lowest first with the default order, so a colour gradient is
// followed from its darkest value up; a path in one colour is followed in reading order).
//
//     PositionsPath path(image);                 // from a gradient drawn in an image
//     path.translate(math::Vector2I(100, 40));
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/math_types.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {

// One non-transparent pixel of a path image: its 32-bit ARGB value and where it lies.
struct PathImageEntry {
    std::uint32_t value = 0;
    math::Point2I point;
};

using PathEntryOrder = std::function<bool(const PathImageEntry&, const PathImageEntry&)>;

// a's pixel value below b's, as unsigned numbers.
bool positions_order(const PathImageEntry& a, const PathImageEntry& b);

// Larger images give at most this many points (the first ones in reading order).
inline constexpr std::size_t max_path_image_points = 65536;

class PositionsPath {
public:
    PositionsPath() = default;
    explicit PositionsPath(Lumo::Image* image, const PathEntryOrder& order = positions_order);

    // Replaces the points by those of the image (an empty path for a null image).
    void read_image(Lumo::Image* image, const PathEntryOrder& order = positions_order);

    void push_back(const math::Point2I& point) { points_.push_back(point); }
    void push_front(const math::Point2I& point) { points_.insert(points_.begin(), point); }
    void append(const math::Point2I* points, std::size_t count);
    void clear() { points_.clear(); }

    std::size_t size() const { return points_.size(); }
    bool empty() const { return points_.empty(); }
    // An index at or beyond the size is reported and thrown.
    const math::Point2I& position(std::size_t index) const;

    // Each point moves to origin + (point - origin) x factor, rounded half up.
    void scale(float factor, const math::Point2I& origin);
    void scale(float x_factor, float y_factor, const math::Point2I& origin);
    // A path read from an image mirrors within the image (x becomes width - x - 1); a path
    // built in code mirrors within the box its points span.
    void mirror_horizontally();
    void mirror_vertically();
    void translate(const math::Vector2I& offset);

    // The size of the image the path was read from, (0, 0) for a path built in code.
    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::vector<math::Point2I> points_;
    int width_ = 0;
    int height_ = 0;
    bool from_image_ = false;
};

// Whether every point lies in the rectangle, both edges included; true for an empty path.
bool path_inside_rect(const PositionsPath& path, const math::Point2I& position, const math::Dimensions2I& dimensions);

}  // namespace tovek::tandry
