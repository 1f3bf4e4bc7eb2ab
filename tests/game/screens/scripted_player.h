#pragma once
// The player of the scripted adventure runs: a list of moves played one after another on the
// game started through its own entry and recorded as a demo, headless, on a manual clock. It
// reads where the game's objects stand to aim its clicks, never the pixels of a frame. Shared
// by the end-to-end run and the content's adventure script: the way from the first start to
// the end of the first farm day is played by the same moves in both.
//
//     scripted_play::Player player(entry);
//     scripted_play::FirstRunNotes notes;
//     scripted_play::FarmDay day(player, notes);
//     scripted_play::skip_logos_and_loading(player);
//     scripted_play::play_the_first_day(player, day, notes);
//     scripted_play::run_scripted(player, entry, run_folders, demo_path);
#include <cxxabi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/entry.h"
#include "game/base/user_list.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/shop_control.h"
#include "game/screens/bouquets_screen.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/game_menu_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/loading_screen.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_or_continue_game_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/select_quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shell/app.h"
#include "game/shop/ridges_shop_item.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "game/zeda/bug.h"
#include "game/zeda/product.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "platform/raw_input.h"
#include "platform/video.h"
#include "platform/virtual_keys.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/tooltip.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/demo_run.h"
#include "tests/support/picture_files.h"

namespace scripted_play {

using namespace tovek::harvora;
using tovek::math::Point2I;


// Updates a screen stays on top before the script touches it: past its quarter-second push fade.
inline constexpr int settle_updates = 40;
// The updates after which the run draws its frame.
inline constexpr int frame_every = 10;
// Updates between two of the player's actions on the farm.
inline constexpr int farm_pace = 40;
// The updates a move may wait before the run counts as stuck: more than a farm day with its
// balloons.
inline constexpr int move_limit = 9000;

// The farm and the town of the location as the game holds them (none made by asking).
inline Zeda* farm_of(Game& game, const std::string& location) {
    const auto found = game.zedas().find(location);
    return found == game.zedas().end() ? nullptr : dynamic_cast<Zeda*>(found->second.get());
}
inline Town* town_of(Game& game, const std::string& location) {
    const auto found = game.towns().find(location);
    return found == game.towns().end() ? nullptr : dynamic_cast<Town*>(found->second.get());
}

// What the player would see of the game at one moment: compared between the first run's end
// and the second run's continued game.
inline std::string describe(GameSession& session) {
    std::ostringstream out;
    Game& game = *session.game();
    out << "day " << game.day() << ", money " << game.money() << ", experience " << game.experience()
        << ", level " << game.level() << ", skill points " << game.skill_points() << "\n";
    out << "location " << game.location_name() << (game.is_in_town() ? " in town" : "")
        << (game.is_in_zeda() ? " on the farm" : "") << "\n";
    if (Zeda* farm = farm_of(game, "location_1")) {
        out << "water " << farm->water_held() << ", products " << farm->products_held().value_or(-1) << ", ridges "
            << farm->installed_ridge_count() << " installed, " << farm->planted_ridge_count() << " planted\n";
    }
    out << "marks:";
    for (const std::string& mark : game.marks())
        out << " " << mark;
    out << "\nseen hints:";
    for (const std::string& hint : session.user()->seen_hints())
        out << " " << hint;
    out << "\noffered:";
    if (Town* town = town_of(game, "location_1"))
        for (const auto& [holder, sub_quests] : town->quest_manager().all_holder_sub_quests())
            for (const auto* sub_quest : sub_quests)
                out << " " << holder << ":" << sub_quest->name();
    out << "\n";
    return out.str();
}

// How many of the item a sub-quest's answer asks the player to have, as the location's quest
// document says; -1 when it asks for none.
inline int items_asked(Game& game, const std::string& location, const std::string& quest_name,
                       const std::string& sub_quest, const std::string& item) {
    Town* town = town_of(game, location);
    if (!town)
        return -1;
    const tovek::tandry::quests::Quest* quest = town->quests().find(quest_name);
    const tovek::tandry::quests::SubQuest* step = quest ? quest->sub_quest(sub_quest) : nullptr;
    const tovek::tandry::quests::QuestDialog* dialog = step ? step->dialog() : nullptr;
    for (std::size_t i = 0; dialog && i < dialog->size(); ++i) {
        const tovek::tandry::quests::QuestDialogQuestion* question = dialog->question(i);
        if (!question)
            continue;
        for (const auto& answer : question->answers())
            for (const tovek::tandry::quests::QuestCommand& condition : answer->conditions()) {
                int count = -1;
                std::string name;
                if (condition.name == "have_items" && condition.get_string("name", name) && name == item &&
                    condition.get_int("count", count))
                    return count;
            }
    }
    return -1;
}

// The number of camomiles the farmer's "deliver" asks for, as Meadowbrook's quest document says.
inline int camomiles_asked(Game& game) { return items_asked(game, "location_1", "q1_welcome", "deliver", "p_romashka_1"); }

// The player: a list of moves played in order. Each move is asked after every update whether
// it is done (it may give the game input meanwhile); a move that waits too long ends the run.
class Player {
public:
    struct Move {
        std::string what;
        std::function<bool()> step;
        // The updates the move may wait before the run counts as stuck.
        int limit = move_limit;
    };

    explicit Player(GameEntry& entry) : entry_(entry), trace_(std::getenv("HARVORA_END_TO_END_TRACE")) {}

    void add(std::string what, std::function<bool()> step, int limit = move_limit) {
        moves_.push_back({std::move(what), std::move(step), limit});
    }
    // Called after every update, before the moves, for as long as the run lasts.
    void watch(std::function<void()> watcher) { watchers_.push_back(std::move(watcher)); }
    // A move that acts once its condition holds.
    void when(std::string what, std::function<bool()> ready, std::function<void()> act) {
        add(std::move(what), [ready = std::move(ready), act = std::move(act)] {
            if (!ready())
                return false;
            act();
            return true;
        });
    }

    // After each update of the recording.
    void play(Lumo::LumoAppBase& base, int update) {
        app_ = static_cast<tovek::harvora::App*>(&base);
        update_ = update;
        // A new screen may come at the address of one that went in the same update: the
        // pushes tell them apart.
        const tovek::tandry::screens::ScreenSystem& screens = app_->zeda_screen_system();
        tovek::tandry::screens::Screen* top = screens.top_screen();
        if (top != top_ || screens.push_count() != top_pushes_) {
            top_ = top;
            top_pushes_ = screens.push_count();
            top_age_ = 0;
        } else {
            ++top_age_;
        }
        for (const auto& watcher : watchers_)
            watcher();
        if (next_ >= moves_.size() || !stuck_.empty())
            return;
        // Like a person, the player acts on what has been shown: not while the program drops
        // the presses that come before its next frame (a new screen not yet drawn).
        if (app_->DroppingPresses())
            return;
        // A tutorial balloon with a close button is read and closed wherever it comes.
        if (auto* balloon = settled<TutorialScreen>(); balloon && balloon->close_button()) {
            if (top_age_ % 20 == 0) {
                if (closed_hints_.empty() || closed_hints_.back() != balloon->hint())
                    closed_hints_.push_back(balloon->hint());
                click_centre(*balloon->close_button());
            }
            return;
        }
        if (moves_[next_].step()) {
            if (trace_) {
                std::fprintf(stderr, "update %d: %s\n", update, moves_[next_].what.c_str());
                trace_frame(std::to_string(++traced_) + " " + moves_[next_].what);
            }
            done_.push_back(moves_[next_].what);
            ++next_;
            waited_ = 0;
        } else if (++waited_ > moves_[next_].limit) {
            stuck_ = moves_[next_].what + " over [" + ::testing::PrintToString(stack_types()) + "]";
            trace_frame("stuck");
            test_support::Inject(*app_, platform::RawClose{});
        }
    }

    tovek::harvora::App& app() { return *app_; }
    GameSession& session() { return *entry_.session(); }
    int update() const { return update_; }
    bool finished() const { return next_ == moves_.size(); }
    const std::string& stuck() const { return stuck_; }
    const std::vector<std::string>& done() const { return done_; }
    // The hints whose balloons were closed, in order.
    const std::vector<std::string>& closed_hints() const { return closed_hints_; }
    std::vector<std::string> stack_names();
    // The screens on the stack by their classes, for the message of a stuck run.
    std::vector<std::string> stack_types();

    // The top screen when it is of the kind and has been on top long enough to be used.
    template <class Screen>
    Screen* settled() {
        return top_age_ >= settle_updates ? dynamic_cast<Screen*>(top_) : nullptr;
    }
    template <class Screen>
    Screen* on_top() {
        return dynamic_cast<Screen*>(top_);
    }
    // The lowest screen of the kind on the stack; null for none.
    template <class Screen>
    Screen* on_stack() {
        for (tovek::tandry::screens::Screen* screen : app_->zeda_screen_system().stack())
            if (auto* found = dynamic_cast<Screen*>(screen))
                return found;
        return nullptr;
    }
    int top_age() const { return top_age_; }

    void click(const Point2I& at) { test_support::Click(*app_, at.x, at.y); }
    void click_centre(const tovek::tandry::Control& control) {
        click(control.absolute_position() +
              tovek::math::Vector2I(control.dimensions().width / 2, control.dimensions().height / 2));
    }
    void move_mouse(const Point2I& at) { test_support::MoveMouse(*app_, at.x, at.y); }
    void press(std::uint8_t key, char character = 0) { test_support::TypeKey(*app_, key, character); }
    void close_program() { test_support::Inject(*app_, platform::RawClose{}); }
    // The frame as the trace folder's <name>.png.
    void trace_frame(const std::string& name) {
        std::optional<platform::Frame> frame;
        if (trace_)
            frame = platform::last_presented_frame(app_->mainWindow);
        if (!frame)
            return;
        displaytest::Picture picture;
        picture.width = frame->width;
        picture.height = frame->height;
        picture.argb = frame->argb;
        for (std::uint32_t& pixel : picture.argb)
            pixel |= 0xFF000000u;
        displaytest::WritePng(trace_ + ("/" + name + ".png"), picture);
    }

private:
    // With HARVORA_END_TO_END_TRACE naming a folder, the moves are told on standard error and
    // the frame after each is left there (and the frame where the run got stuck, stuck.png).
    GameEntry& entry_;
    const char* trace_;
    int traced_ = 0;
    tovek::harvora::App* app_ = nullptr;
    std::vector<Move> moves_;
    std::vector<std::function<void()>> watchers_;
    std::size_t next_ = 0;
    int waited_ = 0;
    int update_ = 0;
    tovek::tandry::screens::Screen* top_ = nullptr;
    std::uint64_t top_pushes_ = 0;
    int top_age_ = 0;
    std::string stuck_;
    std::vector<std::string> done_;
    std::vector<std::string> closed_hints_;
};

inline std::vector<std::string> Player::stack_names() {
    std::vector<std::string> names;
    for (tovek::tandry::screens::Screen* screen : app_->zeda_screen_system().stack()) {
        if (dynamic_cast<MainMenuScreen*>(screen))
            names.push_back("menu");
        else if (dynamic_cast<GlobalMapScreen*>(screen))
            names.push_back("map");
        else if (dynamic_cast<TownScreen*>(screen))
            names.push_back("town");
        else if (dynamic_cast<ShopScreenZeda*>(screen))
            names.push_back("shop");
        else if (dynamic_cast<GameScreen*>(screen))
            names.push_back("farm");
        else if (dynamic_cast<BouquetsScreen*>(screen))
            names.push_back("bouquets");
        else if (dynamic_cast<QuestDialogScreen*>(screen))
            names.push_back("dialog");
        else
            names.push_back("other");
    }
    return names;
}

inline std::vector<std::string> Player::stack_types() {
    std::vector<std::string> names;
    for (tovek::tandry::screens::Screen* screen : app_->zeda_screen_system().stack()) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(*screen).name(), nullptr, nullptr, &status);
        names.push_back(status == 0 && name ? name : typeid(*screen).name());
        std::free(name);
    }
    return names;
}

// What the first run saw on its way, for the checks after it.
struct FirstRunNotes {
    int camomiles_asked = -1;
    bool day_1_began_saved = false;
    int gathered = 0;
    int products_at_day_end = -1;
    int watered = 0;
    int snail_hits = 0;
    bool level_up_shown = false;
    bool shop_reopened = false;
    std::vector<std::string> closed_hints;
    std::string end_state;
    // The main menu's greeting when the adventure was started.
    std::wstring greeted;
};


// The logos and the loading bar, each skipped by a click.
inline void skip_logos_and_loading(Player& player) {
    player.when(
        "logos", [&] { return player.on_top<tovek::tandry::LogoFaderScreen>() && player.top_age() >= 20; },
        [&] { player.click(Point2I(400, 300)); });
    player.add("loading", [&] {
        if (player.on_top<NewUserScreen>() || player.on_top<MainMenuScreen>())
            return true;
        auto* loading = player.on_top<LoadingScreen>();
        if (loading && loading->loaded() >= 1.0f && player.top_age() % 10 == 0)
            player.click(Point2I(400, 300));
        return false;
    });
}

// The main menu's Adventure, once the menu alone is up; the menu's greeting is noted.
inline void start_adventure(Player& player, std::wstring& greeted) {
    player.when(
        "adventure",
        [&] {
            return player.settled<MainMenuScreen>() != nullptr && player.app().zeda_screen_system().stack().size() == 1;
        },
        [&] {
            auto* menu = player.settled<MainMenuScreen>();
            greeted = menu->change_user_line(0).label();
            player.click_centre(menu->adventure_button());
        });
}

// Escape to the town, Escape for the game menu, Exit: the screens unwind to the main menu, which
// saves and closes the game; its Exit ends the program.
inline void leave_through_the_menus(Player& player, std::string& state) {
    player.when(
        "game menu", [&] { return player.settled<TownScreen>() != nullptr; }, [&] { player.press(platform::vk::Escape); });
    player.when(
        "exit to the main menu", [&] { return player.settled<GameMenuScreen>() != nullptr; },
        [&] {
            state = describe(player.session());
            player.click_centre(player.settled<GameMenuScreen>()->exit_button());
        });
    player.when(
        "exit the program",
        [&] {
            return player.settled<MainMenuScreen>() != nullptr && player.app().zeda_screen_system().stack().size() == 1;
        },
        [&] { player.click_centre(player.settled<MainMenuScreen>()->exit_button()); });
}

// The farm day, played until its end: every balloon answered, camomiles gathered (fewer than the
// farmer asks for), thirsty camomiles watered and the first snail beaten, then nothing more.
class FarmDay {
public:
    FarmDay(Player& player, FirstRunNotes& notes) : player_(player), notes_(notes) {}
    // A day that hits every bug it sees, however many, and picks up the quest items dying bugs
    // drop (before anything else).
    void hunt_every_bug() { max_snail_hits_ = 1 << 30; }
    // A day the player only watches: balloons and panels answered, nothing done on the field
    // (with false, the player works the field again).
    void hands_off(bool off = true) { hands_off_ = off; }
    // A slower player: one action on the field every that many updates (its reaction time).
    void set_pace(int updates) { pace_ = updates; }
    // A clumsier player: every n-th click on the field lands beside what it aims at (0: none).
    void miss_every(int n) { miss_every_ = n; }

    bool step() {
        if (player_.on_top<ContinueDayScreen>()) {
            if (Zeda* farm = farm_of(*player_.session().game(), "location_1"))
                notes_.products_at_day_end = farm->products_held().value_or(-1);
            return true;
        }
        if (auto* balloon = player_.on_top<TutorialScreen>()) {
            answer(*balloon);
            return false;
        }
        if (auto* level_up = player_.settled<LevelUpScreen>()) {
            if (!notes_.level_up_shown)
                player_.trace_frame("level up");
            notes_.level_up_shown = true;
            // The panel comes with a skill chosen; its button learns it.
            auto* panel = dynamic_cast<LevelUpControl*>(&level_up->panel());
            if (panel && player_.top_age() % farm_pace == 0)
                player_.click_centre(panel->level_up_button());
            return false;
        }
        if (player_.on_top<LevelUpScreen>())
            return false;
        if (player_.on_top<BugLoadingScreen>()) {
            if (player_.top_age() == 10)
                player_.click(Point2I(400, 300));
            return false;
        }
        auto* screen = player_.on_top<GameScreen>();
        if (!screen || hands_off_ || player_.top_age() < settle_updates || player_.top_age() % pace_ != 0)
            return false;
        work(screen->zeda());
        return false;
    }

private:
    void answer(TutorialScreen& balloon) {
        if (player_.top_age() < settle_updates || player_.top_age() % 20 != 0)
            return;
        Game& game = *player_.session().game();
        auto plant = std::dynamic_pointer_cast<Vegetation>(game.tutorial_vegetation(balloon.hint()));
        if (balloon.hint() == "flower" && plant && plant->ridge()) {
            if (const auto at = product_point(*plant)) {
                player_.click(*at);
                ++notes_.gathered;
            }
        } else if (balloon.hint() == "water" && plant && plant->ridge()) {
            // The balloon pours only where the cursor showed the pouring can: the move first.
            const Point2I at = plant->ridge()->position();
            if (pointed_ != at) {
                player_.move_mouse(at);
                pointed_ = at;
            } else {
                player_.click(at);
                ++notes_.watered;
            }
        }
    }

    // One thing a frame: the first snail first, then water, then flowers.
    void work(Zeda& farm) {
        for (const auto& [occupant, item] : farm.dropped_items()) {
            aim(item->position());
            return;
        }
        if (notes_.snail_hits < max_snail_hits_) {
            for (const auto& bug : farm.bugs()) {
                if (bug->is_dead())
                    continue;
                aim(Point2I(static_cast<int>(bug->position().x + 0.5f), static_cast<int>(bug->position().y + 0.5f)));
                ++notes_.snail_hits;
                return;
            }
        }
        if (farm.water_held() > 0) {
            for (const auto& plant : farm.planted()) {
                if (!plant->is_hungry() || !plant->ridge())
                    continue;
                const Point2I at = plant->ridge()->position();
                if (pointed_ != at) {
                    player_.move_mouse(at);
                    pointed_ = at;
                    return;
                }
                if (aim(at))
                    ++notes_.watered;
                return;
            }
        }
        // Fewer than asked, even with the one the flower balloon gathers.
        if (farm.products_held().value_or(0) + 2 < notes_.camomiles_asked) {
            for (const auto& plant : farm.planted()) {
                if (const auto at = product_point(*plant)) {
                    if (aim(*at))
                        ++notes_.gathered;
                    return;
                }
            }
        }
    }

    // A click on the field at the point, or, for a clumsy player's missed click, 60 pixels right
    // of and below it (farther than a flower, a bug or a ridge reaches); whether it was aimed
    // true.
    bool aim(const Point2I& at) {
        if (miss_every_ > 0 && ++clicks_ % miss_every_ == 0) {
            player_.click(Point2I(at.x + 60, at.y + 60));
            return false;
        }
        player_.click(at);
        return true;
    }

    static std::optional<Point2I> product_point(const Vegetation& plant) {
        const auto& slots = plant.products().slots();
        const auto& nodes = plant.products().nodes();
        for (std::size_t i = 0; i < slots.size() && i < nodes.size(); ++i)
            if (slots[i])
                return plant.draw_base() + nodes[i]->offset;
        return std::nullopt;
    }

    int max_snail_hits_ = 6;
    bool hands_off_ = false;
    int pace_ = farm_pace;
    int miss_every_ = 0;
    int clicks_ = 0;
    Player& player_;
    FirstRunNotes& notes_;
    Point2I pointed_{-1, -1};
};


// The farm shop's start-day button, once it is settled, and its warning answered "yes"; done
// when the day is loading or on.
inline void start_the_day(Player& player, const std::string& what) {
    player.add(what, [&player] {
        if (auto* warning = player.settled<MessageScreen>()) {
            if (player.top_age() % 20 == 0)
                player.click_centre(warning->yes_button());
            return false;
        }
        auto* shop = player.settled<ShopScreenZeda>();
        if (!shop || player.top_age() % 20 != 0)
            return player.on_top<BugLoadingScreen>() != nullptr || player.on_top<GameScreen>() != nullptr;
        player.click_centre(shop->start_day_button());
        return false;
    });
}

// A dialogue answered to its end: each question by its first answer shown (the first answer
// whose conditions hold; with `answer` above 0, the answer that many further on in the first
// question), each phrase by its next button; done when the town, or the choice of the
// holder's other sub-quests, is back, or the map, where the town leaves for a town the
// dialogue opened, or a message the town shows after it.
inline void answer_the_dialogue(Player& player, const std::string& what, int answer = 0) {
    auto talked = std::make_shared<bool>(false);
    auto questions = std::make_shared<int>(0);
    player.add(what, [&player, talked, questions, answer] {
        if (*talked && (player.settled<TownScreen>() || player.settled<SelectQuestDialogScreen>() ||
                        player.settled<GlobalMapScreen>() || player.settled<MessageScreen>()))
            return true;  // the dialogue has closed
        auto* dialog = player.settled<QuestDialogScreen>();
        *talked = *talked || dialog;
        if (!dialog || player.top_age() % 20 != 0 || !dialog->current_page())
            return false;
        QuestDialogScreen::DialogPage& page = *dialog->current_page();
        int skip = *questions == 0 ? answer : 0;
        for (const auto& button : page.step_buttons())
            if (button->is_visible() && skip-- == 0) {
                ++*questions;
                player.click_centre(*button);
                return false;
            }
        player.click_centre(page.next_button());
        return false;
    });
}

// The day's end panel closed by "cancel": back to the farm shop.
inline void close_the_day_end(Player& player) {
    player.when(
        "the day's end", [&player] { return player.settled<ContinueDayScreen>() != nullptr; },
        [&player] { player.click_centre(player.settled<ContinueDayScreen>()->cancel_button()); });
}

// In the farm shop of the location, once settled: a click on the first ridge without a plant;
// whether it was clicked.
inline bool click_an_empty_ridge(Player& player, const std::string& location) {
    if (!player.settled<ShopScreenZeda>() || player.top_age() < 2 * settle_updates)
        return false;
    Zeda* farm = farm_of(*player.session().game(), location);
    if (!farm)
        return false;
    for (const auto& ridge : farm->ridges()) {
        if (ridge->vegetation())
            continue;
        player.click(ridge->position());
        return true;
    }
    return false;
}

// In the vegetation balloon of a ridge, once it has been up long enough (its age counted in
// `chooser_age`), a click on the kind's picture; whether it was clicked.
inline bool choose_vegetation(Player& player, int& chooser_age, const std::string& kind) {
    const auto& tooltip = player.app().zeda_screen_system().tooltip();
    auto* balloon = dynamic_cast<tovek::tandry::Tooltip*>(tooltip.get());
    auto* choice = balloon ? dynamic_cast<BuyVegetationControl*>(balloon->content()) : nullptr;
    if (!choice) {
        chooser_age = 0;
        return false;
    }
    if (++chooser_age < settle_updates)
        return false;
    for (const BuyVegetationControl::Entry& entry : choice->entries()) {
        if (std::string(entry.vegetation->name()) != kind)
            continue;
        const Point2I picture = choice->drawn_picture_position(entry);
        const Point2I at = choice->absolute_position() +
                           tovek::math::Vector2I(picture.x + entry.picture_size.width / 2,
                                                 picture.y + entry.picture_size.height / 2);
        player.click(at);
        return true;
    }
    return false;
}

// In the farm shop of the location, once settled: a click on the first ridge without a plant,
// and in the balloon that comes, the vegetation of the kind.
inline void buy_a_plant(Player& player, const std::string& location, const std::string& kind) {
    player.add("a ridge to plant", [&player, location] { return click_an_empty_ridge(player, location); });
    auto chooser_age = std::make_shared<int>(0);
    player.add(kind, [&player, chooser_age, kind] { return choose_vegetation(player, *chooser_age, kind); });
}

// The camomile ("romashka") on Meadowbrook's farm.
inline void buy_a_camomile(Player& player) { buy_a_plant(player, "location_1", "romashka"); }

// From the first start of a program without profiles to the end of the first farm day: the
// logos and the loading skipped, a first profile "Ann", the adventure, the comics, Meadowbrook,
// the farmer's "Gladly!", a camomile bought for an empty ridge in the farm shop, the day
// started and played by the farm day's moves, and the day's end panel closed ("cancel": back to
// the farm shop). The notes take what the moves saw on their way.
inline void play_the_first_day(Player& player, FarmDay& day, FirstRunNotes& first) {
    skip_logos_and_loading(player);
    player.when(
        "new profile", [&] { return player.settled<NewUserScreen>() != nullptr; },
        [&] {
            for (char c : std::string("Ann"))
                player.press(static_cast<std::uint8_t>(c >= 'a' ? c - 'a' + 'A' : c), c);
            player.press(platform::vk::Return);
        });
    start_adventure(player, first.greeted);
    player.when(
        "comics", [&] { return player.settled<ComicsScreen>() != nullptr; },
        [&] { player.click_centre(player.settled<ComicsScreen>()->ok_button()); });
    player.when(
        "town 1", [&] { return player.settled<GlobalMapScreen>() != nullptr; },
        [&] {
            first.camomiles_asked = camomiles_asked(*player.session().game());
            player.click_centre(*player.settled<GlobalMapScreen>()->town_buttons()[0]->button);
        });
    player.when(
        "the farmer",
        [&] {
            auto* town = player.settled<TownScreen>();
            return town && town->large_holder() && town->large_holder()->is_fully_shown();
        },
        [&] { player.click_centre(*player.settled<TownScreen>()->large_holder()); });
    answer_the_dialogue(player, "Gladly!");
    player.when(
        "the farm button", [&] { return player.settled<TownScreen>() != nullptr; },
        [&] { player.click_centre(player.settled<TownScreen>()->to_zeda()); });
    buy_a_camomile(player);
    start_the_day(player, "start the day");
    player.add("the day begins", [&] {
        Game& game = *player.session().game();
        if (!game.is_in_zeda())
            return false;
        first.day_1_began_saved =
            game.day() == 1 && platform::exists(player.session().save_slot()->file_path("adventure"));
        return true;
    });
    player.add("day 1", [&] { return day.step(); });
    close_the_day_end(player);
}

// Files that differ between a recorded run and its playback by design: the framework's settings
// and their check, which a playback does not write (the demo answers its reads), and the log,
// which the process opens once, at the first run.
inline bool differs_by_design(const std::string& path) {
    const auto ends_with = [&path](const std::string& end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    return ends_with("/settings.ini") || ends_with("/settings.ini.check") || ends_with(".log");
}

// The files one run left and the other did not, or with other contents ("" when none).
inline std::string file_differences(const std::map<std::string, std::string>& played,
                                    const std::map<std::string, std::string>& recorded) {
    std::string differences;
    for (const auto& [path, bytes] : recorded) {
        if (differs_by_design(path))
            continue;
        const auto found = played.find(path);
        if (found == played.end())
            differences += "not left by the playback: " + path + "\n";
        else if (found->second != bytes)
            differences += "other contents: " + path + "\n";
    }
    for (const auto& file : played)
        if (!recorded.count(file.first) && !differs_by_design(file.first))
            differences += "left by the playback only: " + file.first + "\n";
    return differences;
}

// Where and how a scripted run plays.
struct RunSettings {
    // The copy of the game folder the program lies in.
    std::string game_folder;
    // The per-user folders: the runs of one process that start the program again all need the
    // same (the framework finds them once per process).
    std::string user_folders;
    // The whole tree is drawn after every this many updates only.
    int frame_every = scripted_play::frame_every;
    int max_updates = 30000;
    std::uint32_t seed = 20261213;
};

// The demo harness's settings of a run: the program started on the game folder with the seed,
// its jobs on the main thread and the window's focus, and shut down through the entry.
inline test_support::DemoRunSettings demo_settings(GameEntry& entry, const RunSettings& run) {
    tovek::set_module_path(run.game_folder + "/harvora");
    test_support::DemoRunSettings settings;
    settings.userFolders = run.user_folders;
    settings.maxUpdates = run.max_updates;
    settings.frameEvery = run.frame_every;
    settings.start = [&entry, seed = run.seed](Lumo::LumoAppBase& app) {
        tovek::game_random().seed(seed);
        game_app_test::prepare_app(static_cast<tovek::harvora::App&>(app));
        entry.start(static_cast<tovek::harvora::App&>(app));
        // The bug types load between updates, so every run loads them at the same update.
        static_cast<tovek::harvora::App&>(app).set_jobs_on_main_thread(true);
        // The player's window has the focus.
        test_support::Inject(app, platform::RawFocus{true});
    };
    settings.finish = [&entry](Lumo::LumoAppBase& app) { entry.shut_down(static_cast<tovek::harvora::App&>(app)); };
    return settings;
}

// The game's application, made for the harness on the game folder.
inline test_support::DemoAppFactory demo_factory(const RunSettings& run) {
    return [folder = run.game_folder](test_support::DemoRunObserver& observer) -> std::unique_ptr<Lumo::LumoAppBase> {
        auto app = std::make_unique<test_support::DemoRunApp<tovek::harvora::App>>(folder);
        app->observer = &observer;
        return app;
    };
}

// One run of the program on the game folder, played by the player and recorded as a demo.
inline test_support::DemoOutcome run_scripted(Player& player, GameEntry& entry, const RunSettings& run,
                                              const std::string& demo) {
    const test_support::DemoRunSettings settings = demo_settings(entry, run);
    test_support::DemoScript script;
    script.endUpdate = settings.maxUpdates;
    script.input = [&player](Lumo::LumoAppBase& app, int update) { player.play(app, update); };
    return test_support::RecordDemoRun(demo_factory(run), script, settings, demo);
}

// A recorded demo played back by the program, on the folders as they are.
inline test_support::DemoOutcome replay_scripted(GameEntry& entry, const RunSettings& run, const std::string& demo) {
    return test_support::PlayDemoRun(demo_factory(run), demo_settings(entry, run), demo);
}

}  // namespace scripted_play
