/*
 * Runs the farm shop screen from on_calculate and hands control on by popping itself. A click on
 * the start button goes through on_start_day_clicked to start_day, directly or by way of a warning
 * question whose answer is stored and acted on in on_become_top. The same on_become_top drops
 * closed child screens and asks for a refresh, which the next on_calculate as top screen carries
 * out. An input handler that watches presses and the idle countdown together decide when the
 * balloon at the start button appears.
 */
#include "game/screens/shop_screen_zeda.h"

#include <string>
#include <utility>

#include "foundation/exception.h"
#include "game/base/options.h"
#include "game/controls/shop_control.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/shop/shop_groups.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/session.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/events.h"
#include "tandry/controls/property_control_holder.h"
#include "tandry/controls/tooltip.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const shop_screen_root = "root/shop_screen_zeda";

// The products held on the farm: the whole "product" section of their inventory.
int products_held(Game& game) {
    // A default product serves just to pick the right inventory; without a "product" section the
    // count is 0.
    const Product probe;
    const InventorySection* products = game.inventory_for(probe).section("product");
    return products ? products->total_count() : 0;
}

}  // namespace

tandry::EventFilterResult ShopScreenZeda::InputHandler::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::CursorEvent*>(&event) != nullptr;
}

tandry::EventResult ShopScreenZeda::InputHandler::on_event(const tandry::events::Event& event) {
    if (dynamic_cast<const tandry::SelectPressEvent*>(&event))
        screen_->restart_idle_countdown();
    // False leaves the press to the other controls, so the countdown restarts without swallowing a
    // click.
    return false;
}

ShopScreenZeda::ShopScreenZeda(GameSession& session, Callback start_day_callback)
    : BasicScreen(&session.app()->zeda_screen_system(), shop_screen_root),
      session_(&session),
      time_step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f),
      start_day_callback_(std::move(start_day_callback)),
      push_effect_(this, *session.app(), 0.25f) {
    Game* game = session.game();
    // Checked before the shop control is made, as that takes the game's current farm.
    if (!game)
        throw Exception("The farm shop needs a game");
    const std::string root = shop_screen_root;
    shop_control_ =
        std::make_unique<ShopControl>(control(), &current_farm(*game), session.app()->zeda_screen_system());
    to_town_button_ = std::make_unique<tandry::StringButton>(control(), root + "/to_town",
                                                             "root/button_styles/normal", nullptr);
    start_day_button_ = std::make_unique<tandry::StringButton>(control(), root + "/start_day",
                                                               "root/button_styles/normal", nullptr);
    input_handler_ = std::make_shared<InputHandler>(this);
    control()->add_child(input_handler_.get());
    to_town_button_->set_on_click([this] { go_to_town(); });
    to_town_button_->set_label(tandry::skin()->text("root/button/to_town_from_shop/@label"));
    start_day_button_->set_on_click([this] { on_start_day_clicked(); });
    start_day_button_->set_label(tandry::skin()->text("root/button/start_new_day/@label"));
}

ShopScreenZeda::~ShopScreenZeda() {
    // The balloon's holder goes before the balloon it moves.
    drop_start_balloon();
}

void ShopScreenZeda::pop_self() {
    if (tandry::ScreenSystem* system = screen_system())
        system->pop_screen();
}

void ShopScreenZeda::go_to_town() {
    to_town_requested_ = true;
    pop_self();
}

void ShopScreenZeda::drop_start_balloon() {
    start_balloon_holder_.reset();
    start_balloon_.reset();
}

void ShopScreenZeda::on_become_top() {
    BasicScreen::on_become_top();
    game_menu_.reset();
    // An exit outranks a warning answer: the shop leaves without starting the day.
    if (session_->exit_requested()) {
        pop_self();
        return;
    }
    if (warning_screen_) {
        warning_screen_.reset();
        // The day starts here and not in the question's callback, when the question is gone and
        // the shop is top again. A refusal falls through to the refresh.
        if (warning_accepted_) {
            start_day();
            return;
        }
    }
    refresh_pending_ = true;
}

void ShopScreenZeda::on_lose_top() {
    BasicScreen::on_lose_top();
    drop_start_balloon();
}

void ShopScreenZeda::on_calculate() {
    BasicScreen::on_calculate();
    // The shop control is stepped even while another screen lies on top; the rest waits until this
    // one is top.
    shop_control_->update(time_step_);
    if (!is_top_screen(*this))
        return;
    if (shop_control_->menu_requested()) {
        // Cleared before the push, so one request opens one menu. game_menu_ owns that screen
        // until on_become_top.
        shop_control_->clear_menu_request();
        game_menu_ = std::make_unique<GameMenuScreen>(*session_);
        if (tandry::ScreenSystem* system = screen_system())
            system->push_modal_screen(game_menu_.get());
        return;
    }
    Game& game = *session_->game();
    // Whether a hint's balloon went up or not, the shop's own step goes on in this frame.
    game.tutorial().show_next_hint(*session_, "shop_" + game.location_name());
    if (refresh_pending_) {
        refresh_pending_ = false;
        shop_control_->refresh();
    }
    if (!start_balloon_ && shop_control_->first_vegetation_done()) {
        // Counts down only while no balloon is up. With an update step of 20 ms, time_step_ is
        // 0.02 and the 10 seconds take about 500 calls.
        idle_left_ -= time_step_;
        if (idle_left_ <= 0.0f) {
            idle_left_ = idle_period;
            show_start_day_balloon();
        }
    }
}

void ShopScreenZeda::on_start_day_clicked() {
    shop_control_->blink_first_vegetation_hint();
    if (!shop_control_->first_vegetation_done())
        return;
    drop_start_balloon();
    Game& game = *session_->game();
    const std::wstring warning = warning_text(game, current_farm(game));
    if (!game_warnings_enabled() || warning.empty()) {
        start_day();
        return;
    }
    // A set warning_screen_ also tells on_become_top that a question was open.
    warning_screen_ = std::make_shared<MessageScreen>(
        *session_->app(), MessageScreen::yes_no, warning,
        [this](MessageScreen::ButtonType answer) { set_warning_answer(answer); });
    if (tandry::ScreenSystem* system = screen_system())
        system->push_modal_screen(warning_screen_.get());
}

void ShopScreenZeda::set_warning_answer(MessageScreen::ButtonType answer) {
    warning_accepted_ = answer == MessageScreen::yes;
}

void ShopScreenZeda::start_day() {
    if (!start_day_callback_)
        return;
    pop_self();
    start_day_callback_();
}

std::wstring ShopScreenZeda::warning_text(Game& game, Zeda& farm) const {
    // The first match wins. Full boxes are tested before low room, since with 3 planted ridges a
    // full store of 10 also passes the low room test, as 0 is below 6, and would get the other
    // text.
    const char* path = nullptr;
    if (low_water(game, farm))
        path = "root/zeda_warning/@low_water";
    else if (full_storage(game, farm))
        path = "root/zeda_warning/@full_storage";
    else if (low_storage_capacity(game, farm))
        path = "root/zeda_warning/@low_storage_capacity";
    return path ? tandry::skin()->text(path) : std::wstring();
}

bool ShopScreenZeda::low_water(Game& game, Zeda& farm) {
    if (!farm.buy_water_enabled() || farm.has_well())
        return false;
    const Water water;
    const int held = game.inventory_for(water).count(water);
    // With 8 planted ridges and 5 units held, barrels for 20 give a warning; barrels for 5 give
    // none, as no more would fit.
    return held < farm.planted_ridge_count() && held < farm.water_storage_capacity();
}

bool ShopScreenZeda::low_storage_capacity(Game& game, Zeda& farm) {
    const int held = products_held(game);
    // With room for 20 products and 3 planted ridges, 15 held leave 5, which is below 6, and warn;
    // 14 held leave 6 and do not.
    return held >= 1 && farm.product_storage_capacity() - held < 2 * farm.planted_ridge_count();
}

bool ShopScreenZeda::full_storage(Game& game, Zeda& farm) {
    const int held = products_held(game);
    return held >= 1 && held == farm.product_storage_capacity();
}

void ShopScreenZeda::show_start_day_balloon() {
    const std::string group = std::string(shop_screen_root) + "/show_start_tt";
    start_balloon_ = make_pointer_balloon(tandry::skin()->text("root/tutorial/@start_day_baloon"), group,
                                          BalloonFlips{false, true}, MouseThrough::no);
    // The holder takes over the balloon's own size; it and the control get raw pointers, so
    // start_balloon_ stays the owner.
    start_balloon_holder_ = std::make_unique<tandry::PropertyControlHolder>(start_balloon_.get(), group, false);
    start_balloon_holder_->set_dimensions(start_balloon_->dimensions());
    control()->add_child(start_balloon_.get());
}

}  // namespace tovek::harvora
