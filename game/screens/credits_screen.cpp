/*
 * Runs two screens: credits whose lines cross the window trailing behind walking bugs, and a
 * comics page closed by its button. The credits constructor collects the lines from the skin;
 * on_calculate() then releases them in batches, clears a batch when all of it has left the window,
 * and starts over after the last line. Each Chunk moves one bug with its text and reports when it
 * is finished. The session's holder owns the credits screen until it loses the top.
 */
#include "game/screens/credits_screen.h"

#include <cstdio>

#include "framework/display/Color.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "game/screens/screen_helpers.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/static_text.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/animation_spot.h"

namespace tovek::harvora {

namespace {

// The holder's key and the resource group share a spelling but are separate: one is released
// through the session, the other through the resource cache.
constexpr const char* credits_holder = "credits";
constexpr const char* credits_group = "credits";
constexpr int window_width = 800;
constexpr int batch_size = 5;
constexpr float bug_speed = 100.0f;

// A bottom line of the credits, centred at the height.
void place_bottom_text(tandry::StringSpot& spot, const char* font, const char* text, int y) {
    tandry::Skin& skin = *tandry::skin();
    spot.set_font(skin.font(font));
    spot.set_color(Lumo::Color(255, 255, 255));
    spot.set_text(skin.text(text));
    // The size is measured once font and text are set, as the centring needs it: a text 200 wide
    // starts at x 300.
    const math::Dimensions2I size = spot.text_dimensions();
    spot.set_dimensions(size);
    spot.set_position(math::Point2I(400 - size.width / 2, y));
}

}  // namespace

CreditsScreen::Chunk::Chunk(bool right, const std::wstring& line, int y) : moves_right(right) {
    // Bugs that walk left ask for the mirrored picture, as the loading screen's walker does.
    WalkingBug walker = make_walking_bug(credits_group, !moves_right);
    bug_spot = std::move(walker.spot);
    picture = std::move(walker.picture);
    mirrored_image = std::move(walker.mirrored_image);
    tandry::Skin& skin = *tandry::skin();
    text.set_font(skin.font("root/credits/font"));
    text.set_color(Lumo::Color(255, 255, 255));
    text.set_text(line);
    text.set_dimensions(math::Dimensions2I(window_width, 0));
    text.fit_to_text();
    // Starts 100 pixels outside the window, on the side the bug comes from.
    position = math::Point2F(moves_right ? -100.0f : 900.0f, static_cast<float>(y));
    // A step of zero seconds places text and bug without moving them, so the chunk is in position
    // before its first real update.
    update(0.0f);
}

// A missing bug or frame counts as size zero, so the text still travels and finishes without one.
math::Dimensions2I CreditsScreen::Chunk::bug_size() const {
    if (!bug_spot || !bug_spot->frame_data()) return math::Dimensions2I(0, 0);
    return bug_spot->frame_data()->frame_size();
}

void CreditsScreen::Chunk::update(float seconds) {
    const math::Dimensions2I frame = bug_size();
    const math::Dimensions2I size = text.dimensions();
    // The text follows where the bug stood before this step's move.
    const math::Point2F bug_at = position;
    // Centres the text on the bug's height: a frame 60 high and a text 20 high put the text 20
    // pixels below the frame's top.
    const int text_y = static_cast<int>(bug_at.y) + (frame.height - size.height) / 2;
    if (moves_right) {
        position.x += seconds * bug_speed;
        const int text_x = static_cast<int>(bug_at.x) - size.width;
        text.set_position(math::Point2I(text_x, text_y));
        // Finished once the text is a whole text's width past the window's right edge.
        if (text_x > window_width + size.width) finished = true;
    } else {
        position.x -= seconds * bug_speed;
        const int text_x = static_cast<int>(bug_at.x) + frame.width;
        text.set_position(math::Point2I(text_x, text_y));
        // Here the text needs to be just out of sight: with a frame 60 wide and a text 200 wide,
        // the bug has to pass x -260, about 11.6 seconds from 900.
        if (text_x < -size.width) finished = true;
    }
    if (bug_spot) {
        bug_spot->calculate(seconds);
        bug_spot->set_float_position(position);
    }
}

CreditsScreen::CreditsScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), ""), session_(session),
      step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f) {
    control()->set_dimensions(math::Dimensions2I(window_width, 600));
    tandry::Skin& skin = *tandry::skin();
    // Gaps in the numbering are skipped and do not end the list; the "%end%" line does. Without
    // that line every key up to 10000 is tried.
    for (int i = 0; i <= 10000; ++i) {
        char key[32];
        std::snprintf(key, sizeof key, "root/credits/@t%d", i);
        if (!skin.text_exist(key)) continue;
        std::wstring line = skin.text(key);
        if (line == L"%end%") break;
        lines_.push_back(std::move(line));
    }
    skin.load_resources(credits_group);
    // The first line comes at the first update.
    line_timer_.set_elapsed_ticks(100000);
    place_bottom_text(publisher_text_, "root/font/default", "root/publisher/@text", 580);
    place_bottom_text(back_text_, "root/credits/font", "root/credits/@back", 550);
}

CreditsScreen::~CreditsScreen() = default;

// Adds lines more than a second apart until the batch is full, then waits for the whole batch to
// finish. Seven lines show as five and then two, after which the first comes again.
void CreditsScreen::on_calculate() {
    if (next_line_ < static_cast<int>(lines_.size())) {
        if (line_timer_.elapsed_ms() > 1000) {
            if (static_cast<int>(chunks_.size()) < batch_size) {
                line_timer_.set_elapsed_ticks(0);
                add_chunk(lines_[static_cast<std::size_t>(next_line_)]);
                ++next_line_;
            } else if (all_chunks_finished()) {
                // The timer is not reset here, so the next update can add the first line of the
                // new batch at once.
                chunks_.clear();
            }
        }
    } else if (all_chunks_finished()) {
        next_line_ = 0;
        chunks_.clear();
    }
    control()->invalidate();
    // A chunk added in this update takes its first step here as well.
    for (const auto& chunk : chunks_) chunk->update(step_);
    BasicScreen::on_calculate();
}

void CreditsScreen::add_chunk(const std::wstring& line) {
    // The place in the batch decides row and direction: rows at 50, 140, 230, 320 and 410, the
    // even ones walking left and the odd ones right.
    const int k = static_cast<int>(chunks_.size());
    chunks_.push_back(std::make_shared<Chunk>((k & 1) != 0, line, k * 90 + 50));
}

// True for an empty batch too, so a credits list without lines just keeps clearing nothing.
bool CreditsScreen::all_chunks_finished() const {
    for (const auto& chunk : chunks_)
        if (chunk && !chunk->finished) return false;
    return true;
}

void CreditsScreen::on_escape() {
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

void CreditsScreen::on_draw(Lumo::Graphics& graphics) {
    BasicScreen::on_draw(graphics);
    // The fill has to come before the chunks and bottom lines, or it would cover them. Within a
    // chunk the bug is drawn over its text.
    fill_window_black(graphics, session_.app()->width, session_.app()->height);
    for (const auto& chunk : chunks_) {
        chunk->text.draw(graphics);
        if (chunk->bug_spot) chunk->bug_spot->draw(graphics);
    }
    back_text_.draw(graphics);
    publisher_text_.draw(graphics);
}

// No flag is checked here, unlike on the loading screen: losing the top for whatever reason ends
// the credits.
void CreditsScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    session_.app()->resource_cache().release_group(credits_group);
    // The last step: this screen is destroyed as it leaves the holder.
    session_.release_screen(credits_holder);
}

void show_credits_screen(GameSession& session) {
    session.release_screen(credits_holder);
    auto screen = std::make_shared<CreditsScreen>(session);
    // Held before the push, which takes a raw pointer and so needs an owner already in place.
    session.hold_screen(credits_holder, screen);
    session.app()->zeda_screen_system().push_screen(screen.get());
}

void release_credits_screen(GameSession& session) { session.release_screen(credits_holder); }

ComicsScreen::ComicsScreen(GameSession& session)
    : BasicScreen(&session.app()->zeda_screen_system(), "root/first_comics"),
      ok_button_(std::make_unique<tandry::StringButton>(control(), "root/first_comics/ok", "root/button_styles/normal",
                                                        nullptr)),
      description_(std::make_unique<tandry::StaticText>(control(), control()->skin_path() + "/description")),
      fader_(this, *session.app(), 0.25f) {
    tandry::Skin& skin = *tandry::skin();
    description_->set_text(skin.text("root/first_comics/@description"));
    ok_button_->set_label(skin.text("root/button/continue_game/@label"));
    ok_button_->set_on_click([this] { close(); });
    // The screen takes the size of its background picture; without one it keeps the size it
    // already has.
    if (const Lumo::Image* background = control()->background_image())
        control()->set_dimensions(math::Dimensions2I(background->GetWidth(), background->GetHeight()));
}

ComicsScreen::~ComicsScreen() = default;

void ComicsScreen::close() {
    if (tandry::ScreenSystem* system = screen_system()) system->pop_screen();
}

}  // namespace tovek::harvora
