/*
 * Two drawing controls over a base that can leave the mouse hit test. StaticImage resolves its
 * path through the skin, puts the result in its spot and keeps the spot as large as the control,
 * so drawing only delegates to the spot. StaticFillRect keeps a colour and a rectangle, asks for a
 * redraw when either is set and paints them itself.
 */
#include "tandry/controls/static_controls.h"

#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/DrawnLook.h"
#include "framework/widgets/WidgetFlags.h"
#include "tandry/controls/control_impl.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

void BasicStatic::set_mouse_transparent(bool transparent) {
    // Both fields are assigned on each call, so one call fully replaces the last, and any other
    // flag held in this modifier is dropped.
    Lumo::FlagsMod& mod = widget()->flagsMod;
    mod.addFlags = transparent ? 0 : Lumo::FlagMouse;
    mod.removeFlags = transparent ? Lumo::FlagMouse : 0;
}

StaticImage::StaticImage(const std::string& skin_path) : BasicStatic(skin_path), image_path_(skin_path) {
    update_image();
}

StaticImage::StaticImage(Control* parent, const std::string& skin_path)
    : BasicStatic(parent, skin_path), image_path_(skin_path) {
    update_image();
}

StaticImage::StaticImage(Control* parent) : BasicStatic(parent, std::string()) {}

void StaticImage::set_image_path(const std::string& path) {
    // An equal path does no lookup, so an image given through set_image in between stays.
    if (path == image_path_)
        return;
    image_path_ = path;
    update_image();
}

// The image file named by the skin path's "path" value, else the image resource of that id.
void StaticImage::update_image() {
    if (image_path_.empty())
        return;
    Skin* main = skin();
    Lumo::Image* found = nullptr;
    if (main) {
        found = main->image_from_path(image_path_).get();
        if (!found)
            found = main->find_image(image_path_);
    }
    // Without a skin, or when both lookups miss, this puts null in the spot in place of the former
    // image.
    spot_.set_image(found);
    spot_.set_dimensions(dimensions());
}

void StaticImage::set_image(Lumo::Image* image) {
    spot_.set_image(image);
    if (image)
        set_dimensions(math::Dimensions2I(image->GetWidth(), image->GetHeight()));
}

void StaticImage::on_draw(Lumo::Graphics& graphics) {
    Control::on_draw(graphics);
    spot_.draw(graphics);
}

bool StaticImage::describe_look(Lumo::DrawnLook& look) const {
    const math::Rect2& place = spot_.rect();
    look.Add(spot_.image()).Add(spot_.scale()).Add(spot_.is_centered()).Add(spot_.is_visible());
    look.Add(place.top_left.x).Add(place.top_left.y).Add(place.bottom_right_corner.x).Add(place.bottom_right_corner.y);
    return true;
}

void StaticImage::on_dimensions_changed() {
    Control::on_dimensions_changed();
    spot_.set_dimensions(dimensions());
}

StaticFillRect::StaticFillRect(const std::string& skin_path) : BasicStatic(skin_path) {}
StaticFillRect::StaticFillRect(Control* parent) : BasicStatic(parent, std::string()) {}
StaticFillRect::StaticFillRect(Control* parent, const std::string& skin_path) : BasicStatic(parent, skin_path) {}

void StaticFillRect::set_color(const Lumo::Color& color) {
    color_ = color;
    widget()->MarkTreeDirty();
}

void StaticFillRect::set_rect(const Lumo::Rect& rect) {
    rect_ = rect;
    set_dimensions(math::Dimensions2I(rect.width, rect.height));
    // A rectangle that only moves, say from x = 0 to x = 10 at 800 x 600, hands set_dimensions an
    // unchanged size, so the redraw is requested here explicitly.
    widget()->MarkTreeDirty();
}

void StaticFillRect::on_draw(Lumo::Graphics& graphics) {
    Control::on_draw(graphics);
    graphics.SetDrawMode(Lumo::kDrawModeNormal);
    graphics.SetColor(color_);
    // Without this a clip already set on the Graphics would cut the fill.
    graphics.ClearClipRect();
    graphics.FillRect(rect_);
}

bool StaticFillRect::describe_look(Lumo::DrawnLook& look) const {
    look.Add(color_).Add(rect_.x).Add(rect_.y).Add(rect_.width).Add(rect_.height);
    return true;
}

}  // namespace tovek::tandry
