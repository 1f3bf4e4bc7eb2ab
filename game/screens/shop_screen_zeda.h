#pragma once
// The farm shop between two days: the shop's working area over the location's picture, a
// button back to the town and one that starts the day. Before a day that would go badly (too
// little water, full product boxes, too little room left in them) the start button asks first,
// unless the player switched the warnings off. Once the first vegetation was bought, ten
// seconds without a click show a balloon that points at the start button. A hint of the shop's
// tutorial context may come up over the shop; the shop's own work of that frame goes on. The
// statistics bar's menu button opens the in-game menu.
//
// The opener pushes it (plain push), keeps it until it is the top screen again, and then asks
// to_town_requested; the start-day callback runs after the shop has queued its own pop.
//
//     shop_ = std::make_shared<ShopScreenZeda>(session, [this] { start_day_requested_ = true; });
//     app.zeda_screen_system().push_screen(shop_.get());
#include <functional>
#include <memory>

#include "game/screens/fader.h"
#include "game/screens/message_screen.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class PropertyControlHolder;
class StringButton;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;
class GameMenuScreen;
class GameSession;
class ShopControl;
class Zeda;

class ShopScreenZeda : public tandry::BasicScreen {
public:
    using Callback = std::function<void()>;
    static constexpr float idle_period = 10.0f;

    // Restarts the idle countdown on every press, whoever takes it; takes no event itself.
    class InputHandler : public tandry::Control {
    public:
        explicit InputHandler(ShopScreenZeda* screen) : screen_(screen) {}
        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;

    private:
        ShopScreenZeda* screen_;
    };

    // The shop of the game's current farm.
    ShopScreenZeda(GameSession& session, Callback start_day_callback);
    ~ShopScreenZeda() override;

    // The player left toward the town (the to-town button or Escape).
    bool to_town_requested() const { return to_town_requested_; }
    void go_to_town();
    // Nothing before the first vegetation was bought but the shop's balloon blinking; then
    // the warning question, or the day at once.
    void on_start_day_clicked();
    // Pops the shop and calls the start-day callback; nothing without a callback.
    void start_day();
    void set_warning_answer(MessageScreen::ButtonType answer);
    void show_start_day_balloon();
    void restart_idle_countdown() { idle_left_ = idle_period; }

    // The farm warnings; P is the number of ridges with a vegetation.
    // Water can be bought, there is no well, and the water held is below P and below the
    // barrels' capacity.
    static bool low_water(Game& game, Zeda& farm);
    // Some products are held and the room left for them is below 2 P.
    static bool low_storage_capacity(Game& game, Zeda& farm);
    // Some products are held and they fill the boxes.
    static bool full_storage(Game& game, Zeda& farm);

    void on_become_top() override;
    void on_lose_top() override;
    void on_calculate() override;
    void on_escape() override { go_to_town(); }
    tandry::ScreenEffect* push_effect() override { return &push_effect_; }

    ShopControl& shop_control() { return *shop_control_; }
    tandry::StringButton& to_town_button() { return *to_town_button_; }
    tandry::StringButton& start_day_button() { return *start_day_button_; }
    tandry::Tooltip* start_balloon() const { return start_balloon_.get(); }
    float idle_left() const { return idle_left_; }
    GameMenuScreen* game_menu() const { return game_menu_.get(); }
    MessageScreen* warning_screen() const { return warning_screen_.get(); }
    bool warning_accepted() const { return warning_accepted_; }
    bool refresh_pending() const { return refresh_pending_; }

private:
    // The warning text that applies first; empty when none does.
    std::wstring warning_text(Game& game, Zeda& farm) const;
    void drop_start_balloon();
    void pop_self();

    GameSession* session_;
    std::unique_ptr<ShopControl> shop_control_;
    std::unique_ptr<tandry::StringButton> to_town_button_;
    float time_step_;
    bool to_town_requested_ = false;
    bool refresh_pending_ = false;
    Callback start_day_callback_;
    std::unique_ptr<tandry::StringButton> start_day_button_;
    std::shared_ptr<tandry::Tooltip> start_balloon_;
    std::unique_ptr<tandry::PropertyControlHolder> start_balloon_holder_;
    float idle_left_ = idle_period;
    std::shared_ptr<InputHandler> input_handler_;
    std::unique_ptr<GameMenuScreen> game_menu_;
    std::shared_ptr<MessageScreen> warning_screen_;
    bool warning_accepted_ = false;
    FaderPushScreenEffect push_effect_;
};

}  // namespace tovek::harvora
