/*
 * Draws a score table from live layout properties and marks one fresh result in it. The
 * constructor ties fonts, colours and positions to fields through updaters, and on_draw() reads
 * those fields and the app's table anew each time, so changes show without a rebuild. draw_table()
 * walks the rows and hands each to draw_row(), which aligns the columns. The updaters write into
 * this object, so the property holder must not outlive the fields.
 */
#include "game/screens/high_scores_screen.h"

#include <string>

#include "foundation/value_updater.h"
#include "framework/display/Font.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "framework/display/Rect.h"
#include "game/base/resource_cache.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

constexpr const char* scores_root = "root/highscores";
// The table the screen shows, whatever name it was given.
constexpr const char* shown_table = "adventure";

// Places a header by the group formed from the root and the suffix, for example
// "root/highscores/day_header", in the language property manager. The texts are set in the
// constructor's body.
std::unique_ptr<tandry::TextSpotProp> scores_header(tandry::Control* parent, const char* suffix) {
    return std::make_unique<tandry::TextSpotProp>(parent, std::string(scores_root) + suffix, "common",
                                                  tandry::lang_property_manager_id);
}

}  // namespace

// The headers and the button attach to control(), which the BasicScreen base has already built
// when the members are initialized.
HighScoresScreen::HighScoresScreen(App& app, std::string table_name, int new_index, HighScoreEntry new_entry)
    : BasicScreen(&app.zeda_screen_system(), scores_root), app_(app), table_name_(std::move(table_name)),
      ok_button_(std::make_unique<tandry::StringButton>(control(), std::string(scores_root) + "/ok",
                                                        "root/button_styles/normal", nullptr)),
      new_index_(new_index), new_entry_(std::move(new_entry)),
      push_effect_(this, app, 0.25f),
      header_(scores_header(control(), "/header")), day_header_(scores_header(control(), "/day_header")),
      player_header_(scores_header(control(), "/player_header")),
      money_header_(scores_header(control(), "/money_header")),
      props_(std::make_unique<tandry::TandryPropertyHolder>(scores_root, false)) {
    tandry::Skin& skin = *tandry::skin();
    ok_button_->set_label(skin.text("root/button/ok/@label"));
    out_line_text_ = skin.text(std::string(scores_root) + "/@out_line");
    background_ = ResourceManager::instance().get_image("common", "data/highscores/highscores_background");
    // The control takes a raw pointer; background_ keeps the picture alive. Without a picture the
    // screen works on a bare background.
    if (background_) control()->set_background_image(background_.get());
    bind_screen_dimensions(*props_, *this);
    // The property holds a font's name and the updater turns it into the pointer font_, which
    // stays null until a font is delivered.
    props_->get_string("font", std::string(scores_root) + "/font", properties::make_value_updater(&font_));
    // The returned value fills the field now and the updater refreshes it on later changes. The
    // same pattern serves the colours, positions and offsets below.
    font_color_ = props_->get_color("font_color", Lumo::Color(0, 0, 0), properties::make_value_updater(&font_color_));
    selected_color_ =
        props_->get_color("selected_color", Lumo::Color(0, 0, 0), properties::make_value_updater(&selected_color_));
    first_line_pos_ = props_->get_point("first_line_pos", math::Point2I(0, 0),
                                        properties::make_value_updater(&first_line_pos_));
    out_line_pos_ =
        props_->get_point("out_line_pos", math::Point2I(0, 0), properties::make_value_updater(&out_line_pos_));
    // One vector with two uses: y is the step from row to row, x the distance from a row's left
    // edge to the right edge of the days column.
    offset_ = props_->get_vector("offset", math::Vector2I(0, 0), properties::make_value_updater(&offset_));
    money_offset_ = props_->get_int("money_offset_", 100, properties::make_value_updater(&money_offset_));
    ok_button_->set_on_click([this] { close(); });
    header_->spot()->set_text(skin.text("root/headers/@highscore_header"));
    day_header_->spot()->set_text(skin.text("root/headers/@highscore_day_header"));
    player_header_->spot()->set_text(skin.text("root/headers/@highscore_player_header"));
    money_header_->spot()->set_text(skin.text("root/headers/@highscore_money_header"));
}

HighScoresScreen::~HighScoresScreen() {
    // The property updaters point into this screen: they go first.
    props_.reset();
}

// Shared by the button, Escape and Enter. It takes the screen off the stack but does not destroy
// it, which is left to the owner; without a screen system it does nothing.
void HighScoresScreen::close() {
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

void HighScoresScreen::on_draw(Lumo::Graphics& graphics) {
    draw_table(graphics, shown_table, first_line_pos_);
    for (const auto* header : {&header_, &day_header_, &player_header_, &money_header_})
        (*header)->spot()->draw(graphics);
}

// The start point comes by value, so moving it down the rows leaves first_line_pos_ unchanged.
// Starting at y 100 with a step of 30, the rows lie at 100, 130 and 160.
void HighScoresScreen::draw_table(Lumo::Graphics& graphics, const std::string& table_name, math::Point2I line) {
    // Without a font there is nothing to measure or draw with; the headers are still drawn by
    // on_draw().
    if (font_ == nullptr) return;
    const HighScoreTable& table = app_.high_scores().high_score_table(table_name);
    for (int i = 0; i < table.size(); ++i) {
        const HighScoreEntry& entry = table.entry(i);
        // Rows count from 0, so a new_index_ of -1 highlights none of them.
        draw_row(graphics, line, widened(entry.name), entry.days, entry.money,
                 i == new_index_ ? selected_color_ : font_color_);
        line.y += offset_.y;
    }
    // Both tests are needed: -1 alone can also mean that there is no new result, which days of -1
    // tells apart. The extra line shows the fixed text in place of the player's name.
    if (new_index_ == -1 && new_entry_.days != -1)
        draw_row(graphics, out_line_pos_, out_line_text_, new_entry_.days, new_entry_.money, selected_color_);
}

// Takes the top left of the row. The name grows to the right from there, while the two numbers are
// placed by their right edges so their last digits line up.
void HighScoresScreen::draw_row(Lumo::Graphics& graphics, math::Point2I at, const std::wstring& lead,
                                std::int32_t days, std::int32_t money, const Lumo::Color& color) {
    // DrawString is given a baseline, not a top: with y 100 and an ascent of 18 the text is drawn
    // at 118.
    const int baseline = at.y + font_->GetAscent();
    const Lumo::Rect no_clip;
    // The fonts draw in the context's colour.
    const Lumo::Color kept = graphics.GetColor();
    graphics.SetColor(color);
    font_->DrawString(&graphics, at.x, baseline, lead, color, no_clip);
    const std::wstring days_text = std::to_wstring(days);
    const int days_right = at.x + offset_.x;
    // Right edge minus text width. With x 50, offset x 300 and money offset 100, the days end at
    // 350 and the money at 450; a days text 20 wide starts at 330.
    font_->DrawString(&graphics, days_right - font_->MeasureString(days_text), baseline, days_text, color, no_clip);
    const std::wstring money_text = std::to_wstring(money);
    font_->DrawString(&graphics, days_right + money_offset_ - font_->MeasureString(money_text), baseline, money_text,
                      color, no_clip);
    // Restored so the row's colour does not leak into what is drawn next, such as the headers.
    graphics.SetColor(kept);
}

}  // namespace tovek::harvora
