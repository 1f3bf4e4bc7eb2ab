#pragma once
// Statics: controls that take no input of their own. StaticImage shows one image through an
// ImageSpot, cut to the control's size; StaticFillRect fills a rectangle with a colour (the
// dimming layer under modal screens).
//
//     StaticImage logo(&menu, "root/menu/logo");   // image of the "path" value, else the
//                                                   // image resource "root/menu/logo"
//     StaticFillRect dim(&root);
//     dim.set_color(Lumo::Color(0, 0, 0, 64));
//     dim.set_rect(Lumo::Rect(0, 0, 800, 600));
#include <memory>
#include <string>

#include "framework/display/Color.h"
#include "framework/display/Rect.h"
#include "tandry/controls/control.h"
#include "tandry/spots/spot.h"

namespace tovek::tandry {

class BasicStatic : public Control {
public:
    BasicStatic() = default;
    explicit BasicStatic(const std::string& skin_path) : Control(skin_path) {}
    BasicStatic(Control* parent, const std::string& skin_path) : Control(parent, skin_path) {}

    // Takes the control and its children out of the mouse hit test (clicks reach what lies
    // below), or puts them back.
    void set_mouse_transparent(bool transparent);
};

class StaticImage : public BasicStatic {
public:
    explicit StaticImage(const std::string& skin_path);
    StaticImage(Control* parent, const std::string& skin_path);
    explicit StaticImage(Control* parent);

    const std::string& image_path() const { return image_path_; }
    // A different path looks the image up again.
    void set_image_path(const std::string& path);
    // A non-null image also sizes the control to it; null empties the spot and keeps the size.
    void set_image(Lumo::Image* image);
    Lumo::Image* image() const { return spot_.image(); }
    math::Dimensions2I image_dimensions() const { return spot_.image_dimensions(); }
    void set_scale(float scale) { spot_.set_scale(scale); }
    float scale() const { return spot_.scale(); }

    bool is_layout_editable() const override { return true; }
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    void on_dimensions_changed() override;

private:
    void update_image();

    std::string image_path_;
    ImageSpot spot_;
};

class StaticFillRect : public BasicStatic {
public:
    explicit StaticFillRect(const std::string& skin_path);
    explicit StaticFillRect(Control* parent);
    StaticFillRect(Control* parent, const std::string& skin_path);

    void set_color(const Lumo::Color& color);
    const Lumo::Color& color() const { return color_; }
    // The filled rectangle (in the control's coordinates, and not clipped to the control);
    // the control takes its size.
    void set_rect(const Lumo::Rect& rect);
    const Lumo::Rect& fill_rect() const { return rect_; }

    // Leaves the Graphics' draw mode, colour and clip as it set them.
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    Lumo::Color color_;
    Lumo::Rect rect_;
};

}  // namespace tovek::tandry
