#pragma once
// One tutorial hint on a modal screen: the window darkens except for an optional highlighted
// picture, and a balloon with the hint's text points at a spot. The balloon has a close
// button, except for the hints "flower" and "water", which close when the player gathers the
// product of, or waters, the game's tutorial vegetation through the balloon screen. When that
// vegetation is gone (none, dead, taken off its ridge, no product left, no longer thirsty) the
// balloon shows its close button after all, so the modal screen can always be closed.
//
// The layout lives in the language properties of "root/tutorial/<hint>" ("baloon_base",
// "baloon_pos", "unfade_img_path", "unfade_img_pos", "fader_alpha") and of "root/tutorial"
// ("baloon_x_offset", "text_dim", "text_font", "text_color"); the layout editor's changes
// rebuild the balloon or the fader at once. The balloon points at "baloon_pos", moved by the
// hint's stored position when it has one, and is placed there by place_tooltip; where it lies
// is up to those values alone.
//
//     auto balloon = std::make_shared<TutorialScreen>(session, "water");
//     balloon->set_hint_position(math::Point2I(200, 300));
//     app.zeda_screen_system().push_modal_screen(balloon.get());
#include <memory>
#include <optional>
#include <string>

#include "foundation/math_types.h"
#include "game/screens/fader.h"
#include "game/world/tutorial_balloons.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class MemoryImage;
}

namespace tovek::tandry {
class StringButton;
class TandryPropertyHolder;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;
class Vegetation;

class TutorialScreen : public tandry::BasicScreen, public TutorialBalloon {
public:
    TutorialScreen(GameSession& session, const std::string& hint);
    ~TutorialScreen() override;

    // The hint's stored position: the balloon and the highlighted picture move by it.
    void set_hint_position(const math::Point2I& position) override;
    // Pushes itself modally on its screen system.
    void show() override;

    const std::string& hint() const { return hint_; }
    // The point the balloon points at: "baloon_pos", moved by the hint's position when it has one.
    math::Point2I pointed_at() const;
    // Where the thing the hint is about stands (its stored position); none for a hint placed by
    // its properties alone.
    std::optional<math::Point2I> hint_position() const {
        return has_hint_pos_ ? std::optional<math::Point2I>(hint_pos_) : std::nullopt;
    }
    tandry::Tooltip* balloon() const { return balloon_.get(); }
    // The balloon's close button; null when it has none.
    tandry::StringButton* close_button() const;
    Lumo::MemoryImage& fader() const { return *fader_; }
    float fader_alpha() const { return fader_alpha_; }

    void on_calculate() override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool look_told_by_drawing() const override { return true; }
    tandry::ScreenEffect* push_effect() override { return &push_effect_; }

private:
    // "flower" and "water" close by the player's action on the tutorial vegetation.
    bool closes_by_action() const;
    // The vegetation the hint's action still works on; null when it is gone.
    Vegetation* action_target() const;
    void rebuild_balloon();
    void place_balloon();
    void rebuild_fader();

    GameSession& session_;
    std::string hint_;
    std::string unfade_image_path_;
    math::Point2I unfade_image_pos_{0, 0};
    float fader_alpha_ = 0.5f;
    bool close_requested_ = false;
    std::unique_ptr<Lumo::MemoryImage> fader_;
    math::Point2I balloon_pos_{0, 0};
    int balloon_x_offset_ = 20;
    math::Point2I hint_pos_{0, 0};
    bool has_hint_pos_ = false;
    std::string balloon_base_;
    std::shared_ptr<tandry::Tooltip> balloon_;
    bool balloon_with_button_ = true;
    std::unique_ptr<tandry::TandryPropertyHolder> properties_;
    std::unique_ptr<tandry::TandryPropertyHolder> common_properties_;
    FaderPushScreenEffect push_effect_;
};

// Whether the vegetation still takes the action of the hint ("flower": a product to gather;
// "water": thirsty): planted, alive and not removed.
bool tutorial_target_available(const Vegetation& vegetation, const std::string& hint);

}  // namespace tovek::harvora
