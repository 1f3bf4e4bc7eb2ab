// The profile selection: choosing by itself on the menu's first show (no profile, one, several,
// a last user that is gone), ok and delete enabled only with a selection, the delete question
// and its answers, the choice made current in the session, and Escape and Enter doing nothing
// there.
#include "game/screens/select_user_screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/controls/scroll_bar_control.h"
#include "game/screens/main_menu_screen.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_user_screen.h"
#include "platform/virtual_keys.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/widgets/edit_box.h"
#include "tandry/widgets/list_box.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;

// open() hands the shared_ptr back so that a test can still ask the stack about the screen, by its
// pointer, after the screen has been popped.
class SelectUserScreenTest : public screens_test::ShippedGameScreens {
protected:
    // The ASSERT ends only this helper, so a failed creation is reported while the calling test
    // runs on. An empty `last` leaves the stored last user as it was, and a name without a profile
    // may be given on purpose, as "Zed" is below.
    void add_profiles(const std::vector<std::string>& names, const std::string& last) {
        for (const std::string& name : names) ASSERT_NE(users().create_user(name), nullptr);
        if (!last.empty()) users().set_last_user(last);
    }
    // With auto_select the one update can both push the screen and pop it again, so the returned
    // screen may already be off the stack.
    std::shared_ptr<SelectUserScreen> open(bool auto_select) {
        auto screen = std::make_shared<SelectUserScreen>(session(), auto_select);
        screens().push_modal_screen(screen.get());
        update();
        return screen;
    }
};

TEST_F(SelectUserScreenTest, AutoSelectionChoosesAsTheProfilesAllow) {
    const struct {
        const char* what;
        std::vector<std::string> profiles;
        std::string last;
        // This also drives the has_user check: an empty string means that the session must have no
        // user at all.
        std::string chosen;  // empty: none
        bool selection_stays;
    } cases[] = {
        {"one profile", {"Ann"}, "", "Ann", false},
        {"several, the last user", {"Ann", "Bo", "Cy"}, "Bo", "Bo", false},
        {"several, the last user gone", {"Ann", "Bo"}, "Zed", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The row before may have left its chosen user in the session. If "Bo" stayed current from
        // the second row, the third, which expects no user, would fail for the wrong reason.
        session().select_user(nullptr);
        // The names are copied first because remove_user changes the collection that names()
        // gives, which must not happen while the loop walks it.
        for (const std::string& name : std::vector<std::string>(users().names().begin(), users().names().end()))
            users().remove_user(name);
        add_profiles(c.profiles, c.last);
        auto screen = open(true);
        EXPECT_EQ(session().has_user(), !c.chosen.empty());
        if (session().has_user()) {
            EXPECT_EQ(session().user()->name(), c.chosen);
            EXPECT_EQ(users().last_user(), c.chosen);
        }
        EXPECT_EQ(screens().contains(screen.get()), c.selection_stays) << "pushed and popped in one update";
        if (c.selection_stays) {
            // "Zed" matches neither Ann nor Bo, so no line is selected (-1) although both profiles
            // are listed.
            EXPECT_EQ(screen->list().selected_index(), -1);
            EXPECT_EQ(screen->list().line_count(), static_cast<int>(c.profiles.size()));
            screens().pop_screen();
            update();
        }
    }
}

TEST_F(SelectUserScreenTest, WithoutAnyProfileTheNewUserScreenOpensWithoutItsFade) {
    auto screen = open(true);
    // The cast gives null both when no child was opened and when the child is another kind of
    // screen, so the one assertion below covers both.
    auto* child = dynamic_cast<NewUserScreen*>(screen->child_screen());
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(screens().top_screen(), child);
    EXPECT_EQ(child->push_effect(), nullptr) << "the first profile's screen has no fade";

    // Cancelled: an empty list, ok and delete disabled; "new" opens it again, with its fade.
    child->on_cancel();
    update();
    EXPECT_EQ(screens().top_screen(), screen.get());
    EXPECT_EQ(screen->list().line_count(), 0);
    EXPECT_FALSE(screen->ok_button().is_enabled());
    EXPECT_FALSE(screen->delete_button().is_enabled());
    // The handler is called directly, without a click. This second screen is opened by request,
    // not by the automatic choice, and that is the difference the push effect shows.
    screen->on_new();
    update();
    auto* second = dynamic_cast<NewUserScreen*>(screen->child_screen());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->push_effect(), nullptr);
    EXPECT_FALSE(session().has_user()) << "no way out without a profile";
}

TEST_F(SelectUserScreenTest, ALongListScrolledToTheLastUserShowsWholeLines) {
    // More profiles than the list holds, the last user at the end: the list scrolls there, and
    // its page holds whole lines, so the first line shown is not cut through.
    std::vector<std::string> names;
    // Counting from 10 gives each name two digits, so "Player 29" is last in text order as well as
    // by number. Counting from 0, "Player 9" would sort after it and the last user would no longer
    // be at the end.
    for (int n = 10; n < 30; ++n) names.push_back("Player " + std::to_string(n));
    add_profiles(names, "Player 29");
    // Automatic choice has to be off: with it, the existing last user would be taken at once and
    // the selection would close before its list could be examined.
    auto screen = open(false);
    const Lumo::ListWidget& list = screen->list();
    ASSERT_NE(list.scrollbar, nullptr) << "more lines than the list shows";
    // The page size is counted in lines and may be a fraction: 7.5 would be compared with 7 and
    // fail.
    EXPECT_EQ(list.pageSize, std::floor(list.pageSize)) << "the list's height holds a whole number of lines";
    // This check gives the next one its meaning, since an unscrolled list at position 0 would also
    // pass as a whole number.
    EXPECT_GT(list.position, 0.0) << "scrolled to the last user";
    EXPECT_EQ(list.position, std::floor(list.position)) << "the first line shown starts at the list's top";
}

TEST_F(SelectUserScreenTest, AScrollBarTakesItsSizeFromItsPropertiesNotFromTheSkin) {
    const struct {
        const char* path;
        int width;
        int height;
        const char* what;
    } cases[] = {
        {"root/select_user/list_box/scrollbar", 20, 195, "the sample's list: its size in the properties"},
        {"root/message_screen/ok", 0, 0, "a skin size of 140 x 40 and no properties: 0 by 0"},
    };
    for (const auto& c : cases) {
        // The bar is built alone from its path, with no list around it to resize it, so the size
        // read here is the one its constructor found.
        tovek::harvora::ScrollBarControl bar(c.path);
        EXPECT_EQ(bar.width, c.width) << c.what;
        EXPECT_EQ(bar.height, c.height) << c.what;
    }
}

TEST_F(SelectUserScreenTest, OkTakesTheSelectedLineOnceAndClosesTheSelection) {
    add_profiles({"Ann", "Bo"}, "Ann");
    auto screen = open(false);
    ASSERT_TRUE(screens().contains(screen.get()));
    EXPECT_EQ(screen->list().selected_index(), 0) << "the last user's line is selected";
    EXPECT_FALSE(session().has_user()) << "no automatic ok";
    EXPECT_TRUE(screen->ok_button().is_enabled());
    screen->list().set_selected_index(1);
    // The session has the new user as soon as on_ok returns, while the screen's leaving the stack
    // is checked only after the next update. The second ok below falls into that gap.
    screen->on_ok();
    EXPECT_EQ(session().user()->name(), "Bo");
    // Another line is selected before the second ok so that an accepted one would show as "Ann".
    // With Bo's line still selected, the check could not tell the two apart.
    screen->list().set_selected_index(0);
    screen->on_ok();
    EXPECT_EQ(session().user()->name(), "Bo") << "a second ok while closing is ignored";
    update();
    EXPECT_FALSE(screens().contains(screen.get()));
    EXPECT_EQ(users().last_user(), "Bo");
}

TEST_F(SelectUserScreenTest, ManyProfilesGetTheGamesScrollBarOnTheListsSkinPath) {
    std::vector<std::string> names;
    for (int i = 0; i < 30; ++i) names.push_back("Player" + std::to_string(i));
    add_profiles(names, "");
    auto screen = open(false);
    ASSERT_EQ(screen->list().line_count(), 30);
    auto* bar = dynamic_cast<ScrollBarControl*>(screen->list().scroll_bar());
    ASSERT_NE(bar, nullptr) << "the lines no longer fit";
    EXPECT_GT(bar->width, 0) << "the skin's size without width properties";
    // The thumb's position is measured from the top of the bar, where the up button sits, so a
    // list that is not scrolled gives the button's height and not 0.
    EXPECT_EQ(bar->GetThumbPosition(), bar->upButton->height) << "at the top";
    screens().pop_screen();
    update();
}

TEST_F(SelectUserScreenTest, DeleteAsksAndRemovesOnlyOnYes) {
    add_profiles({"Ann", "Bo"}, "Ann");
    // The path is worked out while the profile exists, because after "yes" there is no Bo left to
    // ask for its folder.
    const std::string bo_folder = app().data_paths().user_folder_path(users().load_user("Bo")->folder());
    ASSERT_TRUE(tovek::create_file_directories(bo_folder + "/user.dat"));
    // The file gives the folder some content, so the "yes" round shows that a folder which is not
    // empty goes too.
    ASSERT_TRUE(platform::write_file_atomic(bo_folder + "/user.dat", "x"));
    auto screen = open(false);
    // "No" has to come first, as it leaves Bo in place for the second round. After "yes" there
    // would be nothing left to ask about.
    for (const MessageScreen::ButtonType answer : {MessageScreen::no, MessageScreen::yes}) {
        SCOPED_TRACE(answer);
        // Bo's line is chosen anew in each round because an answer puts the selection back on Ann,
        // the last user. Without this the second round would delete Ann.
        screen->list().set_selected_index(1);
        screen->on_delete();
        update();
        auto* question = dynamic_cast<MessageScreen*>(screen->child_screen());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(screens().top_screen(), question);
        EXPECT_EQ(question->button_set(), MessageScreen::yes_no);
        question->answer(answer);
        update();
        EXPECT_EQ(screens().top_screen(), screen.get());
        // For "no" the checks expect one Bo, his folder and two lines; for "yes" no Bo, no folder
        // and one line.
        const bool kept = answer == MessageScreen::no;
        EXPECT_EQ(users().names().count("Bo"), kept ? 1u : 0u);
        EXPECT_EQ(platform::exists(bo_folder), kept);
        EXPECT_EQ(screen->list().line_count(), kept ? 2 : 1);
        EXPECT_EQ(screen->list().selected_index(), 0) << "the last user's line again";
    }
    EXPECT_EQ(screen->list().line_text(0), L"Ann");
}

}  // namespace

namespace {

using namespace tovek::harvora;

// Unlike the fixture above, open_selection() only pushes the screen and runs no update, so each
// test steps the game itself and can wait for what the first steps bring. Input comes as keys,
// typed text and clicks through the driver.
class ProfileRoadTest : public screens_test::ShippedGameScreens {
protected:
    // As the main menu does on its first show without a user.
    std::shared_ptr<SelectUserScreen> open_selection() {
        auto selection = std::make_shared<SelectUserScreen>(session(), true);
        screens().push_modal_screen(selection.get());
        return selection;
    }
};

TEST_F(ProfileRoadTest, TheFirstProfileIsTypedAndTheNextStartChoosesItUnseen) {
    auto selection = open_selection();
    ASSERT_TRUE(game_.run_until([&] { return game_.top<NewUserScreen>() != nullptr; }));
    game_.run(5);
    game_.type_text("Ann");
    game_.run(2);
    EXPECT_EQ(game_.top<NewUserScreen>()->edit().edited_text(), L"Ann") << "typed into the focused field";
    // Enter confirms the new profile, and the selection beneath then has to close as well, which
    // is what the wait below looks for.
    game_.press(0x0D);  // Enter
    ASSERT_TRUE(game_.run_until([&] { return !screens().contains(selection.get()); }, 100));
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Ann");
    EXPECT_EQ(users().last_user(), "Ann");
    EXPECT_TRUE(only_first_screen());
    // The screen was built on the first run's session, so it is let go before restart() stops that
    // run.
    selection.reset();

    restart();
    ASSERT_EQ(users().names().count("Ann"), 1u) << "kept on disk";
    selection = open_selection();
    game_.run(1);
    EXPECT_FALSE(screens().contains(selection.get())) << "pushed and popped within one update, never drawn";
    ASSERT_TRUE(session().has_user());
    EXPECT_EQ(session().user()->name(), "Ann");
}

TEST_F(ProfileRoadTest, EscapeAndEnterOnWhoIsPlayingDoNothing) {
    readme_keys::expect_readme_row(readme_keys::escape_or_enter_at_who_is_playing);
    // The menu's change of player, then a key: the selection takes neither Escape nor Enter,
    // whether a line is chosen or not; only ok (or a double click) makes a profile current.
    const struct {
        const char* what;
        int key;
        int chosen_line;  // -1: none chosen
    } cases[] = {
        {"Escape, the last player's line chosen", platform::vk::Escape, 1},
        {"Escape, another player's line chosen", platform::vk::Escape, 0},
        {"Escape, no line chosen", platform::vk::Escape, -1},
        {"Enter, the last player's line chosen", platform::vk::Return, 1},
        {"Enter, no line chosen", platform::vk::Return, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : std::vector<std::string>(users().names().begin(), users().names().end()))
            users().remove_user(name);
        ASSERT_NE(users().create_user("Ann"), nullptr);
        session().select_user(users().create_user("Bo"));
        users().set_last_user("Bo");
        auto menu = std::make_shared<MainMenuScreen>(session());
        screens().push_screen(menu.get());
        game_.run(2);
        ASSERT_TRUE(menu->change_user_line(0).is_visible());
        const tovek::math::Point2I at = menu->change_user_line(0).absolute_position();
        game_.click(at.x + 2, at.y + menu->change_user_line(0).dimensions().height / 2);
        ASSERT_TRUE(game_.run_until([&] { return game_.top<SelectUserScreen>() != nullptr; }, 30));
        SelectUserScreen* selection = game_.top<SelectUserScreen>();
        // Opening the selection from the menu has already cleared the current user. The later
        // check relies on this: were Bo still current, has_user() would be true whatever the key
        // did.
        ASSERT_FALSE(session().has_user());
        ASSERT_EQ(selection->list().line_count(), 2);
        // The line is set after opening because the screen selects the last user's line by itself;
        // -1 takes that selection away.
        selection->list().set_selected_index(c.chosen_line);
        game_.run(1);
        game_.press(c.key);
        game_.run(3);
        EXPECT_FALSE(session().has_user()) << "no profile was made current";
        // This is an assertion because the lines after it use the raw `selection` pointer, which
        // may no longer be valid once the screen has closed.
        ASSERT_EQ(game_.top_screen(), selection) << "the selection stays";
        EXPECT_EQ(selection->list().selected_index(), c.chosen_line) << "the chosen line is kept";
        EXPECT_EQ(selection->child_screen(), nullptr) << "nothing opened";
        // Popping one screen per step down to the first one gives the next row a fresh menu on an
        // otherwise empty stack.
        while (game_.stack_size() > 1) {
            screens().pop_screen();
            game_.run(1);
        }
        session().select_user(nullptr);
    }
}

}  // namespace

namespace {

using namespace tovek::harvora;

// It adds nothing to the shared fixture, but its own suite name lets the picture test be run or
// filtered separately.
class SelectUserScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(SelectUserScreenFrame, TheSelectionAndTheNewProfileScreenLookAsTheirGoldenPictures) {
    for (const char* name : {"Ann", "Bo", "Cy"}) ASSERT_NE(users().create_user(name), nullptr);
    users().set_last_user("Bo");
    // Automatic choice is off because Bo is a valid last user and would otherwise be taken at
    // once, leaving no selection to picture.
    auto selection = std::make_shared<SelectUserScreen>(session(), false);
    screens().push_modal_screen(selection.get());
    // The 40 updates carry the pushed screen past its fade, so the picture shows its settled state
    // and not a frame of the transition.
    update(40);
    expect_golden("select_user");
    selection->on_new();
    update(40);
    game_.type_text("Dee");
    update(2);
    expect_golden("new_user");
}

}  // namespace
