/*
 * Builds the list of source rectangles and offsets that make up an animation's frames, either by
 * cutting an image into an even grid or by reading a frame table from a file. Both ways fill the
 * same frames_ and frame_size_, which the base class's accessors read. The table's load and save
 * share one field order, so a change to either must be made in both.
 */
#include "tandry/skin/animation_data.h"

#include <sstream>

#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "framework/display/Image.h"
#include "framework/media/PakFileFunctions.h"
#include "platform/files.h"
#include "tandry/base/pak_stream.h"

namespace tovek::tandry {

namespace {
// Found in place of the frame count, this value means that the real count follows; load accepts
// both forms.
constexpr std::int32_t count_marker = -2;
// One reserved byte and six 4-byte integers: four edges and an offset's x and y.
constexpr std::int64_t frame_record_bytes = 25;

math::Rect2 corners(const math::Point2I& top_left, const math::Point2I& bottom_right) {
    math::Rect2 rect;
    rect.top_left = top_left;
    rect.bottom_right_corner = bottom_right;
    return rect;
}
}  // namespace

int AnimationData::frame_count() const { return static_cast<int>(frames_.size()); }

const math::Dimensions2I& AnimationData::frame_size() const { return frame_size_; }

// An index past the end gives a shared empty frame instead of failing. A negative int passed here
// turns into a huge unsigned value and ends up there too.
const AnimationFrame& AnimationData::frame(unsigned index) const {
    if (index < frames_.size())
        return frames_[index];
    static const AnimationFrame empty;
    return empty;
}

AnimationRegularData::AnimationRegularData(const Lumo::Image* image) {
    if (image)
        build(math::Dimensions2I(image->GetWidth(), image->GetHeight()),
              math::Dimensions2I(image->GetCols(), image->GetRows()));
}

AnimationRegularData::AnimationRegularData(const math::Dimensions2I& image_size, const math::Dimensions2I& grid) {
    build(image_size, grid);
}

// Frames run down each column before moving right, so the index is column * rows + row. A 100 by
// 60 image with 3 columns and 2 rows has cells of 33 by 30; frame 3 spans (33, 30) to (66, 60),
// and the last pixel column is unused. A grid without columns or rows leaves no frames.
void AnimationRegularData::build(const math::Dimensions2I& image_size, const math::Dimensions2I& grid) {
    frames_.clear();
    frame_size_ = math::Dimensions2I(0, 0);
    const int columns = grid.width;
    const int rows = grid.height;
    if (columns <= 0 || rows <= 0)
        return;
    const int width = image_size.width / columns;
    const int height = image_size.height / rows;
    frame_size_ = math::Dimensions2I(width, height);
    frames_.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (int column = 0; column < columns; ++column)
        for (int row = 0; row < rows; ++row) {
            AnimationFrame frame;
            frame.source = corners(math::Point2I(width * column, height * row),
                                   math::Point2I(width * (column + 1), height * (row + 1)));
            frames_.push_back(frame);
        }
}

bool AnimationOptimizedData::load(const std::string& path) {
    frames_.clear();
    frame_size_ = math::Dimensions2I(0, 0);
    if (!Lumo::PakFileExists(path))
        return false;
    PakIFStream in;
    in.exceptions(0);  // damage is answered with false, not thrown
    in.open(path);
    if (!in.is_open())
        return false;
    std::int8_t reserved = 0;
    std::int32_t count = 0;
    in >> reserved >> count;
    if (count == count_marker)
        in >> count;
    // Checked before reserve, so that a damaged count cannot ask for a huge allocation. The 8
    // bytes are the closing width and height: 3 frames need 3 * 25 + 8 = 83 bytes. The product is
    // taken in 64 bits so that a large count does not overflow.
    const std::int64_t left = in.bytes_left();
    if (in.failed() || count < 0 || left < 0 || static_cast<std::int64_t>(count) * frame_record_bytes + 8 > left) {
        warning_log.default_stream() << "Frame table '" << path << "' is damaged: " << count << " frames in "
                                     << left << " bytes" << std::endl;
        return false;
    }
    frames_.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t left_edge = 0, top = 0, right = 0, bottom = 0, x = 0, y = 0;
        in >> reserved >> left_edge >> top >> right >> bottom >> x >> y;
        AnimationFrame frame;
        frame.source = corners(math::Point2I(left_edge, top), math::Point2I(right, bottom));
        frame.offset = math::Point2I(x, y);
        frames_.push_back(frame);
    }
    std::int32_t width = 0, height = 0;
    in >> width >> height;
    // One test covers the records and the size. Frames already read are dropped, so a failed load
    // leaves the table empty.
    if (in.failed()) {
        frames_.clear();
        warning_log.default_stream() << "Frame table '" << path << "' ends early" << std::endl;
        return false;
    }
    frame_size_ = math::Dimensions2I(width, height);
    return true;
}

bool AnimationOptimizedData::save(const std::string& path) const {
    std::stringbuf bytes;
    {
        io::OStream out(&bytes);
        out.write_header();
        // The count is written directly, without the marker.
        out << std::int8_t(0) << static_cast<std::int32_t>(frames_.size());
        for (const AnimationFrame& frame : frames_)
            out << std::int8_t(0) << frame.source.left() << frame.source.top() << frame.source.right()
                << frame.source.bottom() << frame.offset.x << frame.offset.y;
        out << frame_size_.width << frame_size_.height;
    }
    // The block above ends the stream's life before the buffer is read here.
    return platform::write_file_atomic(path, bytes.str());
}

}  // namespace tovek::tandry
