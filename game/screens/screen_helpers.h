#pragma once
// Small pieces shared by the game's screens: names crossing between the profile files'
// narrow bytes and the widgets' wide texts through the code page, and the live "dimensions"
// property of a screen group that sizes the screen's root control.
#include <memory>
#include <string>

#include "foundation/math_types.h"

namespace Lumo {
class Graphics;
class Image;
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class AnimationSpot;
class BasicScreen;
class TandryPropertyHolder;
}  // namespace tovek::tandry

namespace tovek::harvora {

std::wstring widened(const std::string& text);
// A character the code page cannot narrow becomes '?'.
std::string narrowed(const std::wstring& text);

// Reads "dimensions" (default: the root control's background picture size, 800 by 600
// without one) with an updater that resizes the screen's root control.
void bind_screen_dimensions(tandry::TandryPropertyHolder& holder, tandry::BasicScreen& screen);

// Fills the window with opaque black; the drawing colour is kept.
void fill_window_black(Lumo::Graphics& graphics, int width, int height);

// The screen is the top of its screen system (false once the system has gone).
bool is_top_screen(const tandry::BasicScreen& screen);

// A bug of the loading screen's types (the list "bugs" of "root/loading", "snail" by default),
// picked with the game's random numbers, walking: its "move/right" picture from the game's
// image cache under the group, with the play time of "root/bugs/<type>/anims/move", looping
// and playing. Facing left it walks on a mirrored copy of the whole picture (the frames in
// reverse column order, each turned), facing right on the picture itself; the picture it walks
// on gets the frame grid of that group. Empty when the list is empty or the picture is missing.
struct WalkingBug {
    std::shared_ptr<tandry::AnimationSpot> spot;
    // Facing right: the cache's picture, shared so the bug keeps it when the group is released.
    std::shared_ptr<Lumo::Image> picture;
    // Facing left: the mirrored copy, the bug's own.
    std::shared_ptr<Lumo::MemoryImage> mirrored_image;
};
WalkingBug make_walking_bug(const std::string& group, bool faces_left);

// Where a loading screen's percentage text of the size goes beside the walking bug at `bug`
// (its frame of the size): right of the bug, centred on its height (halved towards zero).
math::Point2I text_beside_walker(const math::Point2I& bug, const math::Dimensions2I& frame, const math::Dimensions2I& text);

}  // namespace tovek::harvora
