// The main menu with a real session in the test's own folders: the profile selection opened
// without a user (choosing at once), the change-user lines greeting the player, a game left
// through the in-game menu saved and closed, the child screens held and released, the boxes of
// screens this build lacks, the exit, the version and the publisher's link.
#include "game/screens/main_menu_screen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/app/game_parts.h"
#include "game/base/user_list.h"
#include "game/screens/message_screen.h"
#include "game/screens/new_user_screen.h"
#include "game/world/save_slot.h"
#include "platform/shell.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/skin/skin.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/app/game_world_fixtures.h"
#include "tests/game/screens/game_driver.h"
#include "tests/game/screens/window_frames.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::DriverConfiguration;
using game_screens_test::GameDriver;

// A small modal screen the test pops itself.
class ChildScreen : public game_app_test::FillScreen {
public:
    explicit ChildScreen(App& app) : FillScreen(app, 0xFF336699u) {
        // At 100 by 80 pixels it is far smaller than the 800 by 600 window, so it never covers the
        // menu below it.
        control()->set_dimensions(tovek::math::Dimensions2I(100, 80));
    }
};

// The makers of the test, recording what they were asked for.
struct RecordingScreens {
    // The makers handed out keep a pointer to this object, so it has to outlive every menu built
    // with them and must not be copied or moved in between.
    explicit RecordingScreens(App& app) : app(app) {}
    // Each maker builds a fresh ChildScreen, notes the call and returns the screen to the menu.
    // The tests read the calls from the counters and compare the screen with the top of the stack
    // through `last`.
    MenuScreens makers() {
        MenuScreens screens;
        screens.select_user = [this](GameSession&, bool auto_select) {
            selections.push_back(auto_select);
            last = std::make_shared<ChildScreen>(app);
            return last;
        };
        screens.options = [this](GameSession&) {
            last = std::make_shared<ChildScreen>(app);
            ++options;
            return last;
        };
        screens.high_scores = [this](GameSession&) {
            last = std::make_shared<ChildScreen>(app);
            ++high_scores;
            return last;
        };
        // The credits maker returns nothing the menu could hold, so a test can check only that it
        // was called.
        screens.show_credits = [this](GameSession&) { ++credits; };
        return screens;
    }
    App& app;
    // One entry for each selection opened, in order: the size tells how often, the value whether
    // the selection was asked to choose at once.
    std::vector<bool> selections;
    int options = 0;
    int high_scores = 0;
    int credits = 0;
    // The newest child only, but a full share of it: a test that watches a child being destroyed
    // has to reset this first.
    std::shared_ptr<ChildScreen> last;
};

class MainMenuTest : public ::testing::Test {
protected:
    // A new driver is started for each test, so profiles, stack and written files are set up again
    // every time.
    void SetUp() override { game_.start(GameDriver::plain_base); }

    // The stack takes a plain pointer, so the caller's shared pointer must keep the menu alive.
    // The two steps let the menu react to being on top, for instance by opening the profile
    // selection.
    void push(const std::shared_ptr<MainMenuScreen>& menu) {
        game_.screens().push_screen(menu.get());
        game_.run(2);
    }
    // Clicks the middle of the control: one at (100, 50) of 80 by 20 is clicked at (140, 60). The
    // position is read at each call, and the steps after it let the menu act before the test
    // looks.
    void click(tovek::tandry::Control& control) {
        const tovek::math::Point2I at = control.absolute_position();
        game_.click(at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2);
        game_.run(3);
    }
    void add_user(const std::string& name) { game_.session().select_user(game_.session().users().create_user(name)); }

    GameDriver game_;
};

TEST_F(MainMenuTest, WithoutAUserTheProfileSelectionChoosesAtOnceThenTheLinesGreetThePlayer) {
    RecordingScreens recording(game_.app());
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), recording.makers());
    push(menu);
    // Exactly one entry after two steps: the menu does not open a second selection while the first
    // is on top.
    ASSERT_EQ(recording.selections, std::vector<bool>{true});
    EXPECT_EQ(game_.top_screen(), recording.last.get());
    EXPECT_EQ(menu->select_user_screen(), recording.last.get());
    EXPECT_FALSE(menu->change_user_line(0).is_visible());
    EXPECT_FALSE(menu->change_user_line(1).is_visible());

    // The profile has to exist before the selection is popped, because a menu that is on top
    // without a user opens the selection again.
    add_user("Ann");
    game_.screens().pop_screen();
    game_.run(2);
    EXPECT_EQ(game_.top_screen(), menu.get());
    EXPECT_EQ(menu->select_user_screen(), nullptr) << "the popped selection was released";
    const struct {
        int index;
        const char* text_path;
        tovek::math::Point2I position;
    } lines[] = {{0, "root/main_change_user/@text", {12, 4}}, {1, "root/main_change_user/@text2", {12, 24}}};
    for (const auto& line : lines) {
        tovek::tandry::StringPushButton& button = menu->change_user_line(line.index);
        EXPECT_TRUE(button.is_visible());
        // Finding the name is not enough, since it could stand beside an unreplaced placeholder;
        // the next check makes sure that "%name%" itself is gone.
        EXPECT_NE(button.label().find(L"Ann"), std::wstring::npos) << line.index;
        EXPECT_EQ(button.label().find(L"%name%"), std::wstring::npos);
        EXPECT_EQ(button.position(), line.position);
    }
    // Still the one from the start: coming back to the menu with a user opened no other selection.
    EXPECT_EQ(recording.selections.size(), 1u);
}

TEST_F(MainMenuTest, AChangeUserLineSavesAndOpensTheSelectionWithoutChoosing) {
    RecordingScreens recording(game_.app());
    add_user("Ann");
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), recording.makers());
    push(menu);
    // With a user chosen the menu opens no selection by itself, so the entry checked below can
    // come only from the click.
    ASSERT_TRUE(recording.selections.empty());
    click(menu->change_user_line(1));
    // The line leaves the session without a user, and the maker gets false, where a start without
    // a profile gives true.
    EXPECT_FALSE(game_.session().has_user());
    EXPECT_EQ(recording.selections, std::vector<bool>{false});
    EXPECT_EQ(game_.top_screen(), recording.last.get());
}

TEST_F(MainMenuTest, AGameLeftThroughTheInGameMenuIsSavedAndClosed) {
    // The item catalogue a new game takes its start items from; the farm and town stand-ins of
    // the game world's tests.
    game_.write("xml/locations/items.xml", game_world_test::items_xml);
    game_.write("xml/locations/skills.xml", game_world_test::skills_xml);
    // Declared before the session whose parts write to it, so that it is destroyed after them.
    game_world_test::Journal journal;
    // A session beside the driver's own, because the game parts are chosen when a session is made.
    // The menu below is built on this one.
    GameSession session(game_.app(), SessionScreens{}, game_world_test::fake_parts(&journal, nullptr));
    session.select_user(session.users().create_user("Ann"));
    SaveSlot* slot = session.save_slot();
    ASSERT_NE(slot, nullptr);
    slot->new_game("adventure");
    ASSERT_NE(session.game(), nullptr);
    // Making the game stores nothing in the slot yet, so a save found later must come from the
    // menu.
    ASSERT_FALSE(slot->exists("adventure"));
    // This flag stands for leaving through the in-game menu. The menu takes it back when it comes
    // up, saves the game and closes it, while the user stays selected.
    session.set_exit_requested(true);
    RecordingScreens recording(game_.app());
    auto menu = std::make_shared<MainMenuScreen>(session, recording.makers());
    push(menu);
    EXPECT_FALSE(session.exit_requested());
    EXPECT_EQ(session.game(), nullptr);
    EXPECT_TRUE(slot->exists("adventure")) << "saved before it was closed";
    EXPECT_TRUE(session.has_user());
    // The driver outlives the local menu and session, so the menu is taken off its stack while
    // both still exist.
    game_.screens().pop_screen();
    game_.step();
}

TEST_F(MainMenuTest, ChildScreensAreHeldWhileOnTheStackAndReleasedAfter) {
    add_user("Ann");
    RecordingScreens recording(game_.app());
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), recording.makers());
    push(menu);
    click(menu->options_button());
    EXPECT_EQ(recording.options, 1);
    EXPECT_EQ(menu->options_screen(), game_.top_screen());
    EXPECT_TRUE(game_.top_screen()->is_modal());
    // A weak pointer does not keep the child alive. Once `last` is reset as well, the menu's share
    // is what holds it, and `expired` shows that the menu let go.
    std::weak_ptr<ChildScreen> options = recording.last;
    recording.last.reset();
    game_.screens().pop_screen();
    game_.run(2);
    EXPECT_EQ(menu->options_screen(), nullptr);
    EXPECT_TRUE(options.expired()) << "destroyed after it was popped";

    click(menu->highscores_button());
    EXPECT_EQ(recording.high_scores, 1);
    EXPECT_EQ(menu->high_scores_screen(), game_.top_screen());
    game_.screens().pop_screen();
    game_.run(2);
    EXPECT_EQ(menu->high_scores_screen(), nullptr);

    click(menu->version_button());
    EXPECT_EQ(recording.credits, 1);
}

TEST_F(MainMenuTest, AScreenThisBuildLacksIsToldInABox) {
    add_user("Ann");
    // Without makers, each of these buttons has to fall back to the notice box.
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), MenuScreens{});
    push(menu);
    const struct {
        const char* name;
        std::wstring text;
    } cases[] = {{"options", L"The options screen is not built yet."},
                 {"highscores", L"The high scores screen is not built yet."},
                 {"version", L"The credits screen is not built yet."},
                 {"change user", L"The profile selection screen is not built yet."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        // "change user" matches none of the names below and keeps this first line; the other cases
        // replace the pointer.
        tovek::tandry::Control* button = &menu->change_user_line(0);
        if (name == "options")
            button = &menu->options_button();
        if (name == "highscores")
            button = &menu->highscores_button();
        if (name == "version")
            button = &menu->version_button();
        click(*button);
        ASSERT_NE(menu->notice(), nullptr);
        EXPECT_EQ(game_.top_screen(), menu->notice());
        EXPECT_EQ(menu->notice()->text().spot()->text(), c.text);
        // The box's control becomes visible only when its fade has ended, so Return is held back
        // until then.
        ASSERT_TRUE(game_.run_until([&] { return menu->notice()->control()->is_visible(); }, 60));
        game_.press(platform::vk::Return);
        ASSERT_TRUE(game_.run_until([&] { return game_.top_screen() == menu.get(); }, 10));
        EXPECT_EQ(menu->notice(), nullptr);
        EXPECT_TRUE(game_.session().has_user()) << "the player keeps the profile";
        EXPECT_EQ(game_.session().game(), nullptr) << "no game is made";
    }
}

TEST_F(MainMenuTest, AdventureWithoutAGlobalMapIsToldInABoxAndMakesNoGame) {
    GameSession session(game_.app(), SessionScreens{}, default_game_parts());
    session.select_user(session.users().create_user("Bea"));
    auto menu = std::make_shared<MainMenuScreen>(session, MenuScreens{});
    push(menu);
    click(menu->adventure_button());
    ASSERT_NE(menu->notice(), nullptr);
    EXPECT_EQ(game_.top_screen(), menu->notice());
    EXPECT_EQ(menu->notice()->text().spot()->text(), L"The global map screen is not built yet.");
    // The refusal leaves no half-started game in the session.
    EXPECT_EQ(session.game(), nullptr);
    ASSERT_TRUE(game_.run_until([&] { return menu->notice()->control()->is_visible(); }, 60));
    game_.press(platform::vk::Return);
    EXPECT_TRUE(game_.run_until([&] { return game_.top_screen() == menu.get(); }, 10));
}

// The box of a screen this build lacks fades in over the menu, whose moving background is drawn
// only where it changed: every frame of the fade is what a whole redraw paints.
TEST_F(MainMenuTest, EveryFrameOfABoxsFadeIsWhatAWholeRedrawPaints) {
    add_user("Ann");
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), MenuScreens{});
    push(menu);
    Lumo::WidgetManager& manager = *game_.app().widgetManager;
    // With partial redraws off, every frame would be a whole redraw and the comparison below would
    // prove nothing.
    ASSERT_TRUE(manager.partialRedraws);
    int partial = 0;
    // Counts how many of 50 steps ended in a partial draw. One is enough to show that the menu
    // really takes that path before the box comes up.
    for (int step = 0; step < 50; ++step) {
        game_.run(1);
        partial += manager.lastDrawPartial ? 1 : 0;
    }
    ASSERT_GT(partial, 0) << "the menu draws in part";
    click(menu->version_button());
    ASSERT_NE(menu->notice(), nullptr);
    const int width = manager.screenImage->GetWidth();
    int frames = 0;
    // Ends when the fade is over, or after 60 frames if the box never becomes visible; the check
    // after the loop tells the two apart.
    while (!menu->notice()->control()->is_visible() && frames < 60) {
        game_.run(1);
        ++frames;
        // Copied before the redraw is asked for, so that repainting cannot change the frame it is
        // compared with.
        const std::vector<std::uint32_t> drawn = window_frames::drawn_pixels(*manager.screenImage);
        ASSERT_FALSE(drawn.empty());
        ASSERT_EQ(window_frames::differences(drawn, window_frames::whole_redraw(manager), width), "")
            << "frame " << frames << " of the fade";
    }
    // Guards against a fade that ends at once, which would leave hardly any frame compared.
    EXPECT_GT(frames, 10) << "the fade's frames";
    EXPECT_TRUE(menu->notice()->control()->is_visible());
}

TEST_F(MainMenuTest, TheVersionAndThePublisherText) {
    // The menu is never pushed here: its size and texts must be right as soon as it is made.
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), MenuScreens{});
    EXPECT_EQ(menu->control()->dimensions(), tovek::math::Dimensions2I(800, 600)) << "the menu covers the window";
    EXPECT_EQ(menu->version_button().label(), L"1.027");
    EXPECT_EQ(menu->publisher_text().spot()->text(), tovek::tandry::skin()->text("root/publisher/@text"));
    // The comparison above would also hold for two empty texts, so the text must have content too.
    EXPECT_FALSE(menu->publisher_text().spot()->text().empty());
}

TEST_F(MainMenuTest, ThePublisherLinkOpensOnlyAnHttpsAddress) {
    std::vector<std::string> opened;
    // The hook records the targets instead of opening them. It refers to the local `opened`, so it
    // has to be removed before the test returns.
    platform::set_shell_open_hook([&](std::string_view target) {
        opened.emplace_back(target);
        return true;
    });
    auto menu = std::make_shared<MainMenuScreen>(game_.session(), MenuScreens{});
    // The expected address comes without the line end that follows it in the file. Another scheme,
    // an empty address and an absent file must each open nothing.
    const struct {
        const char* file;
        std::vector<std::string> opened;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=https://example.org/valley\r\n", {"https://example.org/valley"}},
        {"[InternetShortcut]\r\nURL=file:///etc/passwd\r\n", {}},
        {"[InternetShortcut]\r\nURL=\r\n", {}},
        {nullptr, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        // A null file means that none exists. The case before has left one behind, so it has to be
        // removed.
        if (c.file)
            game_.write("website.url", c.file);
        else
            std::filesystem::remove(game_.game_folder() + "/website.url");
        // Done after the file has changed and before the menu reads it, so that a path resolved
        // for an earlier case is not used again.
        platform::forget_resolved_paths();
        menu->on_publisher();
        EXPECT_EQ(opened, c.opened) << (c.file ? c.file : "no file");
    }
    platform::set_shell_open_hook(nullptr);
}

// The game started without a profile, "Ann" made on the new-profile screen, and her main menu
// up; the mouse moves with `moved_meanwhile` (given the point) just after her name was entered.
MainMenuScreen* menu_of_a_new_profile(GameDriver& game, const std::function<void()>& moved_meanwhile = {}) {
    game.step();
    // Without a profile the selection opens the new-profile screen at once.
    if (!game.run_until([&] { return game.top<NewUserScreen>() != nullptr; }, 60))
        return nullptr;
    game.run(30);
    game.type_text("Ann");
    game.press(platform::vk::Return);
    if (moved_meanwhile)
        moved_meanwhile();
    // A null result means that a screen did not come up within its 60 steps; callers must check it
    // before using the menu.
    if (!game.run_until([&] { return game.top<MainMenuScreen>() != nullptr; }, 60))
        return nullptr;
    return game.top<MainMenuScreen>();
}

TEST(MainMenuExit, ExitWithOnlyTheMenuEndsTheGame) {
    GameDriver game;
    game.start({}, DriverConfiguration{});
    auto* menu = menu_of_a_new_profile(game);
    ASSERT_NE(menu, nullptr);
    // The selection and the new-profile screen have left the stack, so "Exit" is pressed with the
    // menu alone.
    EXPECT_EQ(game.stack_size(), 1u);
    ASSERT_TRUE(game.session().has_user());
    EXPECT_EQ(game.session().user()->name(), "Ann");
    EXPECT_TRUE(menu->change_user_line(0).is_visible());
    const tovek::math::Point2I at = menu->exit_button().absolute_position();
    game.click(at.x + 10, at.y + 10);
    game.run(3);
    // The driver keeps running after the exit, so the request is read from the application's
    // shutdown flag.
    EXPECT_TRUE(game.app().shutdown.load());
}

// The mouse rests over "Exit" and is pressed there without a move before: the window opened
// under it, or its only move came while the menu was on its way (a screen coming drops the
// input of that moment). The press itself says where it happened: "Exit" takes it, and the
// game's cursor stands there.
TEST(MainMenuExit, APressWithoutAMoveBeforeItActsWhereItHappened) {
    const struct {
        const char* what;
        bool moved_while_coming;
    } cases[] = {{"no move at all", false}, {"the move came with the menu on its way", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameDriver game;
        game.start({}, DriverConfiguration{.custom_cursor = true});
        // "Exit" of the shipped menu lies where it lay in the run before.
        const tovek::math::Point2I exit = tovek::tandry::skin()->position("root/main_menu/exit");
        const tovek::math::Dimensions2I size = tovek::tandry::skin()->dimensions("root/main_menu/exit");
        const int x = exit.x + size.width / 2, y = exit.y + size.height / 2;
        auto* menu = menu_of_a_new_profile(game, [&] {
            if (c.moved_while_coming)
                game.move_mouse(x, y);
        });
        ASSERT_NE(menu, nullptr);
        game.run(3);
        const tovek::math::Point2I at = menu->exit_button().absolute_position();
        // The right and lower edges do not count as inside: a button at x 100 of width 80 takes
        // 100 to 179.
        ASSERT_TRUE(x >= at.x && x < at.x + menu->exit_button().dimensions().width && y >= at.y &&
                    y < at.y + menu->exit_button().dimensions().height)
            << "the point lies on Exit";
        // Needed in both cases: if the cursor already stood there, its position after the press
        // would show nothing.
        EXPECT_NE(game.app().cursor_manager().position(), tovek::math::Point2I(x, y)) << "not known before the press";

        // Press and release are sent apart, with the cursor checked between them, so that its new
        // place can come only from the press.
        test_support::PressButton(game.app(), x, y, true);
        game.run(3);
        EXPECT_EQ(game.app().cursor_manager().position(), tovek::math::Point2I(x, y)) << "the cursor goes there";
        test_support::PressButton(game.app(), x, y, false);
        game.run(3);
        EXPECT_TRUE(game.app().shutdown.load());
    }
}

}  // namespace
