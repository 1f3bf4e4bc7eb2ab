#pragma once
// The root control of every BasicScreen. It draws the screen's background (an a3d animation
// or an image found through the skins), then lets the screen draw, forwards mouse moves to the
// screen, and is the last receiver of every event of its screen's tree: a left press, Enter
// or Escape that no control of the top screen took goes to the screen's hooks, and every
// event counts as taken while its screen is the top or modal, so covered screens leave it
// alone. It also holds the screen's inactive-screen drawer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/display/Rect.h"
#include "tandry/controls/control.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {

class BasicScreen;
namespace a3d {
class Animation;
class AnimationRender;
}  // namespace a3d

// How root controls drive an a3d background; the mesh-animation library installs one together
// with its loader. Without a driver a background render counts as holding no animation.
class BackgroundAnimationDriver {
public:
    virtual ~BackgroundAnimationDriver() = default;
    virtual bool has_animation(const a3d::AnimationRender& render) const = 0;
    virtual void set_animation(a3d::AnimationRender& render, std::shared_ptr<a3d::Animation> animation) = 0;
    virtual void advance(a3d::AnimationRender& render, float seconds) = 0;
    // Draws at the control's top-left corner.
    virtual void render(a3d::AnimationRender& render, Lumo::Graphics& graphics) = 0;
    // Where what render() draws now differs from what it drew at the last call, in the
    // control's coordinates (no areas when nothing differs): false when the driver cannot tell
    // (the whole control may differ).
    virtual bool changed_areas(a3d::AnimationRender&, std::vector<Lumo::Rect>&) { return false; }
};
// Not owned; null removes it.
void set_background_animation_driver(BackgroundAnimationDriver* driver);
BackgroundAnimationDriver* background_animation_driver();

// Makes the drawer that shows a screen while another covers it; empty when the skin enables
// none for the screen. The common skin's drawer unless a maker is installed (tests install
// their own; null puts the skin's back).
using InactiveScreenDrawerMaker = std::function<std::shared_ptr<Control>(BasicScreen*)>;
void set_inactive_screen_drawer_maker(InactiveScreenDrawerMaker maker);
std::shared_ptr<Control> create_inactive_screen_drawer(BasicScreen* screen);

class ScreenControl : public Control {
public:
    ScreenControl(const std::string& skin_path, BasicScreen* screen);
    // Takes its widget out of the screen system's widget manager.
    ~ScreenControl() override;

    BasicScreen* screen() const { return screen_; }
    const std::string& skin_path() const { return skin_path_; }
    // Nothing is read again.
    void set_skin_path(const std::string& skin_path) { skin_path_ = skin_path; }
    void set_background_image(Lumo::Image* image);
    Lumo::Image* background_image() const { return background_image_; }
    // Centred on the screen when true; false leaves the position.
    void set_centered(bool centered);
    bool is_centered() const { return centered_; }
    void enable_inactive_drawer();
    void disable_inactive_drawer();
    const std::shared_ptr<Control>& inactive_drawer() const { return inactive_drawer_; }
    const std::shared_ptr<a3d::AnimationRender>& a3d_background() const { return a3d_background_; }
    // Whether the a3d background holds an animation (it then takes the image's place).
    bool has_a3d_background() const;
    // Whether the skin gave the screen a background (an a3d animation or a picture).
    bool has_background() const { return has_a3d_background() || background_image_ != nullptr; }
    // Draws the background at the control's top-left corner, the picture stretched over the
    // control when their sizes differ; a screen that draws its own frame (a fade) calls it.
    void draw_background(Lumo::Graphics& graphics);

    EventFilterResult wants_event(const events::Event&) override { return true; }
    EventResult on_event(const events::Event& event) override;
    void on_mouse_move(int x, int y) override;
    void on_calculate(float seconds) override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;
    bool paints_opaque() const override;
    const screens::Screen* root_of_screen() const override;
    bool root_screen_is_top() const override;

private:
    // What on_draw draws besides the moving parts of the background.
    struct DrawnState {
        bool shown_by_drawer = false;
        const Lumo::Image* background = nullptr;
        bool animated = false;
        bool operator==(const DrawnState&) const = default;
    };
    DrawnState drawn_state() const;
    // Marks what changed on the screen since the last update: with partial redraws on, where
    // the screen draws steadily (BasicScreen::draws_steadily), only where the background
    // animation moved; otherwise the update pass marks the whole control.
    void mark_changes();
    void read_background();
    void load_a3d_file(const std::string& path);

    std::string skin_path_;
    BasicScreen* screen_;
    Lumo::Image* background_image_ = nullptr;
    std::shared_ptr<a3d::AnimationRender> a3d_background_;
    std::shared_ptr<Lumo::Image> image_holder_;
    bool centered_ = false;
    std::shared_ptr<Control> inactive_drawer_;
    bool inactive_drawing_ = true;
    DrawnState last_drawn_state_;
    std::vector<Lumo::Rect> moved_;
};

}  // namespace tovek::tandry
