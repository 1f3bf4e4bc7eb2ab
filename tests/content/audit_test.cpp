// The property audit over the shipped game: the program's own start-up on a staged copy of the
// game folder, headless, at a fixed seed and on a manual clock, driven as a player would drive
// it through the front end (logos, loading, the first profile, options, high scores) into a
// new adventure (comics, map, Meadowbrook, the farmer's first dialogue, the farm shop) and
// through the first farm day (its balloons answered, to the day's end or to the first new
// level, before its panel), while the audit listens on both property managers. Every key a
// holder reads is shipped, in the file of the manager that reads it; the game folder stays as
// it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "foundation/game_random.h"
#include "game/world/game.h"
#include "game/world/session.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/continue_day_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/game_screen.h"
#include "game/screens/global_map_screen.h"
#include "game/screens/high_scores_screen.h"
#include "game/screens/level_up_screen.h"
#include "game/screens/loading_screen.h"
#include "game/screens/logo_screen.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/screens/options_screen.h"
#include "game/screens/quest_dialog_screen.h"
#include "game/screens/shop_screen_zeda.h"
#include "game/screens/town_screen.h"
#include "game/screens/tutorial_screen.h"
#include "game/zeda/product.h"
#include "game/zeda/bug.h"
#include "game/zeda/product_on_vegetation.h"
#include "game/zeda/ridge.h"
#include "game/zeda/vegetation.h"
#include "game/zeda/zeda.h"
#include "platform/virtual_keys.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/control.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/widgets/edit_box.h"
#include "tests/content/property_audit.h"
#include "tests/content/shipped_game.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using content_test::PropertyAudit;
using game_screens_test::GameDriver;

}  // namespace

namespace content_test {

class audit : public ::testing::Test {
protected:
    // The program's start: the audit begins once the property files are read, before the
    // first screen; then the game's own front end (logos first).
    void start(const std::function<void()>& after_loading = {}) {
        tovek::game_random().seed(7);
        shipped_ = content_test::FolderFiles(game_.game_folder());
        game_screens_test::DriverConfiguration configuration;
        configuration.show_load_progress = true;
        game_.start(
            [this, after_loading](App&) -> std::unique_ptr<tovek::tandry::BasicScreen> {
                if (after_loading) after_loading();
                audit_ = std::make_unique<PropertyAudit>();
                show_logo_screen(*game_.entry().session());
                return nullptr;
            },
            configuration);
        game_.app().set_jobs_on_main_thread(true);
    }
    void TearDown() override {
        audit_.reset();
        game_.stop();
    }

    void click_centre(const tovek::tandry::Control& control) {
        const tovek::math::Point2I at = control.absolute_position();
        game_.click(at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2);
    }
    template <class Screen>
    Screen* top() {
        return game_.top<Screen>();
    }

    // One step of a player: what the top screen asks for, once it is shown.
    enum class Goal { main_menu, first_day };
    bool act(Goal goal) {
        tovek::tandry::screens::Screen* screen = game_.top_screen();
        // (A new screen may take the address of one that went: the pushes tell them apart.)
        if (screen != last_screen_ || game_.screens().push_count() != last_pushes_) {
            last_screen_ = screen;
            last_pushes_ = game_.screens().push_count();
            if (screen) walk_ += std::string(typeid(*screen).name()) + " ";
            settle_ = 40;  // past the push effect, which takes every input while it runs
        }
        if (settle_ > 0) {
            --settle_;
            return true;
        }
        settle_ = 20;
        if (top<tovek::tandry::LogoFaderScreen>()) {
            game_.click(400, 300);
        } else if (auto* loading = top<LoadingScreen>()) {
            if (loading->loaded() >= 1.0f) game_.click(400, 300);
        } else if (auto* new_user = top<NewUserScreen>()) {
            if (new_user->edit().edited_text().empty()) game_.type_text("Ann");
            game_.press(platform::vk::Return);
        } else if (auto* menu = top<MainMenuScreen>()) {
            if (goal == Goal::main_menu) return false;
            if (!options_seen_) {
                options_seen_ = true;
                click_centre(menu->options_button());
            } else if (!scores_seen_) {
                scores_seen_ = true;
                click_centre(menu->highscores_button());
            } else {
                click_centre(menu->adventure_button());
            }
        } else if (top<OptionsScreen>()) {
            game_.press(platform::vk::Escape);
        } else if (auto* scores = top<HighScoresScreen>()) {
            click_centre(scores->ok_button());
        } else if (top<ComicsScreen>()) {
            game_.press(platform::vk::Return);
        } else if (auto* tutorial = top<TutorialScreen>()) {
            close_tutorial(*tutorial);
        } else if (auto* map = top<GlobalMapScreen>()) {
            click_centre(*map->town_buttons()[0]->button);
        } else if (auto* town = top<TownScreen>()) {
            // The farmer's first dialogue opens the farm; then the way to the farm shop.
            if (game_.session().game()->zeda_enabled("location_1"))
                click_centre(town->to_zeda());
            else
                talk_to_farmer(*town);
        } else if (auto* dialog = top<QuestDialogScreen>()) {
            answer(*dialog);
        } else if (auto* shop = top<ShopScreenZeda>()) {
            // The seedling of the farmer's answer stands on the field: the day may start.
            shop->start_day();
        } else if (auto* message = top<MessageScreen>()) {
            (void)message;
            game_.press(platform::vk::Return);
        } else if (top<LevelUpScreen>() || top<ContinueDayScreen>()) {
            return false;  // the first day is over (or its first new level came)
        }
        // On the field the player acts only where a balloon asks for it, so that the day
        // runs to its end before the first new level.
        return true;
    }
    // Drives the game toward the goal within the number of updates; false when it was not reached.
    bool drive(Goal goal, int updates) {
        for (int i = 0; i < updates; ++i) {
            if (!act(goal)) return true;
            // A skill point opens the level-up panel on the farm's next update: the drive
            // ends before it (the panel is not driven here).
            if (goal == Goal::first_day && top<GameScreen>() && game_.session().game()->skill_points() > 0) return true;
            game_.step();
        }
        return false;
    }

    void answer(QuestDialogScreen& dialog) {
        QuestDialogScreen::DialogPage* page = dialog.current_page();
        if (!page) return;
        const auto& buttons = page->step_buttons();
        for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
            if ((*it)->is_visible()) {
                click_centre(**it);  // the last answer: the farmer's seedling
                return;
            }
        if (page->next_button().is_visible())
            click_centre(page->next_button());
        else
            game_.press(platform::vk::Escape);
    }

    void close_tutorial(TutorialScreen& tutorial) {
        if (tovek::tandry::StringButton* close = tutorial.close_button()) {
            click_centre(*close);
            return;
        }
        // A balloon that waits for its action: it takes the action's click.
        if (auto* farm = dynamic_cast<GameScreen*>(game_.screens().stack().size() > 1
                                                       ? game_.screens().stack()[game_.screens().stack().size() - 2]
                                                       : nullptr)) {
            work_the_field(farm->zeda());
            return;
        }
        if (auto* town = dynamic_cast<TownScreen*>(game_.screens().stack().size() > 1
                                                       ? game_.screens().stack()[game_.screens().stack().size() - 2]
                                                       : nullptr)) {
            talk_to_farmer(*town);
        }
    }

    // A click on the farmer, shown large or among the small givers, once fully in view.
    void talk_to_farmer(TownScreen& town) {
        TownScreen::QuestHolderControl* large = town.large_holder();
        TownScreen::QuestHolderControl* farmer =
            large && large->name() == "farmer" && large->is_fully_shown() ? large : town.holder("farmer");
        if (farmer && farmer->is_fully_shown()) click_centre(*farmer);
    }

    // A player's clicks on the field: thirsty plants watered first (a product that no box
    // has room for stays on its plant), then products gathered, bugs hit.
    void work_the_field(Zeda& farm) {
        for (const auto& ridge : farm.ridges()) {
            const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
            if (plant && !plant->is_dead() && plant->is_hungry()) {
                game_.click(ridge->position().x, ridge->position().y);
                return;
            }
        }
        for (const auto& ridge : farm.ridges()) {
            const auto plant = std::dynamic_pointer_cast<Vegetation>(ridge->vegetation());
            if (!plant || plant->is_dead()) continue;
            for (const std::shared_ptr<Product>& product : plant->products().product_list()) {
                game_.click(product->position().x, product->position().y);
                return;
            }
        }
        for (const auto& bug : farm.bugs()) {
            game_.click(static_cast<int>(bug->position().x), static_cast<int>(bug->position().y));
            return;
        }
    }

    GameDriver game_;
    std::unique_ptr<PropertyAudit> audit_;
    std::map<std::string, std::string> shipped_;
    tovek::tandry::screens::Screen* last_screen_ = nullptr;
    std::uint64_t last_pushes_ = 0;
    int settle_ = 0;
    bool options_seen_ = false;
    bool scores_seen_ = false;
    // The screens met on the way, for a drive that stops short.
    std::string walk_;
};

TEST_F(audit, EveryKeyAHolderReadsIsShippedInTheFileOfItsManager) {
    start();
    ASSERT_TRUE(drive(Goal::first_day, 12000)) << "the first farm day was not reached and played: " << walk_;
    EXPECT_NE(game_.session().game(), nullptr);
    const std::vector<std::string> findings = audit_->findings();
    std::string lines;
    for (const std::string& line : findings) lines += line + "\n";
    EXPECT_TRUE(findings.empty()) << lines;
    EXPECT_FALSE(audit_->skin_copies().empty()) << "the skins copy their values as the screens read them";
    audit_.reset();
    game_.stop();
    EXPECT_EQ(content_test::FolderFiles(game_.game_folder()), shipped_) << "the game folder is never written";
}

TEST_F(audit, AKeyMissingFromTheContentOrInTheOtherManagersFileIsNamedButASkinCopyIsNot) {
    // The main menu's publisher line without its font, as if its fragment lacked the key, and
    // its colour in the common manager, as if a fragment of that manager held it.
    start([] {
        tovek::properties::Properties* group =
            tovek::tandry::lang_property_manager()->find_properties("root/main_menu/publishertext");
        ASSERT_NE(group, nullptr);
        ASSERT_NE(group->own_property("font"), nullptr);
        ASSERT_NE(group->own_property("color"), nullptr);
        group->remove_property("font");
        const std::string colour = group->own_property("color")->value();
        group->remove_property("color");
        tovek::tandry::common_property_manager()->create_properties("root/main_menu/publishertext")->add_property(
            std::make_shared<tovek::properties::Property>("color", colour));
    });
    ASSERT_TRUE(drive(Goal::main_menu, 3000)) << "the main menu was not reached";
    const std::vector<std::string> findings = audit_->findings();
    std::string lines;
    for (const std::string& line : findings) lines += line + "\n";
    EXPECT_EQ(findings,
              (std::vector<std::string>{
                  "root/main_menu/publishertext/@color: shipped in the common manager (xml/properties.xml), but the game "
                  "reads it from the language manager (xml/properties_<language>.xml): it belongs in the language manager "
                  "(xml/properties_<language>.xml)",
                  "root/main_menu/publishertext/@font: missing from the content, so a holder of the language manager "
                  "(xml/properties_<language>.xml) fell back to its default \"\""}))
        << lines;
    // The menu's buttons take their places from the skin, which copies them as properties.
    EXPECT_EQ(audit_->skin_copies().count("root/main_menu/adventure/@position"), 1u);
    for (const std::string& line : findings) EXPECT_EQ(line.find("root/main_menu/adventure/@position"), std::string::npos);
}

}  // namespace content_test
