#pragma once
// The player's options: music and sound volume sliders (heard at once while they move: the
// running music, or a test song when none plays, and a test sound), and check boxes for full
// screen, 3-D acceleration, the game's own cursors and the farm shop's warnings. Every way out
// (ok, Escape, Enter) stores all six values and applies them; a toggle of the full screen, 3-D
// or cursor box stores and applies them at once. A credits button opens the credits. Each box
// shows its stored option; the display runs in 3-D where it supports it and the option is on.
#include <array>
#include <memory>
#include <string>

#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class ImageCheckButton;
class PropertyControlHolder;
class Slidebar;
class StringButton;
class TandryPropertyHolder;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class GameSession;

class OptionsScreen : public tandry::BasicScreen {
public:
    explicit OptionsScreen(GameSession& session);
    ~OptionsScreen() override;

    void on_escape() override { on_ok(); }
    void on_enter() override { on_ok(); }
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

    // The slider callbacks, with the new value in percent.
    void on_music_volume(int percent);
    void on_sound_volume(int percent);
    void on_check_changed();
    void on_ok();
    void on_credits();

    tandry::Slidebar& music_slider() { return *music_slider_; }
    tandry::Slidebar& sound_slider() { return *sound_slider_; }
    tandry::ImageCheckButton& full_screen_box() { return *full_screen_box_; }
    tandry::ImageCheckButton& acceleration_box() { return *acceleration_box_; }
    tandry::ImageCheckButton& custom_cursor_box() { return *custom_cursor_box_; }
    tandry::ImageCheckButton& game_warnings_box() { return *game_warnings_box_; }
    tandry::StringButton& ok_button() { return *ok_button_; }
    tandry::StringButton& credits_button() { return *credits_button_; }
    int test_song() const { return test_song_; }
    int test_sound() const { return test_sound_; }

private:
    // Stores the six control values as options and applies them.
    void apply();
    void bind_slider_rectangles();

    int music_volume_;
    int sound_volume_;
    bool full_screen_;
    bool acceleration_;
    bool custom_cursor_;
    bool game_warnings_;
    GameSession& session_;
    std::unique_ptr<tandry::Slidebar> music_slider_;
    std::unique_ptr<tandry::Slidebar> sound_slider_;
    std::unique_ptr<tandry::ImageCheckButton> full_screen_box_;
    std::unique_ptr<tandry::ImageCheckButton> acceleration_box_;
    std::unique_ptr<tandry::ImageCheckButton> custom_cursor_box_;
    std::unique_ptr<tandry::ImageCheckButton> game_warnings_box_;
    std::unique_ptr<tandry::StringButton> ok_button_;
    std::unique_ptr<tandry::StringButton> credits_button_;
    int test_song_ = -1;
    int test_sound_ = -1;
    std::array<std::unique_ptr<tandry::TextSpotProp>, 7> texts_;
    FaderPushScreenEffect fader_;
    std::unique_ptr<tandry::TandryPropertyHolder> screen_properties_;
    std::array<std::unique_ptr<tandry::PropertyControlHolder>, 4> box_layouts_;
};

}  // namespace tovek::harvora
