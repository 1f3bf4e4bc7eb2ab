#pragma once
// The hub of the adventure: four town and four farm locations as picture buttons over the map,
// particle stars over the open towns (another kind where quests wait), the first-start comics
// once a game, balloons that point at a town (the first-town one once per player, after the
// comics), and at the game's end the high score and the closing message. A town click opens the town screen; the map starts and ends the farm days
// for it. Each time the map is top again it drops the screens above it and, for a game saved
// in a town or on a farm, builds that stack again: [map, town] or [map, town, shop, farm].
//
//     auto map = std::make_shared<GlobalMapScreen>(session);
//     app.zeda_screen_system().push_screen(map.get());
#include <memory>
#include <string>
#include <vector>

#include "game/screens/adventure_screens.h"
#include "game/screens/fader.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Image;
}

namespace tovek::tandry {
class ImagePushButton;
class PropertyControlHolder;
class StaticParticles;
class TandryPropertyHolder;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class ComicsScreen;
class Game;
class GameSession;
class HighScoresScreen;
class MessageScreen;
class TownScreen;

// "location_" followed by the number.
std::string make_location_name(int number);

class GlobalMapScreen : public tandry::BasicScreen {
public:
    struct LocData {
        std::shared_ptr<tandry::ImagePushButton> button;
        std::shared_ptr<tandry::PropertyControlHolder> holder;
        // The pictures of its looks, kept while the button shows them.
        std::shared_ptr<void> pictures;
    };

    explicit GlobalMapScreen(GameSession& session, AdventureScreens screens = default_adventure_screens());
    ~GlobalMapScreen() override;

    void on_town_button(const std::string& location);
    // The town's callbacks: a farm day starts (the shop's start button) and ends (its play
    // screen was popped).
    void start_day();
    void end_day();
    void refresh_locations();

    void on_become_top() override;
    void on_lose_top() override;
    void on_calculate() override;
    void on_escape() override;
    tandry::ScreenEffect* push_effect() override;

    const std::vector<std::shared_ptr<LocData>>& town_buttons() const { return town_buttons_; }
    const std::vector<std::shared_ptr<LocData>>& zeda_buttons() const { return zeda_buttons_; }
    tandry::StaticParticles& particles() { return *particles_; }
    TownScreen* town_screen() const { return town_screen_.get(); }
    tandry::screens::Screen* zeda_screen() const { return zeda_screen_.get(); }
    ComicsScreen* comics_screen() const { return comics_screen_.get(); }
    tandry::screens::Screen* game_menu() const { return game_menu_.get(); }
    HighScoresScreen* scores_screen() const { return scores_screen_.get(); }
    MessageScreen* game_fin_message() const { return game_fin_message_.get(); }
    MessageScreen* notice() const { return notice_.get(); }
    tandry::Tooltip* town_balloon() const { return town_balloon_.get(); }
    tandry::Tooltip* first_town_balloon() const { return first_town_balloon_.get(); }
    float balloon_countdown() const { return balloon_countdown_; }

private:
    std::shared_ptr<LocData> make_location(const std::string& group, const std::string& location, bool town);
    std::shared_ptr<TownScreen> make_town_screen();
    void show_town_balloon();
    void show_first_town_balloon();
    void push(const ScreenPtr& screen, bool modal);

    GameSession* game_session_;
    Game* game_;
    AdventureScreens screens_;
    float step_;
    float balloon_period_ = 10.0f;
    float balloon_countdown_ = 10.0f;
    std::vector<std::shared_ptr<LocData>> town_buttons_;
    std::vector<std::shared_ptr<LocData>> zeda_buttons_;
    ScreenPtr zeda_screen_;
    std::shared_ptr<TownScreen> town_screen_;
    std::shared_ptr<ComicsScreen> comics_screen_;
    std::unique_ptr<FaderPushScreenEffect> comics_fader_;
    ScreenPtr game_menu_;
    std::shared_ptr<tandry::Tooltip> town_balloon_;
    std::unique_ptr<tandry::StaticParticles> particles_;
    std::shared_ptr<HighScoresScreen> scores_screen_;
    std::shared_ptr<MessageScreen> game_fin_message_;
    std::shared_ptr<tandry::Tooltip> first_town_balloon_;
    // A box saying that a screen the map would open is not built yet.
    std::shared_ptr<MessageScreen> notice_;
    std::shared_ptr<Lumo::Image> background_;
    FaderPushScreenEffect fader_;
};

}  // namespace tovek::harvora
