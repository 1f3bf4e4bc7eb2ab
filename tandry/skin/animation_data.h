#pragma once
// Frame tables of frame-animated images: where each frame lies in the image and where it sits
// inside the animation's full frame box. A table is either cut as an even grid from the
// image's rows and columns, or read from the pre-built "_anim.dat" file beside the image.
//
// "_anim.dat" is an object stream: reserved byte, int32 count (-2 marks that the count follows
// in the next int32), count records {reserved byte, source left, top, right, bottom, offset
// x, y}, then the frame box width and height.
#include <memory>
#include <string>
#include <vector>

#include "foundation/math_types.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {

struct AnimationFrame {
    math::Point2I offset{0, 0};  // of the source rectangle inside the full frame box
    math::Rect2 source{math::Point2I(0, 0), math::Dimensions2I(0, 0)};  // exclusive bottom-right
};

class AnimationData {
public:
    virtual ~AnimationData() = default;
    virtual int frame_count() const;
    virtual const math::Dimensions2I& frame_size() const;
    // The frame at the index; an index at or past the count gives an empty frame.
    virtual const AnimationFrame& frame(unsigned index) const;

protected:
    std::vector<AnimationFrame> frames_;
    math::Dimensions2I frame_size_{0, 0};
};

// Frames numbered down the first column, then down the next. A grid with no column or no row
// is empty.
class AnimationRegularData : public AnimationData {
public:
    explicit AnimationRegularData(const Lumo::Image* image);
    // grid: (columns, rows).
    AnimationRegularData(const math::Dimensions2I& image_size, const math::Dimensions2I& grid);

private:
    void build(const math::Dimensions2I& image_size, const math::Dimensions2I& grid);
};

class AnimationOptimizedData : public AnimationData {
public:
    AnimationOptimizedData() = default;
    void add_frame(const AnimationFrame& frame) { frames_.push_back(frame); }
    void set_frame_size(const math::Dimensions2I& size) { frame_size_ = size; }

    // False (and an empty table) for a missing file, and for one that is damaged: a count that
    // is negative without being the marker or larger than the file can hold, or a file that
    // ends early.
    bool load(const std::string& path);
    // Writes the table whole or leaves the old file; false when it could not be written.
    bool save(const std::string& path) const;
};

}  // namespace tovek::tandry
