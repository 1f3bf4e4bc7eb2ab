/*
 * Each placement starts from the unflipped position and ends in one of three ways: as it stands,
 * pushed back inside the window, or flipped and run through a second pass. The flip state lives in
 * the tooltip, so a balloon that has flipped once takes the flipped branch on later calls.
 */
#include "game/controls/place_tooltip.h"

#include "framework/app/LumoAppBase.h"
#include "tandry/base/startup_settings.h"
#include "tandry/controls/tooltip.h"

namespace tovek::harvora {

namespace {

// The application's window, else the screen size the skins were given.
math::Dimensions2I balloon_window() {
    if (const Lumo::LumoAppBase* app = Lumo::gApplication)
        return math::Dimensions2I(app->width, app->height);
    return tandry::screen_dimensions();
}

}  // namespace

void place_tooltip(tandry::Tooltip& tooltip, int x, int y, int offset) {
    const math::Dimensions2I size = tooltip.dimensions();
    const bool horizontal = tooltip.is_flipped_horizontal();
    const bool vertical = tooltip.is_flipped_vertical();
    if (horizontal || vertical) {
        tooltip.set_position(
            math::Point2I(horizontal ? x - offset : x + offset - size.width, vertical ? y : y - size.height));
        return;
    }
    const math::Dimensions2I window = balloon_window();
    // With a 100 by 50 balloon, x 50, y 80 and offset 20 this gives (-30, 30); the horizontal flip
    // then places it at (30, 30).
    math::Point2I position(x + offset - size.width, y - size.height);
    tooltip.set_position(position);
    bool corrected = false;
    if (position.x + size.width > window.width) {
        position.x = window.width - size.width;
        corrected = true;
    }
    if (position.y + size.height > window.height) {
        position.y = window.height - size.height;
        corrected = true;
    }
    // A push back ends the placement, so flips are considered only for a balloon that needed none.
    if (corrected) {
        tooltip.set_position(position);
        return;
    }
    bool flipped = false;
    if (position.x < 0) {
        tooltip.flip_horizontal();
        flipped = true;
    }
    if (position.y < 0) {
        tooltip.flip_vertical();
        flipped = true;
    }
    if (flipped)
        place_tooltip(tooltip, x, y, offset);
}

}  // namespace tovek::harvora
