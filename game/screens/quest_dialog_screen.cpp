/*
 * Plays a sub-quest's dialogue as a chain of pages, each tied to one dialogue and a step index.
 * show_item makes the dialogue call back on_phrase or on_question, which replace the step's text,
 * picture and buttons; the arrows move the index, and an answer opens a child page, goes back to
 * the parent or finishes. The pages share the screen's listener and move its current_ pointer,
 * which Escape consults. Every way of closing goes through leave, whose closing_ flag prevents a
 * second pop.
 */
#include "game/screens/quest_dialog_screen.h"

#include <string>

#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/resource_cache.h"
#include "game/shell/app.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const char* const dialog_root = "root/quest_dialog";
const char* const answer_style = "root/button_styles/normal";
const char* const talkers_folder = "data/game/towns/quests/talkers/";

std::string dialog_path(const char* suffix) { return std::string(dialog_root) + suffix; }

// Restyles the answer button from the style group, now and on every later change.
void bind_answer_style(tandry::TandryPropertyHolder& style, tandry::StringPushButton* button) {
    using properties::make_property_value_updater;
    // The setter comes in as a member pointer, so one lambda serves all three fonts, and the name
    // is looked up in the skin each time the updater runs. The updater keeps the bare button
    // pointer, so the property holder must not outlive the button.
    auto font_setter = [button](void (tandry::StringPushButton::*set)(Lumo::Font*)) {
        return make_property_value_updater<const std::string&>(
            [button, set](const std::string& name) { (button->*set)(tandry::skin()->find_font(name)); });
    };
    auto color_setter = [button](void (tandry::StringPushButton::*set)(const Lumo::Color&)) {
        return make_property_value_updater<const Lumo::Color&>(
            [button, set](const Lumo::Color& color) { (button->*set)(color); });
    };
    const Lumo::Color white(255, 255, 255, 255);
    style.get_string("normal_font", "", font_setter(&tandry::StringPushButton::set_font));
    style.get_string("active_font", "", font_setter(&tandry::StringPushButton::set_active_font));
    style.get_string("disabled_font", "", font_setter(&tandry::StringPushButton::set_disabled_font));
    style.get_string("sound_path", "data/sounds/buttons/simple_button_%state%",
                     make_property_value_updater<const std::string&>(
                         [button](const std::string& path) { button->set_sound_path(path); }));
    style.get_color("normal_color", white, color_setter(&tandry::StringPushButton::set_normal_color));
    style.get_color("active_color", white, color_setter(&tandry::StringPushButton::set_active_color));
    style.get_color("disabled_color", white, color_setter(&tandry::StringPushButton::set_disabled_color));
    style.get_float("on_select_scale", 0.95f,
                    make_property_value_updater<float>([button](float scale) { button->set_select_scale(scale); }));
}

}  // namespace

// Members are built in the header's order: the talker and the arrows stand before the property
// holders that take their addresses, and so are also destroyed after them. The dialogue is held by
// reference and must outlive the page. No step is shown yet; whoever makes the page calls
// show_item.
QuestDialogScreen::DialogPage::DialogPage(QuestDialogScreen& screen, const tandry::quests::QuestDialog& dialog,
                                          int start_index, DialogPage* parent)
    : parent_(parent),
      screen_(screen),
      dialog_(dialog),
      index_(start_index),
      text_(screen.control(), dialog_path("/text"), "common", tandry::lang_property_manager_id),
      next_(screen.control(), dialog_path("/next")),
      prev_(screen.control(), dialog_path("/prev")),
      talker_holder_(&talker_, screen.control(), dialog_path("/talker"), false, tandry::lang_property_manager_id),
      next_holder_(&next_, dialog_path("/next"), tandry::lang_property_manager_id),
      prev_holder_(&prev_, dialog_path("/prev"), tandry::lang_property_manager_id),
      properties_(dialog_root, tandry::lang_property_manager_id) {
    next_.set_on_click([this] { on_next(); });
    prev_.set_on_click([this] { on_prev(); });
    text_.spot()->set_rect_alignment_hor(1);
    // The updater only stores a changed line, so buttons already stacked keep their places until a
    // question is next built.
    buttons_down_line_ = properties_.get_point("buttons_down_line", math::Point2I(0, 0),
                                               properties::make_property_value_updater<const math::Point2I&>(
                                                   [this](const math::Point2I& line) { buttons_down_line_ = line; }));
}

QuestDialogScreen::DialogPage::~DialogPage() = default;

tandry::TextSpot& QuestDialogScreen::DialogPage::text() const { return *text_.spot(); }

// index_ must lie inside the dialogue. Pages are made only for dialogues with at least one step,
// and on_next and on_prev keep the index in range.
void QuestDialogScreen::DialogPage::show_item() {
    dialog_.visit(*this, static_cast<std::size_t>(index_));
    update_navigation();
}

void QuestDialogScreen::DialogPage::update_navigation() {
    const int steps = static_cast<int>(dialog_.size());
    if (steps == 1) {
        next_.hide();
        prev_.hide();
    }
    // With three steps, index 0 enables only next, index 1 both arrows and index 2 only prev.
    prev_.set_enabled(index_ > 0);
    next_.set_enabled(index_ + 1 < steps);
}

// The bound is tested here as well as in update_navigation, so a direct call on the last step
// changes nothing.
void QuestDialogScreen::DialogPage::on_next() {
    if (index_ + 1 >= static_cast<int>(dialog_.size()))
        return;
    ++index_;
    show_item();
}

void QuestDialogScreen::DialogPage::on_prev() {
    if (index_ <= 0)
        return;
    --index_;
    show_item();
}

// The page takes its share of the picture before the spot gets the bare pointer, and the spot is
// resized because each talker's picture brings its own size.
void QuestDialogScreen::DialogPage::show_talker(const std::string& talker) {
    talker_image_ = ResourceManager::instance().get_image("quests", talkers_folder + talker);
    talker_.set_image(talker_image_.get());
    talker_.set_dimensions(talker_.image_dimensions());
}

// The styles go before the buttons because their updaters hold bare button pointers.
void QuestDialogScreen::DialogPage::clear_step() {
    step_styles_.clear();
    step_buttons_.clear();
    question_without_answers_ = false;
}

void QuestDialogScreen::DialogPage::on_phrase(const tandry::quests::QuestDialogPhrase& phrase) {
    show_talker(phrase.talker);
    text_.spot()->set_text(phrase.text);
    clear_step();
    auto ok = std::make_shared<tandry::StringButton>(screen_.control(), dialog_path("/ok"), answer_style, nullptr);
    QuestDialogScreen* screen = &screen_;
    // The click finishes the whole screen, so OK on the last phrase of a nested dialogue completes
    // the sub-quest too instead of returning to the parent page.
    ok->set_on_click([screen] { screen->finish(); });
    ok->set_label(tandry::skin()->text("root/button/ok/@label"));
    // Every phrase makes the button, but only the last step shows it: with three steps, index 1
    // gives 2 == 3 and hides it, index 2 gives 3 == 3.
    ok->set_visible(index_ + 1 == static_cast<int>(dialog_.size()));
    step_buttons_.push_back(std::move(ok));
}

void QuestDialogScreen::DialogPage::on_question(const tandry::quests::QuestDialogQuestion& question) {
    show_talker(question.phrase().talker);
    text_.spot()->set_text(question.phrase().text);
    clear_step();
    int total_height = 0;
    for (const std::shared_ptr<tandry::quests::QuestDialogAnswer>& answer : question.answers()) {
        // An inactive answer gets no button and adds no height, so the stack has no gap.
        if (!answer->is_active(screen_.listener_))
            continue;
        auto button = std::make_shared<tandry::StringPushButton>(screen_.control());
        auto style = std::make_shared<tandry::TandryPropertyHolder>(answer_style, tandry::lang_property_manager_id);
        // Font and label are set before the height is read below, since the total must be that of
        // the finished button.
        bind_answer_style(*style, button.get());
        button->set_label(answer->text());
        total_height += button->dimensions().height;
        // The bare pointer relies on the question keeping its answers alive while the button can
        // be clicked.
        const tandry::quests::QuestDialogAnswer* chosen = answer.get();
        button->set_on_click([this, chosen] { on_answer(*chosen); });
        step_buttons_.push_back(std::move(button));
        step_styles_.push_back(std::move(style));
    }
    // Also true for a question that lists no answers at all; on_escape reads it through
    // has_no_answer.
    question_without_answers_ = step_buttons_.empty();
    // The stack ends at the line, each button centred on its x. With the line at (400, 500) and
    // heights 30 and 40, the total is 70, so the buttons start at y 430 and 460 and the last ends
    // at 500.
    int y = buttons_down_line_.y - total_height;
    for (const std::shared_ptr<tandry::Control>& button : step_buttons_) {
        const math::Dimensions2I size = button->dimensions();
        button->set_position(math::Point2I(buttons_down_line_.x - size.width / 2, y));
        y += size.height;
    }
}

// The actions run before the next step is built, so a parent's question asked again tests its
// answers afterwards. A nested dialogue without steps counts as none.
void QuestDialogScreen::DialogPage::on_answer(const tandry::quests::QuestDialogAnswer& answer) {
    answer.run_actions(screen_.listener_);
    const tandry::quests::QuestDialog* nested = answer.dialog();
    if (nested != nullptr && nested->size() > 0) {
        hide();
        // The old child goes with its controls; its buttons may not be the ones calling.
        child_ = std::make_shared<DialogPage>(screen_, *nested, 0, this);
        screen_.current_ = child_.get();
        child_->show_item();
    } else if (parent_ != nullptr) {
        // The parent still holds this page in child_, so the page and the button whose click is
        // running stay alive; show_item below replaces only the parent's own buttons.
        hide();
        screen_.current_ = parent_;
        parent_->show();
        parent_->show_item();
    } else {
        screen_.finish();
    }
}

// Hides the widgets but keeps the index and the child, so the page can return to the step it stood
// at.
void QuestDialogScreen::DialogPage::hide() {
    next_.hide();
    prev_.hide();
    text_.spot()->hide();
    talker_.hide();
    for (const std::shared_ptr<tandry::Control>& button : step_buttons_)
        button->hide();
}

void QuestDialogScreen::DialogPage::show() {
    update_navigation();
    text_.spot()->set_visible(true);
    talker_.set_visible(true);
    for (const std::shared_ptr<tandry::Control>& button : step_buttons_)
        button->set_visible(true);
}

// The recursion runs down the whole chain, through hidden parents as well. The buttons are not
// drawn here; they were made on the screen's control.
void QuestDialogScreen::DialogPage::draw(Lumo::Graphics& graphics) {
    talker_.draw(graphics);
    text_.spot()->draw(graphics);
    if (child_)
        child_->draw(graphics);
}

// Without a step to show, page_ and current_ stay null, and on_calculate, on_escape and on_draw
// test for that. The sub-quest and the listener are held by reference and must outlive the screen.
QuestDialogScreen::QuestDialogScreen(App& app, tandry::quests::SubQuest& sub_quest,
                                     tandry::quests::QuestsEvents& listener)
    : BasicScreen(&app.zeda_screen_system(), dialog_root),
      listener_(listener),
      sub_quest_(sub_quest),
      dialog_(sub_quest.dialog()),
      fader_(this, app, 0.25f) {
    if (dialog_ != nullptr && dialog_->size() > 0) {
        page_ = std::make_shared<DialogPage>(*this, *dialog_, 0, nullptr);
        current_ = page_.get();
        page_->show_item();
    }
    background_ = ResourceManager::instance().get_image("common", "data/main_menu/dialog_roll");
    control()->set_dimensions(math::Dimensions2I(800, 600));
}

QuestDialogScreen::~QuestDialogScreen() = default;

// The actions run while the screen is still in its system. leave then sets closing_, so a later
// call, such as the one on_calculate makes at each update without a page, returns early.
void QuestDialogScreen::finish() {
    if (closing_)
        return;
    finished_ = true;
    sub_quest_.run_actions(listener_);
    leave();
}

void QuestDialogScreen::leave() {
    if (closing_)
        return;
    // Set before the pop, so a call arriving during or after it does nothing.
    closing_ = true;
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

// Finishing waits for an update because the constructor runs before the caller pushes the screen,
// when there is nothing of it to pop.
void QuestDialogScreen::on_calculate() {
    BasicScreen::on_calculate();
    // Nothing to show: the sub-quest is done as soon as it is talked to.
    if (!page_)
        finish();
}

// While the step offers an answer or is a phrase, Escape does nothing.
void QuestDialogScreen::on_escape() {
    if (current_ != nullptr && current_->has_no_answer())
        leave();
}

void QuestDialogScreen::on_draw(Lumo::Graphics& graphics) {
    if (background_) {
        // Centres the roll: a 500 by 400 picture on an 800 by 600 control goes to (150, 100).
        const math::Dimensions2I size = control()->dimensions();
        const int x = (size.width - background_->GetWidth()) / 2;
        const int y = (size.height - background_->GetHeight()) / 2;
        graphics.DrawImage(background_.get(), x, y);
    }
    if (page_)
        page_->draw(graphics);
}

}  // namespace tovek::harvora
