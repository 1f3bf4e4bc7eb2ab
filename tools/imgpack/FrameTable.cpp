/*
 * Turns a picture whose frames stand in one column into a table of source rectangles and offsets,
 * and checks such tables. CutFrames validates its arguments, takes one cell per frame from top to
 * bottom and narrows it by the crop; for trimming, DrawnPart finds the visible pixels. The
 * finished table then goes through FrameTableFaults, which can also be called alone on any table.
 */
#include "tools/imgpack/FrameTable.h"

#include <algorithm>

#include "tools/table_reader/table_reader.h"

namespace imgpack {

namespace {

using tovek::math::Dimensions2I;
using tovek::math::Point2I;
using tovek::math::Rect2;

std::string RectText(const Rect2& rect) {
    return std::to_string(rect.left()) + "," + std::to_string(rect.top()) + " to " + std::to_string(rect.right()) + "," +
           std::to_string(rect.bottom());
}

// The smallest rectangle of the cell holding a pixel that is not fully transparent; nothing
// for an empty cell.
std::optional<Rect2> DrawnPart(const Lumo::ImageLib::Image& picture, const Rect2& cell) {
    // Starts inside out, so the first drawn pixel sets all four edges and an untouched rectangle
    // shows as right <= left. Right and bottom lie one past the last pixel: drawn columns 3 to 5
    // give left 3, right 6 and width 3.
    int left = cell.right(), top = cell.bottom(), right = cell.left(), bottom = cell.top();
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x)
            if ((picture.GetBits()[static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.GetWidth()) +
                                   static_cast<std::size_t>(x)] >>
                 24) != 0) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
            }
    if (right <= left) return std::nullopt;
    return Rect2(Point2I(left, top), Dimensions2I(right - left, bottom - top));
}

}  // namespace

std::optional<tovek::tandry::AnimationOptimizedData> CutFrames(const Lumo::ImageLib::Image& picture, int frames,
                                                               const std::string& crop, std::string& error) {
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    // The test for frames < 1 comes first and keeps zero out of the remainder. 96 rows in 4 frames
    // make cells of 24 rows, with frame 2 starting at row 48.
    if (frames < 1 || height % frames != 0) {
        error = std::to_string(frames) + " frames do not divide the picture's " + std::to_string(height) + " rows";
        return std::nullopt;
    }
    // Stays 0 for full and trim; the parser's lower limit of 1 lets grow > 0 mark the growing crop
    // below.
    long grow = 0;
    if (crop.rfind("grow=", 0) == 0) {
        if (!harvora::tools::ParseInteger(std::string_view(crop).substr(5), 1, 1024, grow)) {
            error = "grow \"" + crop.substr(5) + "\" is not a whole number of pixels from 1 to 1024";
            return std::nullopt;
        }
    } else if (crop != "full" && crop != "trim") {
        error = "unknown crop \"" + crop + "\" (full, grow=<pixels>, trim)";
        return std::nullopt;
    }
    const Dimensions2I box(width, height / frames);
    tovek::tandry::AnimationOptimizedData table;
    table.set_frame_size(box);
    for (int i = 0; i < frames; ++i) {
        const Rect2 cell(Point2I(0, i * box.height), box);
        tovek::tandry::AnimationFrame frame;
        frame.source = cell;
        if (grow > 0) {
            // With grow=10 the frames are 10, 20, 30 pixels wide; in a picture 25 wide, frame 2 is
            // refused.
            frame.source = Rect2(cell.top_left, Dimensions2I(static_cast<int>(grow) * (i + 1), box.height));
            if (frame.source.right() > width) {
                error = "frame " + std::to_string(i) + " (" + RectText(frame.source) + ") leaves the " + std::to_string(width) +
                        " x " + std::to_string(height) + " picture";
                return std::nullopt;
            }
        } else if (crop == "trim") {
            const auto drawn = DrawnPart(picture, cell);
            if (!drawn) {
                error = "frame " + std::to_string(i) + " is empty: nothing to trim to";
                return std::nullopt;
            }
            frame.source = *drawn;
            // A cell starting at row 48 whose drawn part starts at 3,50 gets the offset 3,2.
            frame.offset = Point2I(drawn->left() - cell.left(), drawn->top() - cell.top());
        }
        table.add_frame(frame);
    }
    // Catches what the loop lets through, such as a full crop of a picture with no rows: 0 divides
    // by any frame count and gives an empty box. Only the first fault is reported.
    const auto faults = FrameTableFaults(table, width, height);
    if (!faults.empty()) {
        error = faults.front();
        return std::nullopt;
    }
    return table;
}

std::vector<std::string> FrameTableFaults(const tovek::tandry::AnimationData& table, int width, int height) {
    std::vector<std::string> faults;
    if (table.frame_count() <= 0) faults.push_back("holds no frame");
    const Dimensions2I box = table.frame_size();
    if (box.width <= 0 || box.height <= 0)
        faults.push_back("its frame box " + std::to_string(box.width) + " x " + std::to_string(box.height) + " is empty");
    const Rect2 whole(Point2I(0, 0), Dimensions2I(width, height));
    for (int i = 0; i < table.frame_count(); ++i) {
        const tovek::tandry::AnimationFrame& frame = table.frame(static_cast<unsigned>(i));
        const std::string name = "frame " + std::to_string(i) + " (" + RectText(frame.source) + ")";
        // A frame gets at most one fault. The intersection equals the source only when the source
        // lies wholly inside the picture; touching an edge is allowed, here and in the frame box.
        if (frame.source.width() <= 0 || frame.source.height() <= 0)
            faults.push_back(name + " has no area");
        else if (!(frame.source.intersection(whole) == frame.source))
            faults.push_back(name + " leaves the " + std::to_string(width) + " x " + std::to_string(height) + " picture");
        else if (frame.offset.x < 0 || frame.offset.y < 0 || frame.offset.x + frame.source.width() > box.width ||
                 frame.offset.y + frame.source.height() > box.height)
            faults.push_back(name + " placed at " + std::to_string(frame.offset.x) + "," + std::to_string(frame.offset.y) +
                             " leaves its " + std::to_string(box.width) + " x " + std::to_string(box.height) + " frame box");
    }
    return faults;
}

}  // namespace imgpack
