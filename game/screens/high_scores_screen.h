#pragma once
// The table of the best results of the adventure: one row per entry (name, days, money) under
// four headers on a fixed background, with an OK button; OK, Escape and Enter close it. The
// main menu opens it as it is; the map opens it after a finished game with the row of the new
// result (drawn in the highlight colour), or with that result on an extra line below when it
// did not make the table. Layout, font and colours are the live properties of the language
// group "root/highscores".
//
//     auto scores = std::make_shared<HighScoresScreen>(app, "adventure", -1, HighScoreEntry{});
//     app.zeda_screen_system().push_modal_screen(scores.get());
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "framework/display/Color.h"
#include "game/base/high_scores.h"
#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Font;
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class StringButton;
class TandryPropertyHolder;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class App;

class HighScoresScreen : public tandry::BasicScreen {
public:
    // The table shown is always "adventure"; new_index is the new result's row (-1 when there
    // is none or it did not make the table) and new_entry that result (days -1: none).
    HighScoresScreen(App& app, std::string table_name, int new_index, HighScoreEntry new_entry);
    ~HighScoresScreen() override;

    // Queues the pop of this screen.
    void close();

    void on_escape() override { close(); }
    void on_enter() override { close(); }
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &push_effect_; }

    tandry::StringButton& ok_button() { return *ok_button_; }
    Lumo::Font* font() const { return font_; }
    // The row drawn in the highlight colour (-1: none), that colour, and the top left of a
    // row of the table, relative to the screen.
    int new_index() const { return new_index_; }
    const Lumo::Color& selected_color() const { return selected_color_; }
    math::Point2I row_position(int index) const { return {first_line_pos_.x, first_line_pos_.y + index * offset_.y}; }

private:
    void draw_table(Lumo::Graphics& graphics, const std::string& table_name, math::Point2I line);
    // The three columns of one row: the lead text at x, days and money right-aligned.
    void draw_row(Lumo::Graphics& graphics, math::Point2I at, const std::wstring& lead, std::int32_t days,
                  std::int32_t money, const Lumo::Color& color);

    App& app_;
    std::string table_name_;
    std::unique_ptr<tandry::StringButton> ok_button_;
    int new_index_;
    HighScoreEntry new_entry_;
    Lumo::Font* font_ = nullptr;
    Lumo::Color font_color_;
    Lumo::Color selected_color_;
    math::Point2I first_line_pos_;
    math::Point2I out_line_pos_;
    std::wstring out_line_text_;
    math::Vector2I offset_;
    int money_offset_ = 100;
    FaderPushScreenEffect push_effect_;
    std::unique_ptr<tandry::TextSpotProp> header_;
    std::unique_ptr<tandry::TextSpotProp> day_header_;
    std::unique_ptr<tandry::TextSpotProp> player_header_;
    std::unique_ptr<tandry::TextSpotProp> money_header_;
    std::unique_ptr<tandry::TandryPropertyHolder> props_;
    std::shared_ptr<Lumo::Image> background_;
};

}  // namespace tovek::harvora
