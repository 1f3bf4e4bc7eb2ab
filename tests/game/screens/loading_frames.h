#pragma once
// What a frame of a loading screen shows where its percentage text lies over its progress bar:
// the colours of the pixels inside both rectangles, the bar's rounded rim left out. The bar's
// empty trough is of one colour, so a single colour there means the bar hides the text.
//
//     const Rect2 overlap = loading_frames::text_over_bar(text_rect, bar_rect);
//     EXPECT_EQ(loading_frames::colours(frame, overlap).size(), 1u);
#include <cstdint>
#include <set>

#include "foundation/math_types.h"
#include "tests/support/picture_files.h"

namespace loading_frames {

// The part of the text's rectangle inside the bar, without the bar's rim.
inline tovek::math::Rect2 text_over_bar(const tovek::math::Rect2& text, const tovek::math::Rect2& bar) {
    constexpr int rim_x = 14;  // the rounded ends
    constexpr int rim_y = 4;   // the edge of the trough
    const tovek::math::Rect2 inside(tovek::math::Point2I(bar.left() + rim_x, bar.top() + rim_y),
                                    tovek::math::Dimensions2I(bar.width() - 2 * rim_x, bar.height() - 2 * rim_y));
    return text.intersection(inside);
}

// The colours of the frame's pixels inside the rectangle.
inline std::set<std::uint32_t> colours(const displaytest::Picture& frame, const tovek::math::Rect2& area) {
    std::set<std::uint32_t> found;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            found.insert(frame.argb[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFFu);
    return found;
}

}  // namespace loading_frames
