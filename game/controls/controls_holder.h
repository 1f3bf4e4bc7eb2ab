#pragma once
// A control that draws a background picture and a list of spots, and keeps a list of child
// controls alive so that they can be shown and hidden together. A control handed over is made
// with the holder as its parent first; the holder does not attach it.
//
//     auto group = std::make_shared<ControlsHolder>();
//     group->set_image(background);
//     group->fit_to_image();
//     auto button = std::make_shared<Control>(group.get(), "root/shop/buy");
//     group->add_control(button);
#include <list>
#include <memory>

#include "tandry/controls/control.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class BasicSpot;
}

namespace tovek::harvora {

class ControlsHolder : public tandry::Control {
public:
    // No skin path, no parent, 100 x 60.
    ControlsHolder();
    ~ControlsHolder() override;

    // Null clears it. The picture is not owned.
    void set_image(Lumo::Image* image);
    // The holder keeps the picture alive.
    void set_image(std::shared_ptr<Lumo::Image> image);
    Lumo::Image* image() const { return image_; }
    void add_spot(std::shared_ptr<tandry::BasicSpot> spot);
    void add_control(std::shared_ptr<tandry::Control> control);
    const std::list<std::shared_ptr<tandry::BasicSpot>>& spots() const { return spots_; }
    const std::list<std::shared_ptr<tandry::Control>>& controls() const { return controls_; }
    // The picture's size; nothing without a picture.
    void fit_to_image();
    // Every listed control, then every spot.
    void set_children_visible(bool visible);

    // The picture at (0, 0), then the spots in order; the children follow through the tree.
    void on_draw(Lumo::Graphics& graphics) override;

private:
    Lumo::Image* image_ = nullptr;
    std::shared_ptr<Lumo::Image> kept_image_;
    std::list<std::shared_ptr<tandry::BasicSpot>> spots_;
    std::list<std::shared_ptr<tandry::Control>> controls_;
};

}  // namespace tovek::harvora
