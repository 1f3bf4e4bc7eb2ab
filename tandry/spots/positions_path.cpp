/*
 * Turns an image or hand-added points into an ordered list of integer points, then moves, scales,
 * mirrors and tests that list. Reading an image replaces the whole list and records the image's
 * size, which later mirroring uses as its frame; points added in code have no frame and mirror
 * within their own span. The transforms change the points in place, so their results build on one
 * another.
 */
#include "tandry/spots/positions_path.h"

#include <algorithm>

#include "foundation/log.h"
#include "foundation/reported_exceptions.h"
#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"

namespace tovek::tandry {

bool positions_order(const PathImageEntry& a, const PathImageEntry& b) { return a.value < b.value; }

PositionsPath::PositionsPath(Lumo::Image* image, const PathEntryOrder& order) { read_image(image, order); }

void PositionsPath::read_image(Lumo::Image* image, const PathEntryOrder& order) {
    points_.clear();
    from_image_ = true;
    width_ = image ? image->GetWidth() : 0;
    height_ = image ? image->GetHeight() : 0;
    if (width_ <= 0 || height_ <= 0)
        return;

    // Drawn into a plain 32-bit copy, so every kind of image reads the same way.
    Lumo::MemoryImage copy;
    copy.CreateEmpty(width_, height_);
    copy.ClearPixels();
    Lumo::Graphics graphics(&copy);
    graphics.DrawImage(image, 0, 0);
    const std::uint32_t* bits = copy.GetBits();
    if (!bits)
        return;

    // Entries are gathered in reading order, row by row. Neighbours are compared on the way: if no
    // value differs from the one before it, all are equal and the sort is skipped.
    std::vector<PathImageEntry> entries;
    bool values_differ = false;
    bool capped = false;
    for (int y = 0; y < height_ && !capped; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::uint32_t value = bits[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x];
            // The whole 32-bit value is tested, and ClearPixels made the copy zero beforehand, so
            // pixels the image leaves untouched give no point.
            if (value == 0)
                continue;
            // Checked before adding, so an image with exactly 65536 points is not reported; only
            // one more sets the flag. The break leaves the row and the flag ends the outer loop.
            // The cut comes before sorting, so it keeps the first points by place, not the lowest
            // by value.
            if (entries.size() == max_path_image_points) {
                capped = true;
                break;
            }
            if (!entries.empty() && entries.back().value != value)
                values_differ = true;
            entries.push_back({value, math::Point2I(x, y)});
        }
    }
    if (capped) {
        warning_log.default_stream() << "Path image '" << image->GetFilePath() << "' (" << width_ << " x " << height_
                                     << ") has more than " << max_path_image_points
                                     << " points; the path keeps the first ones" << std::endl;
    }
    // The sort must be stable: pixels of equal value keep their reading order, which makes the
    // path repeatable.
    if (values_differ)
        std::stable_sort(entries.begin(), entries.end(), order);
    points_.reserve(entries.size());
    for (const PathImageEntry& entry : entries)
        points_.push_back(entry.point);
}

void PositionsPath::append(const math::Point2I* points, std::size_t count) {
    if (points)
        points_.insert(points_.end(), points, points + count);
}

const math::Point2I& PositionsPath::position(std::size_t index) const {
    if (index >= points_.size()) {
        throw_runtime_error(SourceLocation{"PositionsPath", 245, "tovek::tandry::PositionsPath::position"},
                            "Attempt to take non-existent positions-path's position");
    }
    return points_[index];
}

void PositionsPath::scale(float factor, const math::Point2I& origin) { scale(factor, factor, origin); }

void PositionsPath::scale(float x_factor, float y_factor, const math::Point2I& origin) {
    // The cast drops the fraction, so adding 0.5 first rounds a positive result to the nearest
    // whole. With origin 10, value 13 and factor 1.5: 10 + 3 x 1.5 + 0.5 = 15.
    auto scaled = [](int value, int centre, float factor) {
        const float origin_value = static_cast<float>(centre);
        return static_cast<int>(origin_value + (static_cast<float>(value) - origin_value) * factor + 0.5f);
    };
    for (math::Point2I& point : points_) {
        point.x = scaled(point.x, origin.x, x_factor);
        point.y = scaled(point.y, origin.y, y_factor);
    }
}

void PositionsPath::mirror_horizontally() {
    if (points_.empty())
        return;
    // Mirroring is sum - x, where sum is the lowest plus the highest column. In an image 10 wide
    // the sum is 9, so column 2 becomes 7; for code-built points spanning 3 to 8 it is 11, so 3
    // and 8 change places.
    int sum = width_ - 1;
    if (!from_image_) {
        const auto [low, high] = std::minmax_element(points_.begin(), points_.end(),
                                                     [](const math::Point2I& a, const math::Point2I& b) { return a.x < b.x; });
        sum = low->x + high->x;
    }
    for (math::Point2I& point : points_)
        point.x = sum - point.x;
}

void PositionsPath::mirror_vertically() {
    if (points_.empty())
        return;
    int sum = height_ - 1;
    if (!from_image_) {
        const auto [low, high] = std::minmax_element(points_.begin(), points_.end(),
                                                     [](const math::Point2I& a, const math::Point2I& b) { return a.y < b.y; });
        sum = low->y + high->y;
    }
    for (math::Point2I& point : points_)
        point.y = sum - point.y;
}

void PositionsPath::translate(const math::Vector2I& offset) {
    for (math::Point2I& point : points_)
        point = point + offset;
}

bool path_inside_rect(const PositionsPath& path, const math::Point2I& position, const math::Dimensions2I& dimensions) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        const math::Point2I& p = path.position(i);
        if (p.x < position.x || p.x > position.x + dimensions.width || p.y < position.y ||
            p.y > position.y + dimensions.height)
            return false;
    }
    return true;
}

}  // namespace tovek::tandry
