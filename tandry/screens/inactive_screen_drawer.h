#pragma once
// A covered screen shown as a fading greyscale picture of itself. The root control of a
// screen asks make_inactive_screen_drawer for a drawer; the common skin enables one per screen
// under "<screen skin path>/InactiveScreenDrawer/BlackAndWhite":
//
//     <menu><InactiveScreenDrawer><BlackAndWhite enabled="true" alpha_inc_time="0.5"/></InactiveScreenDrawer></menu>
//
// Each time the screen stops being the top, a fresh picture of it is taken, turned grey and
// faded in from transparent over "alpha_inc_time" seconds (1 by default); it is dropped when
// the screen is the top again.
//
// Also here: pictures of screens and of the display.
//
//     std::unique_ptr<Lumo::MemoryImage> picture = create_screen_image(*screen);
#include <memory>
#include <string>

#include "tandry/controls/control.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {

class BasicScreen;

class InactiveScreenDrawer : public Control {
public:
    // A child of the screen's root control.
    explicit InactiveScreenDrawer(BasicScreen* screen);
    ~InactiveScreenDrawer() override;

    BasicScreen* screen() const { return screen_; }

private:
    BasicScreen* screen_;
};

class InactiveScreenDrawer_BlackAndWhite : public InactiveScreenDrawer {
public:
    // Reads "alpha_inc_time" of the common skin at the path.
    InactiveScreenDrawer_BlackAndWhite(BasicScreen* screen, const std::string& skin_path);
    ~InactiveScreenDrawer_BlackAndWhite() override;

    void on_calculate(float seconds) override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    // Takes the picture when the screen has just been covered, then raises its opacity.
    virtual void update(float seconds);
    virtual void draw(Lumo::Graphics& graphics);

    // 0 (transparent) to 255.
    float alpha() const { return alpha_; }
    const Lumo::MemoryImage* grey_image() const { return grey_image_.get(); }

private:
    std::shared_ptr<Lumo::MemoryImage> grey_image_;
    float alpha_ = 0.0f;
    float alpha_increase_time_ = 1.0f;
};

// The drawer the common skin enables for the screen, placed over its root control; empty when
// "enabled" is absent or false (nothing is remembered, so the next call asks again).
std::shared_ptr<InactiveScreenDrawer> make_inactive_screen_drawer(BasicScreen* screen);

// The screen's root control and its children drawn into a new picture of the root's size.
std::unique_ptr<Lumo::MemoryImage> create_screen_image(BasicScreen& screen);
// The whole widget tree drawn into a picture of the application's size.
std::shared_ptr<Lumo::MemoryImage> create_screen_image();
// Copies the frame in the display's draw surface into the image, which must be exactly the
// window's size (anything else is reported and thrown, the image untouched). Without a draw
// surface (the 3-D renderer) the image is left as it was.
void capture_screen(Lumo::MemoryImage& image);

}  // namespace tovek::tandry
