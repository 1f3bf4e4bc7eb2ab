/*
 * Forms the bottom layer of a screen: it finds a background in the skins, draws it beneath the
 * screen's own drawing, and tells the widget manager what has to be redrawn. Construction chooses
 * the background, and a render that holds an animation takes precedence over a picture. An update
 * advances the animation, makes the inactive drawer if one is wanted, and only then compares the
 * new state with the last to decide what to mark. Drawing, opacity and marking all depend on
 * whether the drawer stands in for the screen, so that condition has to agree between them.
 */
#include "tandry/screens/root_control.h"

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/media/PakFileFunctions.h"
#include "tandry/base/draw_utils.h"
#include "tandry/base/library_state.h"
#include "tandry/config/config_values.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/inactive_screen_drawer.h"
#include "tandry/skin/mesh_animation_loader.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

struct ScreenSeams {
    InactiveScreenDrawerMaker drawer_maker;
    BackgroundAnimationDriver* driver = nullptr;
};

// Looked up on every call, so the maker and the driver belong to whichever library state is in use
// at that moment.
ScreenSeams& seams() { return LibraryState::in_use().part<ScreenSeams>(); }
InactiveScreenDrawerMaker& drawer_maker() { return seams().drawer_maker; }

// a3d files are loaded with the texture mode of renders made from a skin path.
constexpr int background_texture_mode = 1;

// Archives first, then the disk.
bool file_exists(const std::string& path) { return Lumo::PakFileExists(path); }

}  // namespace

void set_inactive_screen_drawer_maker(InactiveScreenDrawerMaker maker) { drawer_maker() = std::move(maker); }

// An installed maker's answer is final: if it returns null, the skin's drawer is not tried in its
// place.
std::shared_ptr<Control> create_inactive_screen_drawer(BasicScreen* screen) {
    return drawer_maker() ? drawer_maker()(screen) : make_inactive_screen_drawer(screen);
}

void set_background_animation_driver(BackgroundAnimationDriver* driver) { seams().driver = driver; }
BackgroundAnimationDriver* background_animation_driver() { return seams().driver; }

ScreenControl::ScreenControl(const std::string& skin_path, BasicScreen* screen)
    : Control(skin_path), skin_path_(skin_path), screen_(screen) {
    // This render starts without an animation, so it does not yet count as a background;
    // read_background may replace it or fill it.
    if (MeshAnimationLoader* loader = mesh_animation_loader())
        a3d_background_ = loader->make_render(nullptr);
    if (!skin_path_.empty())
        read_background();
    // Has to follow read_background, which finds the picture. A size that is already set is kept,
    // and the picture is then stretched to it.
    if (background_image_ && dimensions() == math::Dimensions2I(0, 0))
        set_dimensions(math::Dimensions2I(background_image_->GetWidth(), background_image_->GetHeight()));
}

// The manager must not be left with a widget that is going away. The screen is asked for its
// system here, so it must still be usable at this point.
ScreenControl::~ScreenControl() {
    ScreenSystem* system = screen_ ? screen_->screen_system() : nullptr;
    if (Lumo::WidgetManager* manager = system ? system->widget_manager() : nullptr)
        manager->RemoveChild(widget());
}

// A render alone is not enough, as the constructor makes empty ones. A true answer also means that
// both the render and the driver exist, which is why callers use them without checking again.
bool ScreenControl::has_a3d_background() const {
    BackgroundAnimationDriver* driver = background_animation_driver();
    return a3d_background_ && driver && driver->has_animation(*a3d_background_);
}

// A file that fails to load leaves the present render as it was. The animation is kept only if
// there is both a render and a driver to give it to.
void ScreenControl::load_a3d_file(const std::string& path) {
    std::shared_ptr<a3d::Animation> animation = load_a3d_animation(path, background_texture_mode);
    if (!animation)
        return;
    MeshAnimationLoader* loader = mesh_animation_loader();
    if (!a3d_background_ && loader)
        a3d_background_ = loader->make_render(nullptr);
    if (BackgroundAnimationDriver* driver = background_animation_driver(); a3d_background_ && driver)
        driver->set_animation(*a3d_background_, std::move(animation));
}

// Tries the common skin's a3d entry first, as a ready render and then as a path, and the main
// skin's picture last. A path that is not empty ends the search, even if nothing could be loaded
// from it.
void ScreenControl::read_background() {
    Skin* common = common_skin();
    Skin* main = skin();
    const std::string a3d_entry = skin_path_ + "/backgroundA3D-image";
    const std::string image_entry = skin_path_ + "/background-image";
    if (common) {
        // Read once so that the entry becomes a live property.
        common->string_value(a3d_entry, "path");
        // A null render leaves the constructor's in place, and one without an animation lets the
        // search go on to the path.
        if (auto render = common->load_a3d_from_path(a3d_entry))
            a3d_background_ = std::move(render);
        if (has_a3d_background())
            return;
        if (common->value_exist(a3d_entry + "/@path")) {
            const std::string path = common->string_value(a3d_entry, "path");
            if (!path.empty()) {
                // The path may name an animation with or without its extension. If "menu.a3d"
                // exists it is loaded as an animation; if "menu" does not exist but "menu.a3d"
                // does, that file is loaded; an existing "menu.png" is taken as a picture. The
                // extension is compared with case, so "menu.A3D" counts as a picture.
                const bool exists = file_exists(path);
                const std::string a3d_file = exists ? path : path + ".a3d";
                const std::size_t dot = path.rfind('.');
                const bool named_a3d = exists && dot != std::string::npos && path.substr(dot) == ".a3d";
                if (named_a3d || (!exists && file_exists(a3d_file))) {
                    load_a3d_file(a3d_file);
                } else {
                    // The holder keeps the shared picture alive for the raw pointer that drawing
                    // uses, so the two are set together.
                    image_holder_ = common->shared_image(path, true);
                    background_image_ = image_holder_.get();
                }
                return;
            }
        }
    }
    if (!main)
        return;
    if (main->value_exist(image_entry + "/@path")) {
        image_holder_ = main->image_from_path(image_entry, true);
        background_image_ = image_holder_.get();
    } else {
        // No holder is set on this path, so the picture has to be kept alive elsewhere.
        background_image_ = main->find_image(skin_path_ + "/background");
    }
}

// The image is not owned and must outlive its use here; null removes the picture. The control
// keeps its size, and an animation still hides the new picture.
void ScreenControl::set_background_image(Lumo::Image* image) {
    background_image_ = image;
    invalidate();
}

// The position is worked out once, from the size at this moment, so a later resize needs another
// call. Each half is rounded down: a 301 by 201 control on an 800 by 600 screen goes to 400 - 150
// = 250 and 300 - 100 = 200.
void ScreenControl::set_centered(bool centered) {
    centered_ = centered;
    if (!centered)
        return;
    const math::Dimensions2I screen = screen_dimensions();
    const math::Dimensions2I own = dimensions();
    set_position(math::Point2I(screen.width / 2 - own.width / 2, screen.height / 2 - own.height / 2));
}

// Before the drawer exists only the flag changes, and the next update makes the drawer.
void ScreenControl::enable_inactive_drawer() {
    inactive_drawing_ = true;
    if (inactive_drawer_) {
        inactive_drawer_->set_enabled(true);
        inactive_drawer_->set_visible(true);
    }
}

// The drawer is kept for the next enabling, and meanwhile on_draw paints the screen itself even
// when it is covered.
void ScreenControl::disable_inactive_drawer() {
    inactive_drawing_ = false;
    if (inactive_drawer_) {
        inactive_drawer_->set_enabled(false);
        inactive_drawer_->set_visible(false);
    }
}

// A covered modal screen takes the event without running a hook, and so does the top screen when a
// control has already processed it. The answer is settled before a hook runs, and nothing of the
// control is read after it.
EventResult ScreenControl::on_event(const events::Event& event) {
    bool taken = screen_->is_modal();
    if (screen_->is_top()) {
        taken = true;
        if (!event.processed_by()) {
            if (dynamic_cast<const SelectPressEvent*>(&event)) {
                screen_->on_select_press();
            } else if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) {
                if (key->key_code() == 13)
                    screen_->on_enter();
                else if (key->key_code() == 27)
                    screen_->on_escape();
            }
        }
    }
    return taken;
}

void ScreenControl::on_mouse_move(int x, int y) { screen_->on_mouse_move(x, y); }

void ScreenControl::on_calculate(float seconds) {
    Control::on_calculate(seconds);
    if (has_a3d_background())
        background_animation_driver()->advance(*a3d_background_, seconds);
    // While the maker returns null this is asked again on each update.
    if (!inactive_drawer_ && inactive_drawing_)
        inactive_drawer_ = create_inactive_screen_drawer(screen_);
    // Comes last so that the comparison sees the advanced animation and a drawer made just above.
    mark_changes();
}

// The first value must match the early return in on_draw; otherwise a switch between screen and
// drawer would go unmarked.
ScreenControl::DrawnState ScreenControl::drawn_state() const {
    return DrawnState{!screen_->is_top() && inactive_drawer_ && inactive_drawing_, background_image_,
                      has_a3d_background()};
}

void ScreenControl::mark_changes() {
    // Without partial redraws every mark is a whole redraw: the update pass marks the control,
    // and the background's pictures are not compared. The first update after they come on
    // marks the whole control (it did not report its own changes before) and keeps the
    // picture to compare the next with.
    const Lumo::WidgetManager* manager = widget()->manager;
    if (!manager || !manager->partialRedraws) {
        widget()->reportsOwnChanges = false;
        return;
    }
    // Asked every update, so that the driver's last picture is the one drawn last.
    const bool known = !has_a3d_background() || background_animation_driver()->changed_areas(*a3d_background_, moved_);
    // Areas left from an animation that is gone would otherwise be marked again on every update.
    if (!has_a3d_background())
        moved_.clear();
    const DrawnState state = drawn_state();
    const bool was_steady = widget()->reportsOwnChanges;
    const bool steady = screen_->marks_own_changes() && !config_use_visual_property_holders();
    // Only two steady updates in a row with equal states can be narrowed to the moved areas. A new
    // picture, or the drawer taking over, makes the states differ and marks the whole control.
    const bool same = was_steady && steady && state == last_drawn_state_;
    last_drawn_state_ = state;
    widget()->reportsOwnChanges = steady;
    if (!same || !known) {
        // A screen that does not draw steadily is left to the update pass, which marks it
        // unless it can tell its look (describe_look).
        if (steady || was_steady || !known)
            invalidate();
        return;
    }
    // The control paints nothing itself now, so movement in its background changes nothing on the
    // display.
    if (state.shown_by_drawer)
        return;
    for (const Lumo::Rect& area : moved_)
        widget()->MarkAreaDirty(area);
}

void ScreenControl::on_draw(Lumo::Graphics& graphics) {
    // A covered screen with a drawer is shown by its drawer instead.
    if (!screen_->is_top() && inactive_drawer_ && inactive_drawing_)
        return;
    draw_background(graphics);
    screen_->on_draw(graphics);
}

// An animation is drawn in place of the picture, never over it. With neither, nothing is painted
// and what lies below stays visible.
void ScreenControl::draw_background(Lumo::Graphics& graphics) {
    if (has_a3d_background()) {
        background_animation_driver()->render(*a3d_background_, graphics);
    } else if (background_image_) {
        const math::Dimensions2I own = dimensions();
        if (background_image_->GetWidth() != own.width || background_image_->GetHeight() != own.height)
            graphics.DrawImageStretched(background_image_, 0, 0, own.width, own.height);
        else
            graphics.DrawImage(background_image_, 0, 0);
    }
}

// True promises that on_draw covers the whole control, so it is refused when the drawer stands in,
// when an animation plays, and when there is no picture.
bool ScreenControl::paints_opaque() const {
    if (!screen_->is_top() && inactive_drawer_ && inactive_drawing_)
        return false;
    // The image is stretched over the root when its size differs (on_draw).
    return !has_a3d_background() && background_image_ && is_opaque_image(background_image_);
}

const screens::Screen* ScreenControl::root_of_screen() const { return screen_; }
bool ScreenControl::root_screen_is_top() const { return screen_ && screen_->is_top(); }

bool ScreenControl::describe_look(Lumo::DrawnLook& look) const {
    // A mesh-animation background tells its changes itself (mark_changes).
    return screen_->look_told_by_drawing() && !has_a3d_background() && look_by_drawing(look);
}

}  // namespace tovek::tandry
