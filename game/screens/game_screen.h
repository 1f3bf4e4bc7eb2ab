#pragma once
// The screen on which a farm day is played. It holds the farm of the current location and the
// farm's controls on it (field, well, weather clock, statistics bar), updates the farm every
// frame, shows it on its controls, and runs the rules of a day around that update: Space and the
// window's focus loss pause it, Escape and the bar's menu button open the in-game menu, tutorial hints of the
// context "zeda_<location>" come first, skill points waiting are spent on the level-up screen,
// gained special skills are announced one after the other for 10 s each, and the end of the
// day is processed once before the day-end screen is pushed. The farm stands still while one of
// the screen's own modal screens is open, while the layout editor's overlay is shown, and while
// the bug types of the farm load.
//
//     auto farm_day = std::make_shared<GameScreen>(session);   // the game's current farm
//     app.zeda_screen_system().push_screen(farm_day.get());
//
// Layout: "root/game_screen" (the root control); balloons "root/tutorial" ("text_dim",
// "text_font", "text_color"), "root/tutorial/well_tt" and "root/tutorial/first_flower"
// ("offset" from the point they show); texts "root/tutorial/@well_tt", "@first_flower".
#include <list>
#include <memory>

#include "game/controls/skill_up_control.h"
#include "game/screens/fader.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::tandry {
class Tooltip;
}

namespace tovek::harvora {

class App;
class ContinueDayScreen;
class FarmControls;
class Game;
class GameMenuScreen;
class GameSession;
class LevelUpScreen;
class PauseScreen;
class Zeda;

class GameScreen : public tandry::BasicScreen {
public:
    using SkillUpControl = harvora::SkillUpControl;

    // Space that no control has taken sets the application's pause flag; the pause screen
    // opens on the farm screen's next update.
    class InputHandler : public tandry::Control {
    public:
        InputHandler(tandry::Control* parent, App& app);

        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;
        bool describe_look(Lumo::DrawnLook& look) const override;
    private:
        App* app_;
    };

    // A notice waiting or shown, and how long it has still to stay.
    struct SkillUpEntry {
        std::shared_ptr<SkillUpControl> control;
        float seconds_left;
    };

    // Seconds each skill-up notice stays.
    static constexpr float skill_up_seconds = 10.0f;

    // The session's game must have a current farm; an Exception otherwise.
    explicit GameScreen(GameSession& session);
    ~GameScreen() override;
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Loads the farm's bug types not loaded yet (the bug loading screen) and plays the game music.
    void on_activate() override;
    // Back to the menus' music.
    void on_deactivate() override;
    void on_become_top() override;
    void on_lose_top() override;
    void on_calculate() override;
    // Opens the in-game menu.
    void on_escape() override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }
    bool look_told_by_drawing() const override { return true; }

    Zeda& zeda() const { return *zeda_; }
    FarmControls& farm_controls() const { return *controls_; }
    bool day_over() const { return day_over_; }
    PauseScreen* pause_screen() const { return pause_screen_.get(); }
    ContinueDayScreen* day_end_screen() const { return day_end_screen_.get(); }
    LevelUpScreen* level_up_screen() const { return level_up_screen_.get(); }
    GameMenuScreen* game_menu() const { return game_menu_.get(); }
    const std::list<SkillUpEntry>& skill_up_queue() const { return skill_up_queue_; }
    InputHandler& input_handler() const { return *input_handler_; }
    tandry::Tooltip* first_flower_balloon() const { return first_flower_balloon_.get(); }
    tandry::Tooltip* well_balloon() const { return well_balloon_.get(); }

private:
    void open_game_menu();
    void update_skill_ups(float dt);
    // The end of the farm's day, processed once: notices dropped, the day-end event, taken
    // items removed, the farm reset for the next day and the day-end screen pushed.
    void end_day();
    void check_well_balloon();
    void show_first_flower_balloon();
    // A modal screen of this screen's own, pushed over it.
    void push_modal(tandry::BasicScreen& screen);

    GameSession* session_;
    Game* game_;
    Zeda* zeda_;
    float time_step_;
    bool day_over_ = false;
    std::unique_ptr<PauseScreen> pause_screen_;
    std::unique_ptr<ContinueDayScreen> day_end_screen_;
    std::unique_ptr<LevelUpScreen> level_up_screen_;
    std::list<SkillUpEntry> skill_up_queue_;
    std::shared_ptr<InputHandler> input_handler_;
    std::unique_ptr<FarmControls> controls_;
    std::unique_ptr<GameMenuScreen> game_menu_;
    std::shared_ptr<tandry::Tooltip> first_flower_balloon_;
    std::shared_ptr<tandry::Tooltip> well_balloon_;
    FaderPushScreenEffect fader_;
};

}  // namespace tovek::harvora
