/*
 * Expands two character drawings into 32-bit pixel pictures and registers these with the platform
 * as mouse cursors. The two picture functions only pair a drawing with its hotspot and build the
 * pixels, so they change no shared state. CreateBuiltInCursors hands each picture to the platform
 * and keeps the returned id in the application, whose destructor later destroys the cursor.
 */
#include "framework/app/BuiltInCursors.h"

#include "framework/app/LumoAppBase.h"
#include "platform/cursor.h"

namespace Lumo {

namespace {

constexpr int kCursorSize = 32;
// The top byte is alpha: 00 lets the desktop show through, FF covers it completely.
constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kOutline = 0xFF000000;
constexpr std::uint32_t kFill = 0xFFFFFFFF;

// '.' transparent, '#' outline, 'o' fill.
constexpr const char* kHandArt[kCursorSize] = {
    "................................",
    "................................",
    "................................",
    "................................",
    "..........###...................",
    ".........##o##..................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo#..................",
    ".........#ooo####...............",
    ".........#ooo##o#####...........",
    ".........#ooo#ooo##o#####.......",
    ".........#ooo#ooo#ooo##o##......",
    ".........#ooo#ooo#ooo#ooo#......",
    ".........#ooo#ooo#ooo#ooo#......",
    "......####ooooooooooooooo#......",
    "......#oooooooooooooooooo#......",
    "....###oooooooooooooooooo#......",
    "....#oooooooooooooooooooo#......",
    "....#oooooooooooooooooooo#......",
    "....#oooooooooooooooooooo#......",
    "....#oooooooooooooooooooo#......",
    "....###oooooooooooooooooo#......",
    "......#oooooooooooooooooo#......",
    "......#oooooooooooooooooo#......",
    "......#oooooooooooooooooo#......",
    "......#####ooooooooooooo##......",
    "..........#ooooooooooooo#.......",
    "..........###############.......",
    "................................",
    "................................",
};

// Each row must hold 32 characters. The array bound fixes only the number of rows, while PictureOf
// reads 32 characters of each row without looking for its end.
constexpr const char* kDraggingArt[kCursorSize] = {
    "................................",
    "................................",
    "............###.................",
    "...........##o#####.............",
    "...........#ooo##o##............",
    "........####ooo#ooo#............",
    ".......##o##ooo#ooo####.........",
    ".......#ooo#ooo#ooo##o##........",
    ".......#ooo#ooo#ooo#ooo#........",
    ".......#ooo#ooo#ooo#ooo#........",
    ".......#ooo#ooo#ooo#ooo#........",
    ".......#ooo#ooo#ooo#ooo#........",
    ".......#ooo#ooo#ooo#ooo#........",
    ".......#ooo#ooo#ooo#ooo#........",
    "....####ooo#ooo#ooo#ooo#........",
    "....#oooooooooooooooooo#........",
    "..###oooooooooooooooooo#........",
    "..#oooooooooooooooooooo#........",
    "..#oooooooooooooooooooo#........",
    "..#oooooooooooooooooooo#........",
    "..#oooooooooooooooooooo#........",
    "..#oooooooooooooooooooo#........",
    "..###oooooooooooooooooo#........",
    "....#oooooooooooooooooo#........",
    "....#oooooooooooooooooo#........",
    "....#oooooooooooooooooo#........",
    "....####ooooooooooooooo#........",
    ".......###ooooooooooo###........",
    ".........#ooooooooooo#..........",
    ".........#############..........",
    "................................",
    "................................",
};
// Taking the array by reference keeps its row count in the type, so a drawing declared with
// another count does not compile. Pixels are appended left to right, row after row, so pixel (x,
// y) lies at index y * 32 + x: (11, 4) is at 139.
CursorPicture PictureOf(const char* const (&art)[kCursorSize], platform::Point hotspot)
{
    CursorPicture picture;
    picture.width = kCursorSize;
    picture.height = kCursorSize;
    picture.hotspot = hotspot;
    picture.argb.reserve(kCursorSize * kCursorSize);
    for (const char* row : art) {
        // A character other than '#' and 'o' gives a transparent pixel, not just '.'.
        for (int x = 0; x < kCursorSize; ++x)
            picture.argb.push_back(row[x] == '#' ? kOutline : row[x] == 'o' ? kFill : kClear);
    }
    return picture;
}

// Passes a pointer into the picture's own vector, so the picture must live until the call returns;
// a temporary argument does.
platform::CursorId MakeCursor(const CursorPicture& picture)
{
    return platform::create_cursor(picture.argb.data(), picture.width, picture.height, picture.hotspot);
}

}  // namespace

// Row 4 is the topmost outline row, columns 10 to 12, so (11, 4) is the middle of the fingertip.
CursorPicture HandCursorPicture() { return PictureOf(kHandArt, platform::Point{11, 4}); }

CursorPicture DraggingCursorPicture() { return PictureOf(kDraggingArt, platform::Point{15, 10}); }

void LumoAppBase::CreateBuiltInCursors()
{
    // An id of 0 means no cursor yet. A repeated call therefore makes only what is absent and does
    // not leak the existing ones.
    if (handCursor == 0)
        handCursor = MakeCursor(HandCursorPicture());
    if (draggingCursor == 0)
        draggingCursor = MakeCursor(DraggingCursorPicture());
}

}  // namespace Lumo
