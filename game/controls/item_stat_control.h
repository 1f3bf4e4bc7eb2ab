#pragma once
// The statistics bar of the farm, town and shop views: the day, the money, the water and
// product counts (the water in the barrels and the flowers in the boxes, the counts a quest
// giver takes: flowers laid into a bouquet order are out of the boxes; with the storages'
// capacities while "options/@show_capacity" is on), the experience bar with the hero's level,
// a menu button and an invisible area over the experience bar that opens the view-only
// level-up screen. A count that changes after the first fill bursts particles at its place:
// the stored counts as they change, the money when an update finds it changed; a draw only
// shows the texts. Every bar follows the inventories' changes, so bars of screens under
// another one show the same counts when they come back on top. C switches the capacities; with
// "debug/@cheats_enabled" E adds 100 experience, M 1000 money and Z empties the purse. The bar
// never takes a key.
//
// Skin and properties under "root/game_screen/item_stat": the text blocks day_count,
// money_title, hero_title, storage_title, water_title, day_title; the counters water_count,
// product_count, money_count ("font", "color"); "exp" (where the level is written); "experience"
// (the bar's place); "menu" (the button); "view_button" (the clickable area).
//
//     auto bar = std::make_unique<ItemStatControl>(root, game);   // adds itself to root
//     if (bar->menu_requested()) { bar->clear_menu_request(); open_menu(); }
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foundation/math_types.h"
#include "tandry/controls/control.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class BasicScreen;
class PropertyControlHolder;
class PropertySpotHolder;
class StaticParticles;
class StringButton;
class TextSpotProp;
}  // namespace tovek::tandry

namespace tovek::harvora {

class ExpLevels;
class Game;
class InventoryManager;
class ProgressSpot;

// The share of the level's experience reached: (experience - t(level)) / (t(level + 1) -
// t(level)), kept within 0 .. 1; 0 when the two thresholds are equal (or the table is empty).
float experience_fraction(const ExpLevels& levels, int level, std::int32_t experience);

class ItemStatControl : public tandry::Control {
public:
    // The clickable area over the experience bar; it draws nothing.
    class StatViewButton : public tandry::Control {
    public:
        explicit StatViewButton(tandry::Control* parent);
        ~StatViewButton() override;

        void set_callback(std::function<void()> callback) { callback_ = std::move(callback); }
        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        // A select press inside that nothing took calls the callback and is taken.
        tandry::EventResult on_event(const tandry::events::Event& event) override;
        bool describe_look(Lumo::DrawnLook& look) const override;
    private:
        std::function<void()> callback_;
        std::unique_ptr<tandry::PropertyControlHolder> holder_;
    };

    // Adds itself to the parent. The game's inventories must outlive the bar.
    ItemStatControl(tandry::Control* parent, Game& game);
    ~ItemStatControl() override;

    // Nothing to advance: the counters follow the inventories, money and day the updates.
    void update(float seconds);
    bool menu_requested() const { return menu_request_; }
    void clear_menu_request() { menu_request_ = false; }
    // Pushes a new view-only level-up screen as a modal screen of the game's screen system
    // (nothing while the one opened before is still on the stack); a game without a session's
    // application raises an Exception.
    void open_level_up();

    float experience_fraction() const;
    const std::wstring& water_text() const;
    const std::wstring& product_text() const;
    const std::wstring& money_text() const;
    const std::wstring& day_text() const;
    tandry::StaticParticles& particles() const { return *particles_; }
    tandry::StringButton& menu_button() const { return *menu_button_; }
    StatViewButton& exp_button() const { return *exp_button_; }
    ProgressSpot& experience_bar() const { return *experience_bar_; }
    // Null until the experience area was clicked.
    tandry::BasicScreen* level_up_screen() const { return level_up_screen_.get(); }

    tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
    tandry::EventResult on_event(const tandry::events::Event& event) override;
    void on_draw(Lumo::Graphics& graphics) override;
    bool describe_look(Lumo::DrawnLook& look) const override;

private:
    struct Counter;
    void refresh_water(const InventoryManager& inventory);
    void refresh_products(const InventoryManager& inventory);
    void refresh_money();
    void refresh_day();
    void refresh_counter(Counter& counter, const std::wstring& text, const char* emitter);
    // Sets the counter's text; whether it had another text before (a change to burst at).
    bool set_counter_text(Counter& counter, const std::wstring& text);
    std::wstring with_capacity(int count, int capacity) const;
    void bind_counter_style(Counter& counter);
    void draw_level(Lumo::Graphics& graphics);

    Game& game_;
    InventoryManager& water_inventory_;
    InventoryManager& product_inventory_;
    Lumo::Image* background_;
    int water_listener_id_ = -1;
    int product_listener_id_ = -1;
    std::unique_ptr<Counter> water_count_;
    std::unique_ptr<Counter> product_count_;
    std::unique_ptr<Counter> money_count_;
    std::unique_ptr<tandry::TextSpotProp> day_count_;
    std::unique_ptr<tandry::TextSpotProp> money_title_;
    std::unique_ptr<tandry::TextSpotProp> hero_title_;
    std::unique_ptr<tandry::TextSpotProp> storage_title_;
    std::unique_ptr<tandry::TextSpotProp> water_title_;
    std::unique_ptr<tandry::TextSpotProp> day_title_;
    std::unique_ptr<tandry::StaticParticles> particles_;
    std::unique_ptr<tandry::StringButton> menu_button_;
    // The money and day the texts show now; the money is polled at every draw.
    std::int32_t shown_money_ = -1;
    int shown_day_ = -1;
    bool menu_request_ = false;
    math::Point2I exp_position_{0, 0};
    math::Dimensions2I exp_dimensions_{0, 0};
    std::unique_ptr<ProgressSpot> experience_bar_;
    std::unique_ptr<tandry::PropertySpotHolder> experience_holder_;
    std::shared_ptr<Lumo::Image> experience_picture_;
    std::shared_ptr<tandry::BasicScreen> level_up_screen_;
    std::unique_ptr<StatViewButton> exp_button_;
};

}  // namespace tovek::harvora
