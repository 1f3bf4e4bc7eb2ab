#pragma once
// Mouse cursors: the system's shapes and cursors made from 32-bit ARGB pixels.
#include <cstdint>

#include "platform/geometry.h"

namespace platform {

using CursorId = std::uint32_t;  // 0 is "no cursor"

enum class SystemCursor {
    Arrow,
    Hand,
    TextBeam,
    Wait,        // hourglass
    No,          // prohibition sign
    SizeAll,     // four-way arrow
    SizeNESW,    // diagonal north-east to south-west
    SizeNS,      // vertical
    SizeNWSE,    // diagonal north-west to south-east
    SizeWE,      // horizontal
    Crosshair,
};

// The system cursor of that shape (the same id every time; never destroyed by the caller).
CursorId system_cursor(SystemCursor shape);

// A cursor from width * height ARGB pixels (alpha 0 transparent) with its hotspot. 0 for a
// size outside 1 .. 256, no pixels, or a hotspot outside the image.
CursorId create_cursor(const std::uint32_t* argb, int width, int height, Point hotspot);
// false for system cursors and unknown ids. A destroyed current cursor becomes the arrow.
bool destroy_cursor(CursorId cursor);

// The cursor over the program's windows; 0 shows none (like hiding it).
bool set_cursor(CursorId cursor);
CursorId current_cursor();

void show_cursor(bool show);
bool cursor_shown();

}  // namespace platform
