/*
 * Shows a town with its characters and leads from it to the shop, the quest dialogues, the menu
 * and the day. Child screens are opened through the makers in screens_ and kept in members; when
 * one closes, on_become_top reads its result, carries out pending steps of the day and brings the
 * characters up to date. on_calculate steps the town, fades, hints and balloons while the screen
 * is top. holders_ owns the small character controls and large_holder_ shows one character
 * enlarged; large_source_ and last_clicked_ point into holders_ and must be cleared before their
 * control is erased.
 */
#include "game/screens/town_screen.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "foundation/exception.h"
#include "foundation/value_updater.h"
#include "framework/display/Graphics.h"
#include "framework/display/Image.h"
#include "game/base/cursor_manager.h"
#include "game/base/game_utils.h"
#include "game/base/resource_cache.h"
#include "game/base/user_list.h"
#include "game/controls/place_tooltip.h"
#include "game/screens/message_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "tandry/base/draw_utils.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/events.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/text_tooltip.h"
#include "tandry/controls/tooltip.h"
#include "tandry/quests/quest.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const town_root = "root/town_screen";
const CursorKind talk_cursor = cursor_talk;
const CursorKind normal_cursor = cursor_normal;

std::shared_ptr<tandry::Tooltip> character_tooltip(const std::string& holder) {
    return tandry::create_text_tooltip("root/tooltip", widened("root/characters/@" + holder));
}

}  // namespace

// --- quest holders ---

TownScreen::QuestHolderControl::QuestHolderControl(TownScreen* screen, const std::string& town,
                                                   const std::string& holder,
                                                   std::function<void(const std::string&)> on_click)
    : name_(holder), on_click_(std::move(on_click)), screen_(screen) {
    holder_ = std::make_unique<tandry::PropertyControlHolder>(
        this, "root/locations/" + town + "/quest_holders/" + holder, false);
    // Bound only once holder_ is set, since on_image_changed sizes the control through it.
    holder_->get_string("image", "",
                        properties::make_property_value_updater<const std::string&>(
                            [this](const std::string& image) { on_image_changed(image); }));
}

TownScreen::QuestHolderControl::QuestHolderControl(TownScreen* screen, const std::string& holder,
                                                   std::function<void(const std::string&)> on_click, Large)
    : name_(holder), on_click_(std::move(on_click)), screen_(screen) {
    set_picture(ResourceManager::instance().get_image("quests", "data/game/towns/quests/talkers/" + holder));
    holder_ = std::make_unique<tandry::PropertyControlHolder>(this, "root/town_screen/large_quest_holder", false);
}

TownScreen::QuestHolderControl::~QuestHolderControl() = default;

// The mask is a raw pointer to the image that picture_ keeps alive, so the two have to change
// together.
void TownScreen::QuestHolderControl::set_picture(std::shared_ptr<Lumo::Image> picture) {
    picture_ = std::move(picture);
    set_input_mask(picture_.get());
}

void TownScreen::QuestHolderControl::on_image_changed(const std::string& image) {
    set_picture(ResourceManager::instance().get_image("quests", "data/game/towns/quests/" + image));
    if (picture_)
        holder_->set_dimensions(math::Dimensions2I(picture_->GetWidth(), picture_->GetHeight()));
}

// The clamp matters beyond the range: a finished fade lands on exactly 1.0, which is_fully_shown,
// wants_event and on_draw compare with.
void TownScreen::QuestHolderControl::set_alpha(float alpha) { alpha_ = std::clamp(alpha, 0.0f, 1.0f); }

bool TownScreen::QuestHolderControl::is_fully_shown() const { return is_visible() && alpha_ == 1.0f; }

// The sign of fade_speed_ is the direction. At a speed of 2 and a step of 0.02 seconds, alpha
// moves by 0.04 a call until the clamp stops it.
void TownScreen::QuestHolderControl::update_fade(float seconds) { set_alpha(alpha_ + fade_speed_ * seconds); }

void TownScreen::QuestHolderControl::fade_in() { fade_speed_ = std::fabs(fade_speed_); }

void TownScreen::QuestHolderControl::fade_out() { fade_speed_ = -std::fabs(fade_speed_); }

bool TownScreen::QuestHolderControl::hits(const math::Point2I& cursor) const {
    if (!contains(cursor))
        return false;
    const math::Point2I origin = absolute_position();
    // The cursor is turned into picture coordinates: at 130, 90 with the control at 100, 50 the
    // pixel tested is 30, 40. A transparent pixel is no hit, so on_event leaves the event to other
    // controls.
    return !is_transparent_at(picture_.get(), math::Point2I(cursor.x - origin.x, cursor.y - origin.y));
}

tandry::EventFilterResult TownScreen::QuestHolderControl::wants_event(const tandry::events::Event& event) {
    // A character that is fading or has no picture takes no events, so it cannot be clicked half
    // shown.
    if (alpha_ != 1.0f || !picture_)
        return false;
    return dynamic_cast<const tandry::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::PositionEvent*>(&event) != nullptr;
}

tandry::EventResult TownScreen::QuestHolderControl::on_event(const tandry::events::Event& event) {
    if (event.processed_by())
        return false;
    const auto* cursor = dynamic_cast<const tandry::CursorEvent*>(&event);
    if (!cursor || !hits(cursor->cursor_position()))
        return false;
    if (dynamic_cast<const tandry::PositionEvent*>(&event)) {
        // Taking the event keeps the talk cursor: the screen's InputHandler resets it only for
        // moves that nobody has processed.
        if (App* app = screen_->game_session_->app())
            app->cursor_manager().set_kind(talk_cursor);
        return true;
    }
    if (dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
        // The click may rebuild the holders: the callback and the name are copied first.
        const std::function<void(const std::string&)> click = on_click_;
        const std::string name = name_;
        if (click)
            click(name);
        return true;
    }
    return false;
}

void TownScreen::QuestHolderControl::on_draw(Lumo::Graphics& graphics) {
    if (!picture_ || alpha_ <= 0.0f)
        return;
    if (alpha_ == 1.0f) {
        graphics.DrawImage(picture_.get(), 0, 0);
        return;
    }
    tandry::draw_image_alpha(graphics, picture_.get(), math::Point2I(0, 0),
                             static_cast<int>(std::lround(alpha_ * 255.0f)));
}

// The Large tag only picks the other QuestHolderControl constructor, with the talker picture and
// the one property group shared by the large controls.
TownScreen::LargeQuestHolderControl::LargeQuestHolderControl(TownScreen* screen, const std::string& holder,
                                                             std::function<void(const std::string&)> on_click)
    : QuestHolderControl(screen, holder, std::move(on_click), Large{}) {}

tandry::EventFilterResult TownScreen::InputHandler::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::PositionEvent*>(&event) != nullptr;
}

tandry::EventResult TownScreen::InputHandler::on_event(const tandry::events::Event& event) {
    if (event.processed_by() || !dynamic_cast<const tandry::PositionEvent*>(&event))
        return false;
    App* app = screen_->game_session_->app();
    // The fallback for moves that no other control has processed. Only the talk cursor is put
    // back, so a cursor kind set by something else stays.
    if (app && app->cursor_manager().kind() == talk_cursor)
        app->cursor_manager().set_kind(normal_cursor);
    return true;
}

// --- the screen ---

TownScreen::TownScreen(GameSession& session, Callback on_start_day, Callback on_day_finished, AdventureScreens screens)
    : BasicScreen(&session.app()->zeda_screen_system(), town_root),
      game_session_(&session),
      game_(session.game()),
      town_(game_ ? dynamic_cast<Town*>(game_->current_town().get()) : nullptr),
      screens_(std::move(screens)),
      step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f),
      on_start_day_(std::move(on_start_day)),
      on_day_finished_(std::move(on_day_finished)),
      fader_(this, *session.app(), 0.25f) {
    // town_ is null without a game as well as when the current town is not a Town, so one test
    // covers both.
    if (!town_)
        throw Exception("The town screen needs a game standing in a town");
    hint_context_ = "town_" + town_->name();
    const std::string root = town_root;
    to_global_map_ = std::make_unique<tandry::StringButton>(control(), root + "/to_global_map",
                                                            "root/button_styles/normal", nullptr);
    to_zeda_ = std::make_unique<tandry::StringButton>(control(), root + "/shop_screen_zeda",
                                                      "root/button_styles/normal", nullptr);
    quest_info_ = std::make_unique<tandry::ImagePushButton>(control(), root + "/quest_info");
    quest_info_holder_ =
        std::make_unique<tandry::PropertyControlHolder>(quest_info_.get(), root + "/quest_info", false);
    input_handler_ = std::make_shared<InputHandler>(this);
    control()->add_child(input_handler_.get());
    control()->set_dimensions(math::Dimensions2I(800, 600));
    town_->show(*control());
    if (const Lumo::Image* normal = tandry::skin()->find_image(root + "/quest_info/normal"))
        quest_info_holder_->set_dimensions(math::Dimensions2I(normal->GetWidth(), normal->GetHeight()));
    control()->add_child(quest_info_.get());
    control()->add_child(to_global_map_.get());
    control()->add_child(to_zeda_.get());
    to_global_map_->use_own_cursor();
    to_zeda_->use_own_cursor();
    to_global_map_->set_on_click([this] { leave_town(); });
    to_zeda_->set_on_click([this] { on_zeda_button(); });
    quest_info_->set_on_click([this] { on_quest_info_button(); });
    to_global_map_->set_label(tandry::skin()->text("root/button/town_to_global_map/@label"));
    to_zeda_->set_label(tandry::skin()->text("root/button/shop_screen_zeda/@label"));
    update_zeda_button();
    town_->quest_manager().refresh();
    quest_info_->hide();
    rebuild_quest_holders();
}

TownScreen::~TownScreen() {
    // leave_town has hidden the town already when the screen closes that way, so hide gets called
    // twice and has to bear it.
    if (town_)
        town_->hide();
}

// The screen marks its effect active while it runs; is_running would advance the fade a second
// time in the update.
bool TownScreen::effect_running() const { return fader_.is_active(); }

void TownScreen::push(const ScreenPtr& screen, bool modal) { push_opened(screen_system(), screen, modal); }

template <class Maker, class... Args>
ScreenPtr TownScreen::open_modal(const Maker& maker, const std::wstring& what, Args&&... args) {
    // An empty maker ends in a message naming what, and its screen is returned instead; callers
    // store the result in a member either way, which keeps the opened screen alive.
    if (!maker)
        return tell_not_built(*game_session_->app(), what);
    ScreenPtr screen = maker(std::forward<Args>(args)...);
    push(screen, true);
    return screen;
}

void TownScreen::update_zeda_button() { to_zeda_->set_enabled(game_->zeda_enabled(game_->location_name())); }

TownScreen::QuestHolderControl* TownScreen::holder(const std::string& name) const {
    for (const auto& holder : holders_)
        if (holder->name() == name)
            return holder.get();
    return nullptr;
}

void TownScreen::on_zeda_button() {
    // The snapshot comes before the shop: after the day, on_become_top asks state_changed to
    // decide whether the shop opens again.
    town_->quest_manager().take_snapshot();
    open_zeda_shop();
}

void TownScreen::open_zeda_shop() {
    if (screens_.zeda_shop) {
        zeda_shop_ = screens_.zeda_shop(*game_session_, [this] { on_start_day_requested(); });
        push(zeda_shop_.screen, false);
    } else {
        // Said in a box that counts as leaving the shop toward the town.
        zeda_shop_ = {tell_not_built(*game_session_->app(), L"The farm shop"), [] { return true; }};
    }
    // With no last click, on_become_top keeps the present large character, if there is one,
    // instead of choosing the next.
    last_clicked_ = nullptr;
}

void TownScreen::on_start_day_requested() {
    // Only noted here: the shop calls this while it is closing, and on_become_top starts the day
    // once the town is top again.
    start_day_requested_ = true;
    last_clicked_ = nullptr;
}

void TownScreen::on_quest_info_button() {
    dialog_screen_ =
        open_modal(screens_.quest_info, L"The quest information", *game_session_->app(), town_->quest_manager());
    last_clicked_ = nullptr;
}

void TownScreen::open_dialog(tandry::quests::SubQuest& sub_quest) {
    dialog_screen_ = open_modal(screens_.quest_dialog, L"The quest dialogue", *game_session_->app(), sub_quest,
                                town_->quest_manager());
}

void TownScreen::leave_town() {
    town_->hide();
    game_->leave_town();
    if (screen_system())
        screen_system()->pop_screen();
    last_clicked_ = nullptr;
}

// Escape does not leave the town. It marks the town finished, which the next on_calculate as top
// screen turns into the game menu.
void TownScreen::on_escape() { town_->finish(); }

// The order of the steps counts: several of them open a screen or leave the town and return at
// once, and what is still pending, such as a start of the day, waits in its flag for the next
// call.
void TownScreen::on_become_top() {
    BasicScreen::on_become_top();
    if (skip_next_become_top_) {
        skip_next_become_top_ = false;
        return;
    }
    if (!game_->all_quests_done()) {
        // The mark is taken away while quests are open, so the message can come again once all are
        // done anew; while it is set the message is not repeated.
        game_->reset_mark("all_quests_done");
    } else if (!game_->has_mark("all_quests_done")) {
        message_screen_ =
            std::make_shared<MessageScreen>(*game_session_->app(), MessageScreen::ok_only,
                                            tandry::skin()->text("root/tutorial/@game_quests_done"), nullptr);
        push(message_screen_, true);
        game_->set_mark("all_quests_done");
        return;
    }
    if (is_top_screen(*this) && game_->has_mark("win") && !game_->has_mark("highscored")) {
        leave_town();
        return;
    }
    dialog_screen_.reset();
    game_menu_.reset();
    update_zeda_button();
    if (zeda_shop_.screen) {
        // The shop is asked before zeda_shop_ is emptied; leaving it toward the town cancels a
        // pending reopening.
        if (zeda_shop_.to_town_requested && zeda_shop_.to_town_requested())
            reopen_shop_pending_ = false;
        zeda_shop_ = {};
    }
    if (game_session_->exit_requested()) {
        if (screen_system())
            screen_system()->pop_screen();
        return;
    }
    if (select_screen_.screen) {
        // The choice is read before the screen that holds it is released. Null, when nothing was
        // chosen, goes on with the normal steps.
        tandry::quests::SubQuest* chosen = select_screen_.chosen ? select_screen_.chosen() : nullptr;
        if (chosen) {
            open_dialog(*chosen);
            select_screen_ = {};
            return;
        }
        select_screen_ = {};
    }
    // A character with an opened sub-quest holds the player here, so that choose_large_holder can
    // still start that dialogue.
    if (game_->new_town_enabled() && is_top_screen(*this) && !has_opened_holder()) {
        leave_town();
        return;
    }
    // A day spans several calls. The first, after the shop's start button, runs on_start_day_ and
    // sets both pending flags; the next call that gets this far runs on_day_finished_ and opens
    // the shop again if the quest state has not changed.
    if (day_finished_pending_) {
        day_finished_pending_ = false;
        if (on_day_finished_)
            on_day_finished_();
    } else if (game_->is_in_zeda()) {
        // With no day pending but the game in the farm, the next return is made to count as the
        // day's end.
        day_finished_pending_ = true;
    }
    if (reopen_shop_pending_) {
        reopen_shop_pending_ = false;
        if (!town_->quest_manager().state_changed())
            open_zeda_shop();
    } else if (start_day_requested_) {
        start_day_requested_ = false;
        if (on_start_day_)
            on_start_day_();
        day_finished_pending_ = true;
        reopen_shop_pending_ = true;
    }
    town_->quest_manager().refresh();
    rebuild_quest_holders();
    build_large_after_effect_ = false;
    if (effect_running())
        build_large_after_effect_ = true;
    else if (last_clicked_ || !large_holder_)
        choose_large_holder();
    if (last_clicked_)
        last_clicked_->set_visible(true);
    if (large_holder_)
        large_holder_->set_visible(true);
}

void TownScreen::on_lose_top() {
    BasicScreen::on_lose_top();
    zeda_balloon_.reset();
    talker_balloon_.reset();
    balloon_countdown_ = balloon_period_;
}

void TownScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (!is_top_screen(*this))
        return;
    if (town_->is_finished()) {
        town_->reset_finished();
        game_menu_ = open_modal(screens_.game_menu, L"The game menu", *game_session_);
        return;
    }
    // A hint shown in this step holds back the balloon logic for the farm button; the town and the
    // fades go on.
    const bool hint_shown = screens_.show_next_hint && screens_.show_next_hint(*game_session_, hint_context_);
    if (!hint_shown) {
        // Once a click on a character has closed the talker balloon, the farm balloon follows at
        // once, without the countdown.
        if (talker_balloon_dismissed_) {
            talker_balloon_dismissed_ = false;
            show_zeda_balloon();
        }
        if (!zeda_balloon_ && to_zeda_->is_enabled() && !talker_balloon_) {
            balloon_countdown_ -= step_;
            if (balloon_countdown_ <= 0.0f) {
                balloon_countdown_ = balloon_period_;
                show_zeda_balloon();
            }
        }
    }
    town_->update(step_);
    if (large_holder_) {
        large_holder_->update_fade(step_);
        if (large_holder_->is_fully_shown() && !talker_balloon_)
            show_talker_balloon();
    }
    for (const auto& holder : holders_)
        holder->update_fade(step_);
    if (build_large_after_effect_ && !effect_running()) {
        build_large_after_effect_ = false;
        choose_large_holder();
    }
}

void TownScreen::rebuild_quest_holders() {
    QuestManager& manager = town_->quest_manager();
    std::set<std::string> names = manager.holder_names();
    for (auto it = holders_.begin(); it != holders_.end();) {
        // erase does two jobs: a result other than 0 means the control stays, and the name is
        // struck out, so names ends up with the new ones. With controls a, b and names b, c, a is
        // removed, b stays and c is made.
        if (names.erase((*it)->name()) != 0) {
            ++it;
            continue;
        }
        // The raw pointers are cleared before the erase frees the control, and the large control
        // goes with the small one it stands for.
        if (it->get() == large_source_) {
            large_source_ = nullptr;
            large_holder_.reset();
        }
        if (it->get() == last_clicked_)
            last_clicked_ = nullptr;
        it = holders_.erase(it);
    }
    for (const std::string& name : names) {
        auto holder = std::make_shared<QuestHolderControl>(
            this, town_->name(), name, [this](const std::string& clicked) { on_holder_click(clicked); });
        holder->set_tooltip(character_tooltip(name));
        holders_.push_back(holder);
        control()->add_child(holder.get());
    }
}

void TownScreen::choose_large_holder() {
    if (holders_.empty())
        return;
    QuestManager& manager = town_->quest_manager();
    QuestManager::SubQuestSet sub_quests;
    int count = 0;
    for (const auto& holder : holders_)
        if (manager.holder_sub_quests(holder->name(), sub_quests))
            ++count;
    // One round at most: each turn moves the front control to the back, so holders_ is in its old
    // order again if none is chosen.
    const std::size_t turns = holders_.size();
    for (std::size_t turn = 0; turn < turns; ++turn) {
        const std::shared_ptr<QuestHolderControl> holder = holders_.front();
        bool chosen = false;
        // The character just talked to is passed over unless it is the sole one with sub-quests.
        if (!(holder.get() == last_clicked_ && count != 1) && manager.holder_sub_quests(holder->name(), sub_quests)) {
            chosen = true;
            // With several candidates a large control that already shows this character is kept;
            // with a single one it is built anew.
            if (!(count != 1 && large_holder_ && large_holder_->name() == holder->name())) {
                auto large = std::make_shared<LargeQuestHolderControl>(
                    this, holder->name(), [this](const std::string& clicked) { on_holder_click(clicked); });
                large->set_tooltip(character_tooltip(holder->name()));
                holder->set_tooltip(nullptr);
                large->set_alpha(0.0f);
                large->fade_in();
                // The character just talked to skips the fade and appears at full alpha; others
                // start from 0.
                if (holder.get() == last_clicked_)
                    large->set_alpha(1.0f);
                large_holder_ = large;
                control()->add_child(large.get());
                holder->fade_out();
                if (large_source_ && large_source_ != holder.get())
                    large_source_->fade_in();
                large_source_ = holder.get();
            }
            large_holder_->set_visible(true);
        }
        // The rotation makes the characters take turns: with a, b, c and a chosen, the order
        // becomes b, c, a and the next search starts at b. The local copy of the shared pointer
        // keeps the control alive between pop and push.
        holders_.pop_front();
        holders_.push_back(holder);
        if (chosen)
            break;
    }
    for (const auto& holder : holders_) {
        if (!manager.has_opened_sub_quest(holder->name()))
            continue;
        // Opened by itself once: the flag goes, so a dialogue that ends without closing the
        // sub-quest does not open again and again.
        if (manager.holder_sub_quests(holder->name(), sub_quests))
            for (tandry::quests::SubQuest* sub_quest : sub_quests)
                sub_quest->set_opened(false);
        // The name is passed as a copy and the loop ends here, so at most one dialogue opens by
        // itself in a call.
        const std::string name = holder->name();
        on_holder_click(name);
        break;
    }
}

bool TownScreen::has_opened_holder() const {
    for (const auto& holder : holders_)
        if (town_->quest_manager().has_opened_sub_quest(holder->name()))
            return true;
    return false;
}

void TownScreen::on_holder_click(const std::string& name) {
    // A click on a character counts the hint as seen, so show_talker_balloon stays silent for this
    // user from then on.
    if (talker_balloon_) {
        if (User* user = game_session_->user())
            user->add_seen_hint("town_talker_large");
        talker_balloon_dismissed_ = true;
        talker_balloon_.reset();
    }
    QuestManager& manager = town_->quest_manager();
    QuestManager::SubQuestSet sub_quests;
    if (!manager.holder_sub_quests(name, sub_quests) || sub_quests.empty())
        return;
    // A single sub-quest opens its dialogue directly; with several, the choice screen goes up and
    // on_become_top opens the dialogue from its answer.
    if (sub_quests.size() == 1) {
        open_dialog(**sub_quests.begin());
    } else if (screens_.select_quest) {
        select_screen_ = screens_.select_quest(*game_session_->app(), sub_quests);
        push(select_screen_.screen, true);
    } else {
        dialog_screen_ = tell_not_built(*game_session_->app(), L"The quest choice");
    }
    if (large_holder_)
        large_holder_->hide();
    // The lookup is by name because the click may come from the large control; last_clicked_ is
    // the small one in holders_.
    last_clicked_ = holder(name);
    if (last_clicked_)
        last_clicked_->hide();
}

void TownScreen::show_talker_balloon() {
    User* user = game_session_->user();
    if (!large_holder_ || (user && user->has_seen_hint("town_talker_large")))
        return;
    talker_balloon_ = make_hint_balloon(tandry::skin()->text("root/tutorial/@town_talker_large"));
    // The balloon is placed at the middle of the large control's top edge: at x 100 with a width
    // of 200, that is x 200.
    const math::Point2I at = large_holder_->position() + math::Vector2I(large_holder_->dimensions().width / 2, 0);
    place_tooltip(*talker_balloon_, at.x, at.y, 20);
    control()->add_child(talker_balloon_.get());
}

void TownScreen::show_zeda_balloon() {
    zeda_balloon_ = make_pointer_balloon(tandry::skin()->text("root/tutorial/@town_show_zeda_baloon"),
                                         "root/town_screen/show_zeda_tt", BalloonFlips{false, true});
    control()->add_child(zeda_balloon_.get());
    // Opened downwards, its tail pointing up at 30 pixels below the button's middle.
    const math::Dimensions2I size = to_zeda_->dimensions();
    const math::Point2I at = to_zeda_->absolute_position() + math::Vector2I(size.width / 2, size.height / 2 + 30);
    place_tooltip(*zeda_balloon_, at.x, at.y, 20);
}

}  // namespace tovek::harvora
