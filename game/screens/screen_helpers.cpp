/*
 * Helpers that screens call for text conversion, black filling, sizing and the walking bug of the
 * loading screens. They keep no state of their own; what must live on, such as the bug's pictures,
 * is handed back to the caller.
 */
#include "game/screens/screen_helpers.h"

#include <algorithm>

#include <vector>

#include "foundation/code_page.h"
#include "foundation/game_random.h"
#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "game/base/resource_cache.h"
#include "game/world/mirrored_image.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/screens/root_control.h"
#include "tandry/screens/screen_system.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

// The length is passed explicitly, so the conversion does not depend on a terminating null.
std::wstring widened(const std::string& text) {
    std::wstring wide;
    multibyte_to_wide(text.data(), static_cast<int>(text.size()), wide);
    return wide;
}

std::string narrowed(const std::wstring& text) {
    std::string narrow;
    wide_to_multibyte(text.data(), static_cast<int>(text.size()), narrow);
    return narrow;
}

void fill_window_black(Lumo::Graphics& graphics, int width, int height) {
    const Lumo::Color kept = graphics.GetColor();
    graphics.SetColor(Lumo::Color(0, 0, 0, 255));
    graphics.FillRect(0, 0, width, height);
    graphics.SetColor(kept);
}

void bind_screen_dimensions(tandry::TandryPropertyHolder& holder, tandry::BasicScreen& screen) {
    tandry::ScreenControl* root = screen.control();
    math::Dimensions2I size(800, 600);
    if (const Lumo::Image* background = root->background_image())
        size = math::Dimensions2I(background->GetWidth(), background->GetHeight());
    // The returned value is not used, as the size reaches the control through the updater. The
    // updater keeps the bare root pointer, so the holder must not outlive the screen's control.
    holder.get_dimensions("dimensions", size,
                          properties::make_property_value_updater<const math::Dimensions2I&>(
                              [root](const math::Dimensions2I& dimensions) { root->set_dimensions(dimensions); }));
}

bool is_top_screen(const tandry::BasicScreen& screen) {
    const tandry::ScreenSystem* system = screen.screen_system();
    return system && system->top_screen() == &screen;
}

// The result has a null spot when there is no bug to show, so callers must test it before use. The
// spot is given a bare image pointer, so the other members must be kept as long as the spot.
WalkingBug make_walking_bug(const std::string& group, bool faces_left) {
    tandry::TandryPropertyHolder loading("root/loading", false);
    std::vector<std::string> bugs;
    properties::split_semicolon_list(bugs, loading.get_string("bugs", "snail"));
    WalkingBug walker;
    if (bugs.empty()) return walker;
    // The cast to an unsigned type comes before the remainder, so the index stays inside the list
    // whatever the sign of the number. With three bugs, 7 picks index 1.
    const std::string bug = bugs[static_cast<std::size_t>(game_random().next()) % bugs.size()];
    tandry::TandryPropertyHolder move("root/bugs/" + bug + "/anims/move", false);
    const float play_time = move.get_float("play_time", 1.0f);
    const int columns = move.get_int("anim_cols", 1);
    const int rows = move.get_int("anim_rows", 1);
    std::shared_ptr<Lumo::Image> right =
        ResourceManager::instance().get_image(group, "data/bugs/" + bug + "/move/right");
    if (!right)
        return walker;
    // Taken before the move below, which passes on ownership but leaves the image where it is.
    Lumo::Image* walked_on = right.get();
    if (faces_left) {
        walker.mirrored_image = make_mirrored_image(walked_on);
        walked_on = walker.mirrored_image.get();
    } else {
        walker.picture = std::move(right);
    }
    // Facing right, this sets the grid on the cache's shared picture, so other users of that
    // picture see it too.
    walked_on->SetCols(columns);
    walked_on->SetRows(rows);
    walker.spot = std::make_shared<tandry::AnimationSpot>();
    walker.spot->set_image(walked_on);
    walker.spot->set_play_time(play_time);
    walker.spot->set_loop(true);
    walker.spot->play();
    return walker;
}

// A bug at (100, 200) with a 60 by 50 frame puts a text 20 high at (160, 215). A text taller than
// the frame starts above the bug: heights 20 and 25 give -5 / 2 = -2, so y is 198.
math::Point2I text_beside_walker(const math::Point2I& bug, const math::Dimensions2I& frame, const math::Dimensions2I& text) {
    return math::Point2I(bug.x + frame.width, bug.y + (frame.height - text.height) / 2);
}

}  // namespace tovek::harvora
