#pragma once
// How large a scalable window opens: a whole-number multiple of the size the program draws
// at, so that its pixels stay sharp.
#include <optional>

#include "platform/geometry.h"

namespace platform {

// The largest whole-number scale at which a window of `client` size covers at most three
// quarters of the work area's width and height (so it stays a window beside the panels and
// leaves room for its frame); 1 when even that is too large. 800 x 600 opens at 1x on the
// usual desktops up to 2560 x 1440, at 2x on 3840 x 2160.
int fitting_window_scale(Size client, const Rect& work_area);

// HARVORA_WINDOW_SCALE, a whole number from 1 to 16 that fixes the scale; nothing when unset
// or not such a number.
std::optional<int> window_scale_from_environment();

}  // namespace platform
