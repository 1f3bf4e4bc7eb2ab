// The adventure played from the first start to the exit as a player would, with clicks and keys
// only, on the sample game, recorded as a demo: logos and loading skipped, a first profile, the
// map and its comics, Meadowbrook's farmer, the farm shop, a whole farm day, the day's end, the
// shop again and the way out through the game menu and the main menu. A second start on the
// first run's files continues the game where it was left and writes the same saved game; the
// first run's demo, played back on the folders it started from, repeats its frames and files.
// The script reads where the game's objects stand to aim its clicks, never the pixels of a frame.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/app.h"
#include "game/app/entry.h"
#include "game/app/game.h"
#include "game/app/save_slot.h"
#include "game/app/session.h"
#include "game/app/user_list.h"
#include "game/controls/buy_vegetation_control.h"
#include "game/controls/level_up_control.h"
#include "game/controls/shop_control.h"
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
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/shop/ridges_shop_item.h"
#include "game/towns/town.h"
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
#include "tandry/app/process_state.h"
#include "tandry/buttons/image_button.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/tooltip.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/shipped_game_screens.h"
#include "tests/support/demo_run.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::harvora;
using tovek::math::Point2I;
namespace fs = std::filesystem;

// Updates a screen stays on top before the script touches it: past its quarter-second push fade.
constexpr int settle_updates = 40;
// The updates after which the run draws its frame.
constexpr int frame_every = 10;
// Updates between two of the player's actions on the farm.
constexpr int farm_pace = 40;
// The updates a move may wait before the run counts as stuck: more than a farm day with its
// balloons.
constexpr int move_limit = 9000;

// The farm and the town of the location as the game holds them (none made by asking).
Zeda* farm_of(Game& game, const std::string& location) {
    const auto found = game.zedas().find(location);
    return found == game.zedas().end() ? nullptr : dynamic_cast<Zeda*>(found->second.get());
}
Town* town_of(Game& game, const std::string& location) {
    const auto found = game.towns().find(location);
    return found == game.towns().end() ? nullptr : dynamic_cast<Town*>(found->second.get());
}

// What the player would see of the game at one moment: compared between the first run's end
// and the second run's continued game.
std::string describe(GameSession& session) {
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

// The number of camomiles the farmer's "deliver" asks for, as Meadowbrook's quest document says.
int camomiles_asked(Game& game) {
    Town* town = town_of(game, "location_1");
    if (!town)
        return -1;
    const tovek::tandry::quests::Quest* quest = town->quests().find("q1_welcome");
    const tovek::tandry::quests::SubQuest* deliver = quest ? quest->sub_quest("deliver") : nullptr;
    const tovek::tandry::quests::QuestDialog* dialog = deliver ? deliver->dialog() : nullptr;
    const tovek::tandry::quests::QuestDialogQuestion* question = dialog ? dialog->question(0) : nullptr;
    if (!question)
        return -1;
    for (const auto& answer : question->answers())
        for (const tovek::tandry::quests::QuestCommand& condition : answer->conditions()) {
            int count = -1;
            if (condition.name == "have_items" && condition.get_int("count", count))
                return count;
        }
    return -1;
}

// The player: a list of moves played in order. Each move is asked after every update whether
// it is done (it may give the game input meanwhile); a move that waits too long ends the run.
class Player {
public:
    struct Move {
        std::string what;
        std::function<bool()> step;
    };

    explicit Player(GameEntry& entry) : entry_(entry), trace_(std::getenv("HARVORA_END_TO_END_TRACE")) {}

    void add(std::string what, std::function<bool()> step) { moves_.push_back({std::move(what), std::move(step)}); }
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
        app_ = static_cast<App*>(&base);
        update_ = update;
        tovek::tandry::screens::Screen* top = app_->zeda_screen_system().top_screen();
        if (top != top_) {
            top_ = top;
            top_age_ = 0;
        } else {
            ++top_age_;
        }
        if (next_ >= moves_.size() || !stuck_.empty())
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
        } else if (++waited_ > move_limit) {
            stuck_ = moves_[next_].what + " over [" + ::testing::PrintToString(stack_names()) + "]";
            trace_frame("stuck");
            test_support::Inject(*app_, platform::RawClose{});
        }
    }

    App& app() { return *app_; }
    GameSession& session() { return *entry_.session(); }
    int update() const { return update_; }
    bool finished() const { return next_ == moves_.size(); }
    const std::string& stuck() const { return stuck_; }
    const std::vector<std::string>& done() const { return done_; }
    // The hints whose balloons were closed, in order.
    const std::vector<std::string>& closed_hints() const { return closed_hints_; }
    std::vector<std::string> stack_names();

    // The top screen when it is of the kind and has been on top long enough to be used.
    template <class Screen>
    Screen* settled() {
        return top_age_ >= settle_updates ? dynamic_cast<Screen*>(top_) : nullptr;
    }
    template <class Screen>
    Screen* on_top() {
        return dynamic_cast<Screen*>(top_);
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
    App* app_ = nullptr;
    std::vector<Move> moves_;
    std::size_t next_ = 0;
    int waited_ = 0;
    int update_ = 0;
    tovek::tandry::screens::Screen* top_ = nullptr;
    int top_age_ = 0;
    std::string stuck_;
    std::vector<std::string> done_;
    std::vector<std::string> closed_hints_;
};

std::vector<std::string> Player::stack_names() {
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
        else
            names.push_back("other");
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
};

struct SecondRunNotes {
    std::wstring greeted;
    std::vector<std::string> stack;
    std::string state;
    bool town_frame_checked = false;
};

// The logos and the loading bar, each skipped by a click.
void skip_logos_and_loading(Player& player) {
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
void start_adventure(Player& player, std::wstring& greeted) {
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
void leave_through_the_menus(Player& player, std::string& state) {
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
        if (!screen || player_.top_age() < settle_updates || player_.top_age() % farm_pace != 0)
            return false;
        work(screen->zeda());
        return false;
    }

private:
    void answer(TutorialScreen& balloon) {
        if (player_.top_age() < settle_updates || player_.top_age() % 20 != 0)
            return;
        Game& game = *player_.session().game();
        auto plant = std::dynamic_pointer_cast<Vegetation>(game.tutorial_vegetation());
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
        if (notes_.snail_hits < max_snail_hits) {
            for (const auto& bug : farm.bugs()) {
                if (bug->is_dead())
                    continue;
                player_.click(Point2I(static_cast<int>(bug->position().x + 0.5f), static_cast<int>(bug->position().y + 0.5f)));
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
                player_.click(at);
                ++notes_.watered;
                return;
            }
        }
        // Fewer than asked, even with the one the flower balloon gathers.
        if (farm.products_held().value_or(0) + 2 < notes_.camomiles_asked) {
            for (const auto& plant : farm.planted()) {
                if (const auto at = product_point(*plant)) {
                    player_.click(*at);
                    ++notes_.gathered;
                    return;
                }
            }
        }
    }

    static std::optional<Point2I> product_point(const Vegetation& plant) {
        const auto& slots = plant.products().slots();
        const auto& nodes = plant.products().nodes();
        for (std::size_t i = 0; i < slots.size() && i < nodes.size(); ++i)
            if (slots[i])
                return plant.draw_base() + nodes[i]->offset;
        return std::nullopt;
    }

    static constexpr int max_snail_hits = 6;
    Player& player_;
    FirstRunNotes& notes_;
    Point2I pointed_{-1, -1};
};

// The first update whose frame differs between two runs, and how ("" when none does).
std::string first_difference(const std::map<int, std::uint32_t>& played, const std::map<int, std::uint32_t>& recorded) {
    if (played.empty() || recorded.empty())
        return "frames played " + std::to_string(played.size()) + ", recorded " + std::to_string(recorded.size());
    for (const auto& [update, checksum] : recorded) {
        const auto found = played.find(update);
        if (found == played.end())
            return "update " + std::to_string(update) + " not drawn in the playback";
        if (found->second != checksum)
            return "update " + std::to_string(update) + " drawn otherwise";
    }
    if (played.size() != recorded.size())
        return "the playback drew " + std::to_string(played.size() - recorded.size()) + " more frames";
    return "";
}

// Files that differ between a recorded run and its playback by design: the framework's settings,
// which a playback does not write (the demo answers its reads), and the log, which the process
// opens once, at the first run.
bool differs_by_design(const std::string& path) {
    const auto ends_with = [&path](const std::string& end) {
        return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    return ends_with("/settings.ini") || ends_with(".log");
}

// The files one run left and the other did not, or with other contents ("" when none).
std::string file_differences(const std::map<std::string, std::string>& played,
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

class EndToEndRun : public ::testing::Test {
protected:
    void SetUp() override {
        game_folder_ = std::make_unique<test_support::TempFolder>("harvora-end-to-end-game");
        game_screens_test::copy_built_game_folder(game_folder_->path());
        Lumo::SetAppMedia(&media_);
    }
    void TearDown() override {
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
    }

    // One run of the program on the game folder, played by the player and recorded as a demo.
    // Both runs use the same user folders (the framework finds them once per process): the
    // second start finds the first run's files there.
    test_support::DemoOutcome run(Player& player, GameEntry& entry, const std::string& demo) {
        test_support::DemoScript script;
        script.endUpdate = max_updates;
        script.input = [&player](Lumo::LumoAppBase& app, int update) { player.play(app, update); };
        return test_support::RecordDemoRun(factory(), script, run_settings(entry), demo);
    }
    // The recorded demo played back by the program, on the folders as they are.
    test_support::DemoOutcome replay(GameEntry& entry, const std::string& demo) {
        return test_support::PlayDemoRun(factory(), run_settings(entry), demo);
    }
    // The user folders as the first start found them: empty (the program never writes its own
    // folder).
    void fresh_user_folders() {
        for (const auto& entry : fs::directory_iterator(user_folders_))
            fs::remove_all(entry.path());
    }

    static constexpr int max_updates = 30000;
    test_support::DemoAppFactory factory() {
        return [this](test_support::DemoRunObserver& observer) -> std::unique_ptr<Lumo::LumoAppBase> {
            auto app = std::make_unique<test_support::DemoRunApp<App>>(game_folder_->path());
            app->observer = &observer;
            return app;
        };
    }
    test_support::DemoRunSettings run_settings(GameEntry& entry) {
        tovek::set_module_path(game_folder_->path() + "/harvora");
        test_support::DemoRunSettings settings;
        settings.userFolders = user_folders_;
        settings.maxUpdates = max_updates;
        // A run looks at a few frames and plays a whole farm day: it draws every tenth update
        // only, or every update when its moves are traced with their frames.
        settings.frameEvery = std::getenv("HARVORA_END_TO_END_TRACE") ? 1 : frame_every;
        settings.start = [&entry](Lumo::LumoAppBase& app) {
            tovek::game_random().seed(20261213);
            game_app_test::prepare_app(static_cast<App&>(app));
            entry.start(static_cast<App&>(app));
            // The bug types load between updates, so every run loads them at the same update.
            static_cast<App&>(app).set_jobs_on_main_thread(true);
            // The player's window has the focus.
            test_support::Inject(app, platform::RawFocus{true});
        };
        settings.finish = [&entry](Lumo::LumoAppBase& app) { entry.shut_down(static_cast<App&>(app)); };
        return settings;
    }

    // The first run, recorded into first.dmo: the player's moves from the first start to the
    // exit; what the player saw goes into the notes.
    test_support::DemoOutcome record_first_run(FirstRunNotes& first) {
        GameEntry entry(entry_settings());
        Player player(entry);
        FarmDay day(player, first);
        skip_logos_and_loading(player);
        player.when(
            "new profile", [&] { return player.settled<NewUserScreen>() != nullptr; },
            [&] {
                for (char c : std::string("Ann"))
                    player.press(static_cast<std::uint8_t>(c >= 'a' ? c - 'a' + 'A' : c), c);
                player.press(platform::vk::Return);
            });
        std::wstring greeted;
        start_adventure(player, greeted);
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
        bool talked = false;
        player.add("Gladly!", [&] {
            if (talked && player.settled<TownScreen>())
                return true;  // the dialogue has closed
            auto* dialog = player.settled<QuestDialogScreen>();
            talked = talked || dialog;
            if (!dialog || player.top_age() % 20 != 0 || !dialog->current_page())
                return false;
            // The question's first answer ("Gladly!"), the last phrase's OK, else the next phrase.
            QuestDialogScreen::DialogPage& page = *dialog->current_page();
            for (const auto& button : page.step_buttons())
                if (button->is_visible()) {
                    player.click_centre(*button);
                    return false;
                }
            player.click_centre(page.next_button());
            return false;
        });
        player.when(
            "the farm button", [&] { return player.settled<TownScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<TownScreen>()->to_zeda()); });
        player.add("a ridge to plant", [&] {
            if (!player.settled<ShopScreenZeda>() || player.top_age() < 2 * settle_updates)
                return false;
            Zeda* farm = farm_of(*player.session().game(), "location_1");
            if (!farm)
                return false;
            for (const auto& ridge : farm->ridges()) {
                if (ridge->vegetation())
                    continue;
                player.click(ridge->position());
                return true;
            }
            return false;
        });
        int chooser_age = 0;
        player.add("romashka", [&] {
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
                if (std::string(entry.vegetation->name()) != "romashka")
                    continue;
                const Point2I picture = choice->drawn_picture_position(entry);
                const Point2I at = choice->absolute_position() +
                                   tovek::math::Vector2I(picture.x + entry.picture_size.width / 2,
                                                         picture.y + entry.picture_size.height / 2);
                player.click(at);
                return true;
            }
            return false;
        });
        player.add("start the day", [&] {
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
        player.add("the day begins", [&] {
            Game& game = *player.session().game();
            if (!game.is_in_zeda())
                return false;
            first.day_1_began_saved =
                game.day() == 1 && platform::exists(player.session().save_slot()->file_path("adventure"));
            return true;
        });
        player.add("day 1", [&] { return day.step(); });
        player.when(
            "the day's end", [&] { return player.settled<ContinueDayScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<ContinueDayScreen>()->cancel_button()); });
        player.when(
            "the shop again", [&] { return player.settled<ShopScreenZeda>() != nullptr; },
            [&] {
                first.shop_reopened = player.stack_names() == std::vector<std::string>{"menu", "map", "town", "shop"};
                player.press(platform::vk::Escape);
            });
        leave_through_the_menus(player, first.end_state);

        test_support::DemoOutcome recorded = run(player, entry, first_demo());
        EXPECT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
        first.closed_hints = player.closed_hints();
        EXPECT_TRUE(player.finished());
        EXPECT_FALSE(entry.failed());
        return recorded;
    }
    std::string first_demo() const { return work_.file("first.dmo"); }

    EntrySettings entry_settings() const {
        EntrySettings settings;
        settings.program_folder = game_folder_->path();
        return settings;
    }
    // The saved adventure a run left: its path under the user folders and its bytes.
    static const std::pair<const std::string, std::string>* saved_game(const test_support::DemoOutcome& outcome) {
        for (const auto& file : outcome.files)
            if (file.first.size() > 15 && file.first.compare(file.first.size() - 15, 15, "/adventure.game") == 0)
                return &file;
        return nullptr;
    }
    // The file's identity: a safe write replaces it by a new file.
    static ino_t file_id(const std::string& path) {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
    }

    std::unique_ptr<test_support::TempFolder> game_folder_;
    test_support::TempFolder work_{"harvora-end-to-end"};
    std::string user_folders_ = work_.make_folder("user");
    test_support::TempFolder versions_{"harvora-end-to-end-versions"};
    Lumo::MediaServices media_;
    displaytest::Picture town_frame_;
};

// The run has a process of its own, named after its suite: game_screens.end_to_end.
using end_to_end = EndToEndRun;

TEST_F(end_to_end, TheFirstDayFromTheFirstStartToTheExitAndTheGameContinuedOnTheNextStart) {
    FirstRunNotes first;
    const test_support::DemoOutcome recorded = record_first_run(first);
    tovek::tandry::reset_process_state_for_tests();
    EXPECT_FALSE(recorded.stalled);
    EXPECT_EQ(first.camomiles_asked, 5);
    EXPECT_TRUE(first.day_1_began_saved);
    EXPECT_GT(first.gathered, 0);
    EXPECT_GT(first.snail_hits, 0);
    EXPECT_TRUE(first.level_up_shown) << "day 1 reaches level 2";
    ASSERT_FALSE(first.closed_hints.empty());
    EXPECT_EQ(first.closed_hints.front(), "town_talker") << ::testing::PrintToString(first.closed_hints);
    EXPECT_NE(first.end_state.find("day 1,"), std::string::npos) << first.end_state;
    EXPECT_NE(first.end_state.find("farmer:deliver"), std::string::npos) << first.end_state;
    EXPECT_GT(first.products_at_day_end, 0);
    EXPECT_LT(first.products_at_day_end, first.camomiles_asked) << "fewer than the farmer asks for";
    EXPECT_GT(first.watered, 0);
    EXPECT_TRUE(first.shop_reopened) << "the quest state did not change over the day";
    EXPECT_NE(first.end_state.find("in town\n"), std::string::npos) << first.end_state;
    const auto* first_saved = saved_game(recorded);
    ASSERT_NE(first_saved, nullptr) << "the main menu saved the game it closed";
    const std::string first_game = first_saved->second;
    const std::string game_file = user_folders_ + "/" + first_saved->first;
    const ino_t first_file = file_id(game_file);
    EXPECT_NE(first_game.find("Bring the farmer 5 camomiles"), std::string::npos) << "q1's detail text is saved";

    // The next start on the first run's files continues the game where it was left.
    SecondRunNotes second;
    test_support::DemoOutcome restarted;
    {
        GameEntry entry(entry_settings());
        Player player(entry);
        skip_logos_and_loading(player);
        start_adventure(player, second.greeted);
        player.when(
            "continue", [&] { return player.settled<NewOrContinueGameScreen>() != nullptr; },
            [&] { player.click_centre(player.settled<NewOrContinueGameScreen>()->continue_button()); });
        player.when(
            "the town as it was left",
            [&] {
                auto* town = player.settled<TownScreen>();
                return town && town->large_holder() && town->large_holder()->is_fully_shown() &&
                       player.top_age() >= 3 * settle_updates;
            },
            [&] {
                second.stack = player.stack_names();
                second.state = describe(player.session());
                player.move_mouse(Point2I(4, 596));
            });
        player.add("the town's frame", [&] {
            if (player.update() % frame_every != 0)
                return false;  // a frame drawn after the mouse left the town
            std::optional<platform::Frame> frame = platform::last_presented_frame(player.app().mainWindow);
            if (!frame)
                return false;
            town_frame_.width = frame->width;
            town_frame_.height = frame->height;
            town_frame_.argb = std::move(frame->argb);
            for (std::uint32_t& pixel : town_frame_.argb)
                pixel &= 0xFFFFFFu;
            second.town_frame_checked = true;
            return true;
        });
        std::string end_state;
        leave_through_the_menus(player, end_state);

        restarted = run(player, entry, work_.file("second.dmo"));
        EXPECT_EQ(player.stuck(), "") << "moves done: " << ::testing::PrintToString(player.done());
        EXPECT_TRUE(player.finished());
    }
    tovek::tandry::reset_process_state_for_tests();
    EXPECT_NE(second.greeted.find(L"Ann"), std::wstring::npos) << "Ann is greeted";
    EXPECT_EQ(second.state, first.end_state);
    EXPECT_EQ(second.stack, (std::vector<std::string>{"menu", "map", "town"}));
    ASSERT_TRUE(second.town_frame_checked);
    screens_test::expect_golden_frame("end_to_end_town", town_frame_, versions_);
    const auto* second_saved = saved_game(restarted);
    ASSERT_NE(second_saved, nullptr);
    EXPECT_NE(file_id(game_file), first_file) << "the second run saved the game again";
    EXPECT_TRUE(second_saved->second == first_game) << "quitting the same way writes the same saved game";
}

// The replay has a process of its own too: game_screens.end_to_end_replay.
using end_to_end_replay = EndToEndRun;

TEST_F(end_to_end_replay, TheFirstRunsDemoPlayedBackRepeatsItsFramesAndLeavesTheSameFiles) {
    FirstRunNotes first;
    const test_support::DemoOutcome recorded = record_first_run(first);
    tovek::tandry::reset_process_state_for_tests();
    ASSERT_FALSE(recorded.stalled);
    ASSERT_FALSE(recorded.frameChecksums.empty());
    ASSERT_NE(saved_game(recorded), nullptr);

    // Played back on the folders as the first run found them.
    fresh_user_folders();
    test_support::DemoOutcome replayed;
    {
        GameEntry entry(entry_settings());
        replayed = replay(entry, first_demo());
        EXPECT_FALSE(entry.failed());
    }
    tovek::tandry::reset_process_state_for_tests();
    EXPECT_FALSE(replayed.stalled);
    EXPECT_EQ(replayed.updates, recorded.updates);
    EXPECT_EQ(first_difference(replayed.frameChecksums, recorded.frameChecksums), "");
    EXPECT_EQ(file_differences(replayed.files, recorded.files), "");
}

}  // namespace
