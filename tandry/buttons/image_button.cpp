/*
 * Draws buttons from skin images, choosing one by look, by enabled state and, for the check
 * button, by the checked flag. The first two classes take their look from BasicButton's event
 * handling and add only pictures and the toggle. The third keeps its own pressed flag and current
 * image, changed directly by the mouse hooks. In all three, on_draw and describe_look make the
 * same choice of image and have to be changed together.
 */
#include "tandry/buttons/image_button.h"

#include <exception>
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/DrawnLook.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace {

Lumo::Image* find_look(const std::string& skin_path, const char* look) {
    Skin* main_skin = skin();
    return main_skin ? main_skin->find_image(skin_path + look) : nullptr;
}

}  // namespace

// ---- ImagePushButton ----

struct ImagePushButton::Impl {
    PushButtonLooks<Lumo::Image> looks;
    // Kept apart from the looks because Look has no disabled value; the enabled state is checked
    // when drawing.
    Lumo::Image* disabled = nullptr;
};

ImagePushButton::ImagePushButton() : impl_(std::make_unique<Impl>()) {}

ImagePushButton::ImagePushButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    // An empty path would otherwise look up "/normal" and the others without any button name
    // before them.
    if (skin_path.empty())
        return;
    impl_->looks.normal = find_look(skin_path, "/normal");
    impl_->looks.active = find_look(skin_path, "/active");
    impl_->looks.selected = find_look(skin_path, "/selected");
    impl_->disabled = find_look(skin_path, "/disabled");
}

ImagePushButton::~ImagePushButton() = default;

void ImagePushButton::set_normal_image(Lumo::Image* image) {
    impl_->looks.normal = image;
    // This stores the look without asking for a redraw, and it applies even while the cursor is
    // over the button.
    set_look(Look::normal);
}
void ImagePushButton::set_active_image(Lumo::Image* image) { impl_->looks.active = image; }
void ImagePushButton::set_selected_image(Lumo::Image* image) { impl_->looks.selected = image; }
void ImagePushButton::set_disabled_image(Lumo::Image* image) { impl_->disabled = image; }
Lumo::Image* ImagePushButton::current_image() const { return impl_->looks.of(look()); }

void ImagePushButton::on_draw(Lumo::Graphics& graphics) {
    // A disabled button without a disabled image falls back to its current look. There is no
    // fallback between looks: if the current one has no image, nothing is drawn.
    Lumo::Image* image = !is_enabled() && impl_->disabled ? impl_->disabled : current_image();
    if (!image)
        return;
    const math::Dimensions2I size = dimensions();
    graphics.DrawImageStretched(image, 0, 0, size.width, size.height);
}

bool ImagePushButton::describe_look(Lumo::DrawnLook& look) const {
    look.Add(!is_enabled() && impl_->disabled ? impl_->disabled : current_image());
    return true;
}

// ---- ImageCheckButton ----

struct ImageCheckButton::Impl {
    PushButtonLooks<Lumo::Image> unchecked;
    PushButtonLooks<Lumo::Image> checked_looks;
    Lumo::Image* disabled = nullptr;
    Lumo::Image* checked_disabled = nullptr;
    bool checked = false;
    std::function<void(bool)> on_check_changed;
};

ImageCheckButton::ImageCheckButton(Control* parent, const std::string& skin_path)
    : BasicButton(parent, skin_path), impl_(std::make_unique<Impl>()) {
    impl_->unchecked.normal = find_look(skin_path, "/normal");
    impl_->unchecked.active = find_look(skin_path, "/active");
    impl_->unchecked.selected = find_look(skin_path, "/selected");
    impl_->disabled = find_look(skin_path, "/disabled");
    impl_->checked_looks.normal = find_look(skin_path, "/checked-normal");
    impl_->checked_looks.active = find_look(skin_path, "/checked-active");
    impl_->checked_looks.selected = find_look(skin_path, "/checked-selected");
    impl_->checked_disabled = find_look(skin_path, "/checked-disabled");
}

ImageCheckButton::~ImageCheckButton() = default;

void ImageCheckButton::set_normal_image(Lumo::Image* image) { impl_->unchecked.normal = image; }
void ImageCheckButton::set_active_image(Lumo::Image* image) { impl_->unchecked.active = image; }
void ImageCheckButton::set_selected_image(Lumo::Image* image) { impl_->unchecked.selected = image; }
void ImageCheckButton::set_disabled_image(Lumo::Image* image) { impl_->disabled = image; }
void ImageCheckButton::set_checked_normal_image(Lumo::Image* image) { impl_->checked_looks.normal = image; }
void ImageCheckButton::set_checked_active_image(Lumo::Image* image) { impl_->checked_looks.active = image; }
void ImageCheckButton::set_checked_selected_image(Lumo::Image* image) { impl_->checked_looks.selected = image; }
void ImageCheckButton::set_checked_disabled_image(Lumo::Image* image) { impl_->checked_disabled = image; }

Lumo::Image* ImageCheckButton::current_image() const {
    // The checked flag picks the set, then the look picks within it: checked and hovered gives the
    // "/checked-active" image.
    return (impl_->checked ? impl_->checked_looks : impl_->unchecked).of(look());
}

void ImageCheckButton::set_on_check_changed(std::function<void(bool)> callback) {
    impl_->on_check_changed = std::move(callback);
}

bool ImageCheckButton::is_checked() const { return impl_->checked; }

// A toggle during a press shows the look of the hover, as a release would.
void ImageCheckButton::set_checked(bool checked) {
    // Stopping on an equal value means the callback hears of real changes alone, and a callback
    // that sets the same value again does not recurse.
    if (checked == impl_->checked)
        return;
    impl_->checked = checked;
    set_look(hover_look());
    // set_look does not request a redraw, so it is asked for here, before the callback runs.
    invalidate();
    if (impl_->on_check_changed)
        impl_->on_check_changed(checked);
}

void ImageCheckButton::on_draw(Lumo::Graphics& graphics) {
    if (!is_enabled() && impl_->disabled) {
        graphics.DrawImage(impl_->disabled, 0, 0);
        return;
    }
    if (Lumo::Image* image = current_image())
        graphics.DrawImage(image, 0, 0);
}

bool ImageCheckButton::describe_look(Lumo::DrawnLook& look) const {
    look.Add(!is_enabled() && impl_->disabled ? impl_->disabled : current_image());
    return true;
}

// BasicButton calls this before the click callback, so a click handler already reads the new
// is_checked(). A release away from the button finds it inactive and leaves the check as it was.
// Since set_selected(false) also ends here, deselecting from code toggles too when the cursor is
// over the button.
void ImageCheckButton::on_deselected() {
    BasicButton::on_deselected();
    if (is_active())
        set_checked(!impl_->checked);
}

// ---- Button ----

struct Button::Impl {
    bool pressed = false;
    Lumo::Image* normal = nullptr;
    Lumo::Image* active = nullptr;
    Lumo::Image* downed = nullptr;
    Lumo::Image* disabled = nullptr;
    // Points at one of the four images above or is null; the mouse hooks move it.
    Lumo::Image* current = nullptr;
    std::function<void()> on_click;
};

Button::Button(Control* parent, const std::string& skin_path)
    : Control(parent, skin_path), impl_(std::make_unique<Impl>()) {
    if (Skin* main_skin = skin()) {
        try {
            // All four are fetched into locals before any is stored. If the last lookup throws,
            // the first three are dropped as well, so the button has a full set or none.
            Lumo::Image* normal = main_skin->image(skin_path + "/normal");
            Lumo::Image* active = main_skin->image(skin_path + "/active");
            Lumo::Image* downed = main_skin->image(skin_path + "/downed");
            Lumo::Image* disabled = main_skin->image(skin_path + "/disabled");
            impl_->normal = normal;
            impl_->active = active;
            impl_->downed = downed;
            impl_->disabled = disabled;
        } catch (const std::exception&) {
            // Reported by the skin; the button stays without looks but keeps working.
        }
    }
    impl_->current = impl_->normal;
}

Button::~Button() = default;

void Button::set_on_click(std::function<void()> callback) { impl_->on_click = std::move(callback); }

Lumo::Image* Button::current_image() const { return impl_->current; }

void Button::on_draw(Lumo::Graphics& graphics) {
    Lumo::Image* image = !is_enabled() && impl_->disabled ? impl_->disabled : impl_->current;
    if (image)
        graphics.DrawImage(image, 0, 0);
}

bool Button::describe_look(Lumo::DrawnLook& look) const {
    look.Add(!is_enabled() && impl_->disabled ? impl_->disabled : impl_->current);
    return true;
}

void Button::on_mouse_enter() {
    // Coming back with the button still held shows the downed image again, because leaving does
    // not clear the pressed flag.
    impl_->current = impl_->pressed ? impl_->downed : impl_->active;
    invalidate();
}

void Button::on_mouse_leave() {
    impl_->current = impl_->normal;
    invalidate();
}

// The coordinates are not tested here; the call itself counts as a press on the button.
void Button::on_select_press(int, int) {
    impl_->current = impl_->downed;
    impl_->pressed = true;
    invalidate();
}

void Button::on_select_release(int x, int y) {
    const math::Point2I here = position();
    const int px = x + here.x;
    const int py = y + here.y;
    const math::Point2I origin = absolute_position();
    const math::Dimensions2I size = dimensions();
    // With an origin of 10 and a width of 20, x from 10 to 30 is accepted, both ends included.
    const bool inside =
        px >= origin.x && px <= origin.x + size.width && py >= origin.y && py <= origin.y + size.height;
    // Worked out before the pressed flag is cleared below. A release without an earlier press, or
    // one outside the rectangle, is no click.
    const bool clicked = inside && impl_->pressed;
    impl_->current = inside ? impl_->active : impl_->normal;
    impl_->pressed = false;
    invalidate();
    // The callback comes last, when the button is already back in its released state, and no
    // member is read after it.
    if (clicked && impl_->on_click)
        impl_->on_click();
}

}  // namespace tovek::tandry
