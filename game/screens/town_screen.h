#pragma once
// The screen of one town: the town's picture and statistics bar (put there by the town), one
// clickable picture per quest giver with something to say, one of them again as a large
// talker, a button back to the map and one to the town's farm. A click on a giver opens the
// dialogue of its sub-quest, or the choice between several. The screen also runs the farm-day
// loop: farm button, farm shop, farm day, and the shop again after the day until the quest
// state changed since the farm button was used.
//
//     auto town = std::make_shared<TownScreen>(session, [&] { map.start_day(); }, [&] { map.end_day(); });
//     system.push_screen(town.get());
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "game/screens/adventure_screens.h"
#include "game/screens/fader.h"
#include "tandry/controls/control.h"
#include "tandry/screens/basic_screen.h"

namespace Lumo {
class Image;
}  // namespace Lumo

namespace tovek::tandry {
class ImagePushButton;
class PropertyControlHolder;
class StringButton;
class Tooltip;
}  // namespace tovek::tandry

namespace tovek::harvora {

class Game;
class GameSession;
class MessageScreen;
class Town;

class TownScreen : public tandry::BasicScreen {
public:
    using Callback = std::function<void()>;

    // A quest giver's picture: clickable on its opaque pixels while fully shown; fades in and
    // out (a whole fade takes a second).
    class QuestHolderControl : public tandry::Control {
    public:
        // A small holder placed and pictured by "root/locations/<town>/quest_holders/<holder>"
        // ("image", "position", "dimensions").
        QuestHolderControl(TownScreen* screen, const std::string& town, const std::string& holder,
                           std::function<void(const std::string&)> on_click);
        ~QuestHolderControl() override;

        const std::string& name() const { return name_; }
        float alpha() const { return alpha_; }
        void set_alpha(float alpha);
        bool is_fully_shown() const;
        void update_fade(float seconds);
        void fade_in();
        void fade_out();
        Lumo::Image* picture() const { return picture_.get(); }

        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;
        void on_draw(Lumo::Graphics& graphics) override;

    protected:
        // The large talker: its picture "data/game/towns/quests/talkers/<holder>", placed by
        // "root/town_screen/large_quest_holder".
        struct Large {};
        QuestHolderControl(TownScreen* screen, const std::string& holder,
                           std::function<void(const std::string&)> on_click, Large);

    private:
        void set_picture(std::shared_ptr<Lumo::Image> picture);
        void on_image_changed(const std::string& image);
        // The point is on an opaque pixel of the picture.
        bool hits(const math::Point2I& cursor) const;

        std::string name_;
        std::function<void(const std::string&)> on_click_;
        std::shared_ptr<Lumo::Image> picture_;
        float fade_speed_ = 1.0f;
        float alpha_ = 1.0f;
        TownScreen* screen_;
        std::unique_ptr<tandry::PropertyControlHolder> holder_;
    };

    class LargeQuestHolderControl : public QuestHolderControl {
    public:
        LargeQuestHolderControl(TownScreen* screen, const std::string& holder,
                                std::function<void(const std::string&)> on_click);
    };

    // Turns the talk cursor back to normal where no holder takes the mouse.
    class InputHandler : public tandry::Control {
    public:
        explicit InputHandler(TownScreen* screen) : screen_(screen) {}
        tandry::EventFilterResult wants_event(const tandry::events::Event& event) override;
        tandry::EventResult on_event(const tandry::events::Event& event) override;

    private:
        TownScreen* screen_;
    };

    TownScreen(GameSession& session, Callback on_start_day, Callback on_day_finished,
               AdventureScreens screens = default_adventure_screens());
    ~TownScreen() override;

    void set_skip_next_become_top() { skip_next_become_top_ = true; }
    void open_zeda_shop();
    void leave_town();
    void on_zeda_button();
    void on_quest_info_button();
    void on_holder_click(const std::string& holder);
    void on_start_day_requested();
    void rebuild_quest_holders();
    void choose_large_holder();
    bool has_opened_holder() const;

    void on_become_top() override;
    void on_lose_top() override;
    void on_calculate() override;
    void on_escape() override;
    tandry::ScreenEffect* push_effect() override { return &fader_; }

    Town& town() const { return *town_; }
    tandry::StringButton& to_global_map() { return *to_global_map_; }
    tandry::StringButton& to_zeda() { return *to_zeda_; }
    tandry::ImagePushButton& quest_info() { return *quest_info_; }
    const std::list<std::shared_ptr<QuestHolderControl>>& holders() const { return holders_; }
    QuestHolderControl* holder(const std::string& name) const;
    LargeQuestHolderControl* large_holder() const { return large_holder_.get(); }
    QuestHolderControl* large_source() const { return large_source_; }
    QuestHolderControl* last_clicked() const { return last_clicked_; }
    tandry::screens::Screen* dialog_screen() const { return dialog_screen_.get(); }
    tandry::screens::Screen* zeda_shop_screen() const { return zeda_shop_.screen.get(); }
    tandry::screens::Screen* select_screen() const { return select_screen_.screen.get(); }
    MessageScreen* message_screen() const { return message_screen_.get(); }
    tandry::screens::Screen* game_menu() const { return game_menu_.get(); }
    tandry::Tooltip* zeda_balloon() const { return zeda_balloon_.get(); }
    tandry::Tooltip* talker_balloon() const { return talker_balloon_.get(); }
    float balloon_countdown() const { return balloon_countdown_; }
    bool day_finished_pending() const { return day_finished_pending_; }
    bool reopen_shop_pending() const { return reopen_shop_pending_; }

private:
    void push(const ScreenPtr& screen, bool modal);
    // What the maker makes, pushed modal; without a maker, the box saying that `what` is not
    // built yet.
    template <class Maker, class... Args>
    ScreenPtr open_modal(const Maker& maker, const std::wstring& what, Args&&... args);
    void open_dialog(tandry::quests::SubQuest& sub_quest);
    void show_talker_balloon();
    void show_zeda_balloon();
    void remove_holder_control(tandry::Control& control);
    void update_zeda_button();
    bool effect_running() const;

    GameSession* game_session_;
    Game* game_;
    Town* town_;
    AdventureScreens screens_;
    // The tutorial context of the town's hints, "town_<town>".
    std::string hint_context_;
    float step_;
    bool day_finished_pending_ = false;
    bool start_day_requested_ = false;
    bool reopen_shop_pending_ = false;
    bool skip_next_become_top_ = false;
    float balloon_period_ = 10.0f;
    float balloon_countdown_ = 10.0f;
    Callback on_start_day_;
    Callback on_day_finished_;
    std::unique_ptr<tandry::StringButton> to_global_map_;
    std::unique_ptr<tandry::StringButton> to_zeda_;
    std::unique_ptr<tandry::ImagePushButton> quest_info_;
    std::unique_ptr<tandry::PropertyControlHolder> quest_info_holder_;
    ScreenPtr dialog_screen_;
    ZedaShopScreen zeda_shop_;
    SubQuestChoice select_screen_;
    std::shared_ptr<MessageScreen> message_screen_;
    FaderPushScreenEffect fader_;
    std::shared_ptr<LargeQuestHolderControl> large_holder_;
    std::list<std::shared_ptr<QuestHolderControl>> holders_;
    QuestHolderControl* large_source_ = nullptr;
    QuestHolderControl* last_clicked_ = nullptr;
    bool build_large_after_effect_ = false;
    std::shared_ptr<tandry::Tooltip> zeda_balloon_;
    ScreenPtr game_menu_;
    std::shared_ptr<tandry::Tooltip> talker_balloon_;
    bool talker_balloon_dismissed_ = false;
    std::shared_ptr<InputHandler> input_handler_;
};

}  // namespace tovek::harvora
