#pragma once
// The program's own two hand cursors, drawn in code: 32 x 32, white with a black outline.
// The hand points up with its index finger (hotspot at the fingertip); the dragging hand is
// open with four fingers up (hotspot in the middle of the hand).
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

namespace Lumo {

struct CursorPicture {
    int width = 0;
    int height = 0;
    // 0xAARRGGBB, top row first: transparent, opaque black or opaque white.
    std::vector<std::uint32_t> argb;
    platform::Point hotspot;
};

CursorPicture HandCursorPicture();      // hotspot (11, 4)
CursorPicture DraggingCursorPicture();  // hotspot (15, 10)

}  // namespace Lumo
