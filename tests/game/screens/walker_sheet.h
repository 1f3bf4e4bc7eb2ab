#pragma once
// A walking bug's picture of two frames facing right, 20 x 16 each, side by side, told apart
// by the edge on their left: red on the first, green on the second, blue elsewhere. A bug
// facing left walks on the whole picture mirrored, so its first frame is the second one
// turned, the green edge on its right.
//
//     walker_sheet::make_the_loading_walker(game_);
//     EXPECT_EQ(walker_sheet::edges_at(frame(), spot.position()), walker_sheet::first_frame_facing_left);
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "foundation/math_types.h"
#include "tests/game/screens/game_driver.h"
#include "tests/support/picture_files.h"

namespace walker_sheet {

constexpr int frame_width = 20;
constexpr int frame_height = 16;
// RGB, as frames of the window are compared.
constexpr std::uint32_t blue = 0x0000FFu;
constexpr std::uint32_t red = 0xFF0000u;
constexpr std::uint32_t green = 0x00FF00u;

inline displaytest::Picture two_frames() {
    displaytest::Picture sheet;
    sheet.width = 2 * frame_width;
    sheet.height = frame_height;
    sheet.argb.assign(static_cast<std::size_t>(sheet.width) * sheet.height, 0xFF000000u | blue);
    for (int y = 0; y < frame_height; ++y) {
        for (int x = 0; x < 3; ++x) {
            sheet.argb[static_cast<std::size_t>(y) * sheet.width + x] = 0xFF000000u | red;
            sheet.argb[static_cast<std::size_t>(y) * sheet.width + frame_width + x] = 0xFF000000u | green;
        }
    }
    return sheet;
}

// Makes the sheet the walk of "test_walker", a bug the sample does not ship, and that bug the
// one the loading screens walk. One pass takes longer than a test: the first frame stays.
inline void make_the_loading_walker(game_screens_test::GameDriver& game) {
    using game_screens_test::GameDriver;
    GameDriver::set_language_property("root/loading", "bugs", "test_walker");
    GameDriver::set_language_property("root/bugs/test_walker/anims/move", "anim_cols", "2");
    GameDriver::set_language_property("root/bugs/test_walker/anims/move", "play_time", "100");
    game.write_png("data/bugs/test_walker/move/right.png", two_frames());
}

// The colours one pixel inside the left and the right edge of a frame, in its middle row.
struct Edges {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    bool operator==(const Edges&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Edges& edges) {
    return out << std::hex << "left " << edges.left << ", right " << edges.right << std::dec;
}

// The edges of the frame whose top left corner lies at `at` in a frame of the window.
inline Edges edges_at(const displaytest::Picture& window, const tovek::math::Point2I& at) {
    const auto pixel = [&window](int x, int y) {
        return window.argb.at(static_cast<std::size_t>(y) * window.width + x) & 0xFFFFFFu;
    };
    const int y = at.y + frame_height / 2;
    return Edges{pixel(at.x + 1, y), pixel(at.x + frame_width - 2, y)};
}

// The first frame as each walker shows it.
inline constexpr Edges first_frame_facing_right{red, blue};
inline constexpr Edges first_frame_facing_left{blue, green};

}  // namespace walker_sheet
