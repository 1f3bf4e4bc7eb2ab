/*
 * Lets the player drag flowers from a basket into the slots of the farm's bouquet orders, and sell
 * products beside them. The basket is filled once from the farm's inventory; the input handler
 * turns cursor events into picking, snapping and dropping, and a completed order goes through
 * on_order_completed to submit_order, which hands it to the farm. A tutorial shares this path:
 * tutorial_order_, tutorial_slot_ and forced_ limit what can be picked and where it can go. Hints
 * marked as seen on the user decide which balloons appear and whether a full order is handed over
 * at once.
 */
#include "game/screens/bouquets_screen.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <ostream>
#include <utility>

#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/value_updater.h"
#include "framework/display/Color.h"
#include "game/base/user_list.h"
#include "game/controls/place_tooltip.h"
#include "game/screens/screen_helpers.h"
#include "game/screens/tutorial_balloon.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/world/skill_prices.h"
#include "game/zeda/bouquet.h"
#include "game/zeda/bouquet_item.h"
#include "game/zeda/bouquet_items.h"
#include "game/zeda/product.h"
#include "game/zeda/zeda.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/events.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/controls/tooltip.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/property_value_types.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/screens/root_control.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"

namespace tovek::harvora {

namespace {

const char* const bouquets_root = "root/bouquets_screen";
// The flower that the constructor tops up to gift_count and the only kind the tutorial works with.
const char* const gift_product = "p_romashka_1";
const int gift_count = 4;

// A null flower, or one that is not made from a product, gives false.
bool is_gift_flower(const BouquetItem* flower) {
    const auto* product = dynamic_cast<const ProductBouquetItem*>(flower);
    return product && product->product_name() == gift_product;
}

// Whole pixels, the square root truncated, as the drag measures a slot.
int whole_distance(const math::Point2I& a, const math::Point2I& b) {
    // From (0,0) to (3,5) the root is 5.83, so the distance is 5. The differences are held as
    // doubles, so the squares cannot overflow an int.
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

std::unique_ptr<tandry::TextSpotProp> caption(tandry::Control* parent, const std::string& path, const char* text) {
    auto spot = std::make_unique<tandry::TextSpotProp>(parent, path, "", tandry::lang_property_manager_id);
    spot->spot()->set_text(tandry::skin()->text(text));
    return spot;
}

}  // namespace

// The screen is pushed as a bare pointer, so the caller must keep the returned one while it is
// open.
std::shared_ptr<tandry::screens::Screen> open_bouquets_screen(Game& game) {
    GameSession* session = game.session();
    if (!session || !session->app())
        throw Exception("The bouquets screen needs a game with a session");
    auto screen = std::make_shared<BouquetsScreen>(*session);
    session->app()->zeda_screen_system().push_modal_screen(screen.get());
    return screen;
}

// The session must have an app, since the initialisers use it before any check. The steps of the
// body depend on each other: gifts go in before the basket is filled, the basket exists before the
// input handler points at it, and orders get their positions before the price labels are placed by
// them.
BouquetsScreen::BouquetsScreen(GameSession& session, AdventureScreens screens)
    : BasicScreen(&session.app()->zeda_screen_system(), bouquets_root),
      game_session_(&session),
      game_(session.game()),
      screens_(std::move(screens)),
      time_step_(static_cast<float>(session.app()->update_step_ms()) / 1000.0f),
      push_effect_(this, *session.app(), 0.25f) {
    if (!game_ || !dynamic_cast<Zeda*>(game_->current_zeda().get()))
        throw Exception("The bouquets screen needs a game standing on a farm");
    const std::string root = bouquets_root;
    back_button_ =
        std::make_unique<tandry::StringButton>(control(), root + "/exit", "root/button_styles/normal", nullptr);
    back_button_->set_on_click([this] { close(); });
    back_button_->set_label(tandry::skin()->text("root/button/back/@label"));
    screen_caption_ = caption(control(), root + "/screen_caption", "root/bouquets_screen/@flower_shop_caption");
    shop_caption_ = caption(control(), root + "/bouquet_shop_caption", "root/bouquets_screen/@bouquet_shop_caption");
    basket_caption_ = caption(control(), root + "/own_basket_caption", "root/bouquets_screen/@own_basket_caption");
    orders_caption_ =
        caption(control(), root + "/bouquet_orders_caption", "root/bouquets_screen/@bouquet_orders_caption");
    if (screens_.sell_slots) {
        sell_slots_ = screens_.sell_slots(
            *game_, [this](const std::shared_ptr<InventoryItem>& product) { on_product_sold(product); });
    } else {
        error_log.default_stream() << "The bouquets screen has no sell slots: the product storage's sale control is "
                                      "not built yet"
                                   << std::endl;
    }
    set_overlay_alpha(0.0f);

    // Away from this location the tutorial counts as seen, which also skips the gift flowers just
    // below, so this must come before that test.
    if (game_->location_name() != "location_1")
        mark_seen("bouquets");
    inventory_ = &products();
    if (!has_seen("bouquets")) {
        Product prototype;
        prototype.set_name(gift_product);
        // Tops up rather than adds a fixed number: with one held the loop runs three times, with
        // four or more not at all.
        for (int held = inventory_->count(prototype); held < gift_count; ++held) {
            auto product = std::make_shared<Product>();
            product->set_name(gift_product);
            game_->add_item(product);
        }
    }
    fill_basket();
    input_handler_ = std::make_shared<InputHandler>(this, basket_.get());
    // The handler covers the whole screen, so leaving it means leaving the screen's area.
    input_handler_->set_position(math::Point2I(0, 0));
    input_handler_->set_dimensions(dimensions());
    control()->add_child(input_handler_.get());
    if (sell_slots_.control)
        control()->add_child(sell_slots_.control.get());
    Zeda& farm = *zeda();
    // Skin points count from 1: order 0 stands at bp1, order 1 at bp2.
    for (std::int32_t i = 0; i < farm.bouquet_order_count(); ++i)
        farm.bouquet_order(i).set_position(
            tandry::skin()->position(root + "/bouquet_points/bp" + std::to_string(i + 1)));
    make_price_labels();
    // The screen's hints, one after the other (those already seen are passed over).
    for (const char* hint : {"bouquets_1", "bouquets_2", "bouquets_3", "bouquets_4"})
        game_->tutorial().queue_hint("bouquets", hint);
    advance_tutorial();
    // Registered after the gifts, so adding them does not call back into a half-built screen.
    inventory_listener_id_ = inventory_->add_listener([this](const InventoryManager&) { on_inventory_changed(); });
    refresh_sell_slots();
}

BouquetsScreen::~BouquetsScreen() {
    // The listener captures this screen, so it must be gone from the inventory before the screen
    // is.
    if (inventory_ && inventory_listener_id_ >= 0)
        inventory_->remove_listener(inventory_listener_id_);
}

// Null if the current place is no farm. The constructor has ruled that out and the callers use the
// result unchecked, so the place must not change while the screen lives.
Zeda* BouquetsScreen::zeda() const { return dynamic_cast<Zeda*>(game_->current_zeda().get()); }

InventoryManager& BouquetsScreen::products() const { return game_->current_zeda()->inventory(); }

bool BouquetsScreen::has_seen(const std::string& hint) const {
    const User* user = game_session_->user();
    // Without a user no hint counts as seen, and mark_seen has nowhere to record one.
    return user && user->has_seen_hint(hint);
}

void BouquetsScreen::mark_seen(const std::string& hint) {
    if (User* user = game_session_->user())
        user->add_seen_hint(hint);
}

// The sell slots are optional, so both their helpers do nothing when the maker was absent.
void BouquetsScreen::set_sell_enabled(bool enabled) {
    if (sell_slots_.control)
        sell_slots_.control->set_enabled(enabled);
}

void BouquetsScreen::refresh_sell_slots() {
    if (sell_slots_.refresh_slots)
        sell_slots_.refresh_slots();
}

void BouquetsScreen::close() {
    if (screen_system())
        screen_system()->pop_screen();
}

// The input handler keeps a bare pointer to this basket, so the basket must not be replaced once
// the handler exists. Without a product section it stays empty but not null, which drawing and
// dragging rely on.
void BouquetsScreen::fill_basket() {
    basket_ = std::make_shared<BouquetItems>(*game_);
    const InventorySection* section = products().section("product");
    if (!section)
        return;
    for (const auto& [name, items] : section->items())
        for (const auto& item : items)
            basket_->add(std::make_shared<ProductBouquetItem>(item));
}

// Moves the tutorial to its next empty slot; runs once from the constructor and again each time a
// snapped flower has been let go. With four empty slots and tutorial_slot_ at -1 the calls give 0,
// 1, 2, 3, and the next reaches 4 and ends it.
void BouquetsScreen::advance_tutorial() {
    if (has_seen("bouquets"))
        return;
    Zeda& farm = *zeda();
    // Without an order 0 of camomiles in its empty slots there is nothing to show.
    bool can_run = farm.bouquet_order_count() > 0;
    if (can_run) {
        const Bouquet& order = farm.bouquet_order(0);
        // Filled slots pass whatever they hold; a single empty slot that wants another flower
        // rules the tutorial out.
        for (int slot = 0; slot < order.item_count() && can_run; ++slot)
            if (!order.placed(slot) && !is_gift_flower(&order.wanted_flower(slot)))
                can_run = false;
    }
    if (!can_run) {
        // The later hints are marked too: with full_bouquet seen a finished order is submitted at
        // once, and with bouquet_sell_showed seen the sell balloon is skipped and the back
        // balloon's timer may run.
        mark_seen("bouquets");
        mark_seen("bouquet_sell_showed");
        mark_seen("full_bouquet");
        return;
    }
    const Bouquet& order = farm.bouquet_order(0);
    // While the tutorial runs nothing can be sold, so the flowers it needs stay in the basket.
    set_sell_enabled(false);
    tutorial_order_ = 0;
    // Steps on at least once, so the slot just dealt with is left even if it is empty again, then
    // passes over filled ones.
    do
        ++tutorial_slot_;
    while (tutorial_slot_ < order.item_count() && order.placed(tutorial_slot_));
    // The tutorial ends with the order's last slot, however many flowers it has.
    if (tutorial_slot_ >= order.item_count()) {
        // The mark makes later calls return at the top. The -1 values lift the slot limits in
        // on_move, and the null flower lifts the limit on picking.
        mark_seen("bouquets");
        tutorial_order_ = -1;
        tutorial_slot_ = -1;
        forced_ = nullptr;
        basket_->restrict_pick(nullptr);
        set_sell_enabled(true);
        take_balloon_.reset();
        return;
    }
    // The first camomile of the basket is the only flower that can be picked up.
    forced_ = nullptr;
    // forced_ is a bare pointer to a flower of the basket, so it is looked up anew at each step.
    for (const auto& flower : basket_->flowers())
        if (is_gift_flower(flower.get())) {
            forced_ = flower.get();
            break;
        }
    basket_->restrict_pick(forced_);
}

// The parent control gets a bare pointer; the returned one keeps the balloon alive, and the screen
// dismisses a balloon by resetting it.
std::shared_ptr<tandry::Tooltip> BouquetsScreen::add_balloon(const std::string& text, const math::Point2I& at,
                                                             BalloonFlips flips) {
    auto balloon = make_hint_balloon(tandry::skin()->text(text), flips);
    place_tooltip(*balloon, at.x, at.y, 20);
    control()->add_child(balloon.get());
    return balloon;
}

// Replaces the take balloon, so there is never more than one. While a flower is dragged it points
// at the tutorial's slot, otherwise at the flower to pick up.
void BouquetsScreen::show_flower_balloon(bool dragging) {
    take_balloon_.reset();
    if (has_seen("bouquets"))
        return;
    // Without a slot or a camomile to point at, the balloon points at the window's corner.
    math::Point2I at(0, 0);
    if (dragging) {
        Zeda& farm = *zeda();
        if (tutorial_order_ >= 0 && tutorial_order_ < farm.bouquet_order_count()) {
            const Bouquet& order = farm.bouquet_order(tutorial_order_);
            if (tutorial_slot_ >= 0 && tutorial_slot_ < order.item_count())
                at = order.slot_position(tutorial_slot_);
        }
    } else if (forced_) {
        at = forced_->position();
    }
    take_balloon_ = add_balloon(dragging ? "root/tutorial/@bouquet_drag_to_target" : "root/tutorial/@bouquet_take_flower",
                                at, BalloonFlips{});
}

tandry::TextSpot* BouquetsScreen::basket_caption() const {
    return basket_caption_->spot();
}

void BouquetsScreen::on_calculate() {
    BasicScreen::on_calculate();
    // Balloons and their timer stand still while another screen lies on top.
    if (!is_top_screen(*this))
        return;
    // A queued hint takes precedence: while one is up, none of the screen's own balloons is
    // started or timed.
    if (screens_.show_next_hint && screens_.show_next_hint(*game_session_, "bouquets"))
        return;
    if (!take_balloon_)
        show_flower_balloon(false);
    // Comes up once, after the full bouquet hint has been seen; marking it first keeps the next
    // update from making it again.
    if (!has_seen("bouquet_sell_showed") && has_seen("full_bouquet")) {
        mark_seen("bouquet_sell_showed");
        // Mirrored both ways: it opens below and right of its point.
        sell_balloon_ = add_balloon("root/tutorial/@bouquet_show_sell_button", math::Point2I(0, 0), BalloonFlips{true, true});
        balloon_props_ = std::make_shared<tandry::TandryPropertyHolder>("root/tutorial/bouquet_screen", false);
        // The balloon is made before its position is asked for, because the updater moves
        // sell_balloon_ and does nothing while that is null.
        balloon_props_->get_point("sell_flower_tt_pos", math::Point2I(0, 0),
                                  properties::make_property_value_updater<const math::Point2I&>(
                                      [this](const math::Point2I& point) { on_sell_balloon_position(point); }));
    }
    update_back_balloon();
}

void BouquetsScreen::on_sell_balloon_position(const math::Point2I& point) {
    // A sale may already have dismissed the balloon when a position arrives.
    if (sell_balloon_)
        place_tooltip(*sell_balloon_, point.x, point.y, 20);
}

// Points out the back button after ten seconds without a press; at a step of 10 ms that is about
// 1000 updates. Each press in the input handler clears both the timer and the balloon, so the wait
// starts over.
void BouquetsScreen::update_back_balloon() {
    if (back_balloon_ || !has_seen("bouquet_sell_showed"))
        return;
    back_hint_timer_ += time_step_;
    if (back_hint_timer_ < 10.0f)
        return;
    back_hint_timer_ = 0.0f;
    // The middle of the button's top edge: at x 600 and 80 wide, the balloon points at 640.
    const math::Point2I at = back_button_->position() + math::Vector2I(back_button_->dimensions().width / 2, 0);
    back_balloon_ = add_balloon("root/tutorial/@bouquet_show_back", at, BalloonFlips{});
}

void BouquetsScreen::make_price_labels() {
    Zeda& farm = *zeda();
    for (std::int32_t i = 0; i < farm.bouquet_order_count(); ++i) {
        Bouquet& order = farm.bouquet_order(i);
        auto label = std::make_shared<tandry::StringSpot>();
        label->set_font(tandry::skin()->font("root/bouquets_shop/font"));
        label->set_color(Lumo::Color(0, 0, 0, 255));
        // Labels are keyed by the order's address, so the farm's orders must stay where they are
        // in memory while the screen is open.
        price_labels_[&order] = label;
        update_price_label(order);
    }
}

void BouquetsScreen::on_draw(Lumo::Graphics& graphics) {
    Zeda& farm = *zeda();
    for (std::int32_t i = 0; i < farm.bouquet_order_count(); ++i)
        farm.bouquet_order(i).draw_order(graphics);
    for (const auto& [order, label] : price_labels_)
        label->draw(graphics);
    for (const auto* text : {screen_caption_.get(), shop_caption_.get(), basket_caption_.get(), orders_caption_.get()})
        text->spot()->draw(graphics);
    // Drawn last, so that the basket's flowers lie over the orders and captions.
    basket_->draw(graphics);
}

// Shows what sale_price makes of the order's price, not the bare price. The label is sized to its
// new text and put 8 pixels above the order: an order at y 100 has its label at 92. An order
// without a label is ignored.
void BouquetsScreen::update_price_label(const Bouquet& order) {
    const auto found = price_labels_.find(&order);
    if (found == price_labels_.end())
        return;
    const int price = sale_price(*game_, order.price());
    tandry::StringSpot& label = *found->second;
    label.set_text(tandry::skin()->text_substituted("root/bouquet/@price", {{L"%price%", std::to_wstring(price)}}));
    label.set_dimensions(label.text_dimensions());
    label.set_position(math::Point2I(order.position().x, order.position().y - 8));
}

// The label is rewritten after the farm has taken the bouquet, so it shows the price the order has
// from then on.
void BouquetsScreen::submit_order(Bouquet& order) {
    game_->remove_taken_items();
    zeda()->submit_bouquet(order);
    update_price_label(order);
    refresh_sell_slots();
}

// The first full order is not submitted here: its hint is queued, and the order waits in
// pending_order_ until the screen becomes the top one again. Later orders go through at once.
void BouquetsScreen::on_order_completed(Bouquet& order) {
    if (!has_seen("full_bouquet")) {
        game_->tutorial().queue_hint("bouquets", "full_bouquet");
        pending_order_ = &order;
    } else {
        submit_order(order);
    }
}

void BouquetsScreen::on_become_top() {
    BasicScreen::on_become_top();
    mark_seen("can_buy_water");
    mark_seen("sell_prod");
    if (pending_order_) {
        Bouquet* order = pending_order_;
        // Cleared before submitting, so the same order cannot be submitted twice if the screen
        // comes to the top again.
        pending_order_ = nullptr;
        submit_order(*order);
    }
}

void BouquetsScreen::on_product_sold(const std::shared_ptr<InventoryItem>& product) {
    sell_balloon_.reset();
    // The basket is not refilled from the inventory, so a sold product's flower has to be taken
    // out here.
    if (product)
        basket_->remove_product(*product);
}

void BouquetsScreen::on_inventory_changed() { refresh_sell_slots(); }

// --- drag and drop ---

tandry::EventFilterResult BouquetsScreen::InputHandler::wants_event(const tandry::events::Event& event) {
    return dynamic_cast<const tandry::SelectPressEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::SelectReleaseEvent*>(&event) != nullptr ||
           dynamic_cast<const tandry::PositionEvent*>(&event) != nullptr;
}

// Returns false in every case, so the event stays available to other controls such as the buttons
// and sell slots. Events that another control has already processed are left alone.
tandry::EventResult BouquetsScreen::InputHandler::on_event(const tandry::events::Event& event) {
    if (event.processed_by())
        return false;
    const auto* cursor = dynamic_cast<const tandry::CursorEvent*>(&event);
    if (!cursor)
        return false;
    const math::Point2I at = cursor->cursor_position();
    const math::Point2I origin = absolute_position();
    // The basket works in the handler's own coordinates: a cursor at (110,60) with the origin at
    // (10,20) gives (100,40).
    const math::Point2I point(at.x - origin.x, at.y - origin.y);
    const bool inside = contains(at);
    if (dynamic_cast<const tandry::SelectPressEvent*>(&event)) {
        // Any press restarts the wait for the back balloon, even one outside the area or on no
        // flower.
        screen_->back_hint_timer_ = 0.0f;
        screen_->back_balloon_.reset();
        if (inside && basket_->pick(point))
            screen_->show_flower_balloon(true);
    } else if (dynamic_cast<const tandry::PositionEvent*>(&event)) {
        on_move(point, inside);
    } else if (dynamic_cast<const tandry::SelectReleaseEvent*>(&event) && inside) {
        on_release();
    }
    return false;
}

// Drags the carried flower and looks for the nearest slot that can take it. Slots limited by the
// tutorial, of another kind or already filled are passed over; of two equally near, the first
// found wins.
void BouquetsScreen::InputHandler::on_move(const math::Point2I& point, bool inside) {
    if (!inside) {
        // A flower snapped into a slot goes into it here too, as on a release: the order it
        // completes is paid, so no full order is left unpaid, and the tutorial moves on to a
        // slot that is still empty.
        let_go();
        screen_->show_flower_balloon(false);
        return;
    }
    basket_->drag_to(point);
    const std::shared_ptr<BouquetItem>& carried = basket_->carried();
    if (!carried)
        return;
    Zeda& farm = *screen_->zeda();
    int best = INT_MAX;
    Bouquet* best_order = nullptr;
    int best_slot = -1;
    for (std::int32_t i = 0; i < farm.bouquet_order_count(); ++i) {
        // Outside the tutorial both limits are -1 and every order and slot is tried.
        if (screen_->tutorial_order_ != -1 && i != screen_->tutorial_order_)
            continue;
        Bouquet& order = farm.bouquet_order(i);
        for (int j = 0; j < order.item_count(); ++j) {
            if (screen_->tutorial_slot_ != -1 && j != screen_->tutorial_slot_)
                continue;
            const math::Point2I slot = order.slot_position(j);
            const int distance = whole_distance(slot, point);
            const std::shared_ptr<BouquetItem> placed = order.placed(j);
            // A slot holding the carried flower itself still counts, since a snapped flower is
            // already placed there and would otherwise lose its own slot.
            if (distance < best && carried->is_same_kind(order.wanted_flower(j)) && (!placed || placed == carried)) {
                best = distance;
                best_order = &order;
                best_slot = j;
            }
        }
    }
    if (!best_order)
        return;
    // The nearest slot becomes the candidate at any distance, but the flower snaps only when
    // closer than snap_distance and not snapped yet.
    basket_->set_candidate(&best_order->wanted_flower(best_slot), best_order->slot_position(best_slot));
    if (best < BouquetItems::snap_distance && !basket_->is_snapped())
        basket_->snap_to_slot(best_order, best_slot);
}

void BouquetsScreen::InputHandler::on_release() {
    let_go();
    screen_->show_flower_balloon(false);
}

// Ends a drag, on a release or on leaving the area. The snap is read before drop() because the
// drop ends the state it describes. A completed order is dealt with first, then the tutorial moves
// on; a flower dropped away from a slot leaves the tutorial at its step.
void BouquetsScreen::InputHandler::let_go() {
    const bool was_snapped = basket_->is_snapped();
    if (Bouquet* done = basket_->drop())
        screen_->on_order_completed(*done);
    if (was_snapped)
        screen_->advance_tutorial();
}

}  // namespace tovek::harvora
