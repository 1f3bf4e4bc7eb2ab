#pragma once
// Where the player ties bouquets: the farm's orders as faint patterns with their prices, the
// stored products as flowers in a basket that can be dragged into the orders' slots, and the
// product storage's sell slots. A filled order is paid and replaced by a new one in its place.
// On the first visit to the first location a tutorial leads through one bouquet of camomiles
// ("p_romashka_1"): four hints tell what the screen is for, then a balloon points at the one
// camomile of the basket that can be picked up, and while it is carried at the one slot of order 0
// it can go into; the sell slots wait until the order is full. After the first full bouquet a
// balloon points at the sell slots, and later one at the way back. A flower taken out of an
// order while the boxes are full goes back into its slot.
//
//     auto bouquets = std::make_shared<BouquetsScreen>(session);
//     app.zeda_screen_system().push_modal_screen(bouquets.get());   // back and Escape pop it
#include <memory>
#include <string>

#include "foundation/insertion_ordered.h"
#include "game/screens/adventure_screens.h"
#include "game/screens/fader.h"
#include "game/screens/tutorial_balloon.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class StringButton;
class StringSpot;
class TextSpot;
class TandryPropertyHolder;
class TextSpotProp;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Bouquet;
class BouquetItem;
class BouquetItems;
class Game;
class GameSession;
class InventoryItem;
class InventoryManager;
class Zeda;

// Makes the bouquets screen for the game's session and pushes it modally (the farm shop's
// product storage keeps it).
std::shared_ptr<tandry::screens::Screen> open_bouquets_screen(Game& game);

class BouquetsScreen : public tandry::BasicScreen {
public:
    // The drag and drop over the whole screen; never takes an event.
    class InputHandler : public tandry::Control {
    public:
        InputHandler(BouquetsScreen* screen, BouquetItems* basket) : screen_(screen), basket_(basket) {}
        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;

    private:
        void on_move(const math::Point2I& point, bool inside);
        void on_release();
        // Lets the carried flower go: an order it completes is paid (or waits for its hint),
        // and one snapped into the tutorial's slot moves the tutorial on.
        void let_go();

        BouquetsScreen* screen_;
        BouquetItems* basket_;
    };

    explicit BouquetsScreen(GameSession& session, AdventureScreens screens = default_adventure_screens());
    ~BouquetsScreen() override;

    void close();
    void fill_basket();
    void advance_tutorial();
    // The tutorial's balloon, built anew: at the slot to fill while a flower is carried, else at
    // the camomile to take.
    void show_flower_balloon(bool dragging);
    void update_back_balloon();
    void update_price_label(const Bouquet& order);
    void submit_order(Bouquet& order);
    void on_inventory_changed();
    void on_product_sold(const std::shared_ptr<InventoryItem>& product);
    void on_sell_balloon_position(const math::Point2I& point);

    void on_become_top() override;
    void on_calculate() override;
    void on_escape() override { close(); }
    void on_draw(Lumo::Graphics& graphics) override;
    tandry::ScreenEffect* push_effect() override { return &push_effect_; }

    BouquetItems& basket() const { return *basket_; }
    tandry::StringButton& back_button() { return *back_button_; }
    // The orders' price labels, in the farm's order of the orders.
    using PriceLabels = InsertionOrderedMap<const Bouquet*, std::shared_ptr<tandry::StringSpot>>;
    const PriceLabels& price_labels() const { return price_labels_; }
    tandry::Control* sell_control() const { return sell_slots_.control.get(); }
    int tutorial_order() const { return tutorial_order_; }
    int tutorial_slot() const { return tutorial_slot_; }
    const BouquetItem* forced_flower() const { return forced_; }
    tandry::Tooltip* take_balloon() const { return take_balloon_.get(); }
    tandry::Tooltip* sell_balloon() const { return sell_balloon_.get(); }
    tandry::Tooltip* back_balloon() const { return back_balloon_.get(); }
    const Bouquet* pending_order() const { return pending_order_; }
    // The "Your flowers" caption over the basket.
    tandry::TextSpot* basket_caption() const;

private:
    // The order the drop completed: paid now, or once the "full_bouquet" hint has been read.
    void on_order_completed(Bouquet& order);
    // A label per order, showing its price over it.
    void make_price_labels();
    void set_sell_enabled(bool enabled);
    void refresh_sell_slots();
    bool has_seen(const std::string& hint) const;
    void mark_seen(const std::string& hint);
    Zeda* zeda() const;
    InventoryManager& products() const;
    std::shared_ptr<tandry::Tooltip> add_balloon(const std::string& text, const math::Point2I& at, BalloonFlips flips);

    GameSession* game_session_;
    Game* game_;
    AdventureScreens screens_;
    std::shared_ptr<BouquetItems> basket_;
    float time_step_;
    std::unique_ptr<tandry::StringButton> back_button_;
    PriceLabels price_labels_;
    std::unique_ptr<tandry::TextSpotProp> screen_caption_;
    std::unique_ptr<tandry::TextSpotProp> shop_caption_;
    std::unique_ptr<tandry::TextSpotProp> basket_caption_;
    std::unique_ptr<tandry::TextSpotProp> orders_caption_;
    SellSlots sell_slots_;
    FaderPushScreenEffect push_effect_;
    std::shared_ptr<InputHandler> input_handler_;
    int tutorial_order_ = -1;
    int tutorial_slot_ = -1;
    const BouquetItem* forced_ = nullptr;
    std::shared_ptr<tandry::Tooltip> take_balloon_;
    std::shared_ptr<tandry::Tooltip> sell_balloon_;
    std::shared_ptr<tandry::Tooltip> back_balloon_;
    std::shared_ptr<tandry::TandryPropertyHolder> balloon_props_;
    float back_hint_timer_ = 0.0f;
    Bouquet* pending_order_ = nullptr;
    InventoryManager* inventory_ = nullptr;
    int inventory_listener_id_ = -1;
};

}  // namespace tovek::harvora
