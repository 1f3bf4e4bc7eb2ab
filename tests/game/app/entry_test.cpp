// The program's entry: the start-up and shutdown steps in order, the missing installation, a
// failure out of the first screen or the main loop (its box dismissed by a close signal too),
// the address of "play.url" at exit, the window mode kept for the next start, and the live
// layout editor installed for the run.
#include "game/app/entry.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/base/AppDataFolders.h"
#include "game/base/user_list.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "platform/headless/headless_control.h"
#include "platform/message_box.h"
#include "platform/shell.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/editor/property_panel.h"
#include "tandry/editor/property_wnd_host.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/skin/skin.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/log_capture.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

using namespace tovek::harvora;

// A first screen that runs an action at its first update and ends the game after a few.
class ActingScreen : public game_app_test::FillScreen {
public:
    // The base screen gets 3 as its number of updates. An empty action is allowed and makes this a
    // plain screen that just ends the game.
    ActingScreen(App& app, std::function<void(App&)> action)
        : FillScreen(app, 0xFF000000u, 3), app_(app), action_(std::move(action)) {}
    void on_calculate() override {
        // Has to come before the base's update, while the count still reads 0. If the action
        // throws, the base's update is skipped and the exception goes out through the main loop,
        // which is how the failure tests start.
        if (calculations == 0 && action_) action_(app_);
        FillScreen::on_calculate();
    }

private:
    App& app_;
    std::function<void(App&)> action_;
};

// A first screen that runs a script at each of its updates and ends the game after them.
class ScriptedScreen : public game_app_test::FillScreen {
public:
    // Unlike the action of ActingScreen, the script is called without a check, so it must not be
    // empty.
    ScriptedScreen(App& app, std::function<void(App&, int update)> script, int updates)
        : FillScreen(app, 0xFF000000u, updates), app_(app), script_(std::move(script)) {}
    void on_calculate() override {
        // The script gets the count from before the base's update, so its first call sees 0.
        script_(app_, calculations);
        FillScreen::on_calculate();
    }

private:
    App& app_;
    std::function<void(App&, int)> script_;
};

// Runs a whole GameEntry for each test and keeps what it did. run() wraps an action in an
// ActingScreen and passes it to run_screen(), which fills in the settings; their callbacks record
// the steps and, at "run", take a look at the live application. The application is gone when run()
// returns, so tests compare the copies held in the members.
class EntryTest : public game_app_test::GameAppFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
        // Stands in for the system's opener: the address is recorded and reported as opened, and
        // nothing is launched.
        platform::set_shell_open_hook([this](std::string_view target) {
            opened_.emplace_back(target);
            return true;
        });
    }
    void TearDown() override {
        // The hook holds a pointer to this fixture, so it has to be removed before the fixture is
        // destroyed.
        platform::set_shell_open_hook({});
        GameAppFixture::TearDown();
    }

    // An entry on the game folder whose first screen runs the action; the steps are recorded.
    int run(std::function<void(App&)> action = {}, bool full_screen = false) {
        return run_screen(
            [action](App& app) -> std::unique_ptr<tovek::tandry::BasicScreen> {
                return std::make_unique<ActingScreen>(app, action);
            },
            full_screen);
    }
    // The same with the first screen the maker makes; the layout editor is on when asked.
    int run_screen(std::function<std::unique_ptr<tovek::tandry::BasicScreen>(App&)> first_screen,
                   bool full_screen = false, bool editor_on = false) {
        EntrySettings settings;
        settings.program_folder = game_.path();
        // The entry calls this at its "app" step. The configuration is written here because the
        // application exists but has not been initialised yet, so the "initialize" step that
        // follows finds it in place.
        settings.make_app = [this, full_screen, editor_on](const std::string& folder) {
            auto app = std::make_unique<App>(folder);
            game_app_test::prepare_app(*app);
            game_app_test::write_configuration(*app, true, full_screen);
            if (editor_on) {
                // This file is the one difference between the editor runs and the others. It is
                // written at the writable copy's path, which leaves the configuration in the game
                // folder untouched.
                platform::write_file_atomic(tovek::tandry::writable_copy_path(app->app_config_path()),
                                            "<root><app dt=\"0.01\" use_visual_property_holders=\"true\"/>"
                                            "<debug show_load_progress=\"true\"/></root>");
            }
            // A plain pointer to an application the entry owns. It may be used while the entry
            // runs; afterwards it dangles. The path of the user configuration is copied because
            // the test reads that file when the application is gone.
            made_ = app.get();
            user_config_ = app->user_config_path();
            return app;
        };
        settings.first_screen = std::move(first_screen);
        // The step is recorded before at_step_ is called, so a step at which a test interferes is
        // already in the list.
        settings.on_step = [this](std::string_view step) {
            steps_.emplace_back(step);
            if (step == "run") seen_at_run();
            if (at_step_) at_step_(step);
        };
        GameEntry entry(std::move(settings));
        return entry.run();
    }
    // Copies everything into plain members while the window, the music player and the skins exist.
    // It is called as "run" is announced, before the main loop, so no frame has been drawn yet.
    void seen_at_run() {
        title_ = platform::window_title(made_->mainWindow);
        icon_ = platform::headless::window_icon(made_->mainWindow).has_value();
        music_ = made_->music_player().is_playing() && made_->music_player().songs().size() == 1;
        // An index of 0 alone would say just that the first song is chosen; a current song other
        // than -1 says that it was also loaded.
        first_song_read_ = made_->music_player().current_index() == 0 && made_->music_player().current_song() != -1;
        cursor_ = made_->cursor_manager().enabled();
        skins_ = tovek::tandry::skin() != nullptr && tovek::tandry::common_skin() != nullptr;
        data_root_ = made_->data_paths().data_root();
        const auto& cursors = made_->cursor_manager().cursors();
        // 99 marks a missing "pour" cursor and is also the member's starting value, so it cannot
        // be taken for the expected -2.
        cursor_offset_ = cursors.count("pour") ? cursors.at("pour")->offset.x : 99;
    }

    test_support::RecordedMessageBoxes boxes_;
    std::function<void(std::string_view)> at_step_;
    std::vector<std::string> steps_;
    std::vector<std::string> opened_;
    // Stays null when the entry gives up before it makes the application, which the test of the
    // missing installation relies on.
    App* made_ = nullptr;
    std::string user_config_;
    std::string title_;
    bool icon_ = false;
    bool music_ = false;
    bool first_song_read_ = false;
    bool cursor_ = false;
    bool skins_ = false;
    int cursor_offset_ = 99;
    std::string data_root_;
};

// Start-up goes up to "run", shutdown begins at "skin_caches". A step is announced before its work
// is done: a step that throws is still in the list, and at "session" there is no session yet.
const std::vector<std::string> all_steps = {
    "installation",   "log",         "text_editing", "app",        "initialize",   "icon",
    "data_folder",    "path_postfix", "stale_temporaries", "properties", "skins",   "options",
    "title",          "session",     "first_screen", "menu_music", "run",          "skin_caches",
    "screens",        "full_screen", "high_scores", "play_url",  "session_end",
    "app_end",
};

// The reference run: no action, no failure. The other tests change one thing and compare with this
// list of steps.
TEST_F(EntryTest, TheStartUpAndShutdownStepsRunInOrder) {
    EXPECT_EQ(run(), GameEntry::exit_normal);
    EXPECT_EQ(steps_, all_steps);
    EXPECT_EQ(title_, "Harvora test") << "the skin's title";
    EXPECT_TRUE(icon_);
    EXPECT_TRUE(music_) << "the menu play list plays";
    EXPECT_TRUE(first_song_read_) << "the first song is read and fades in when the play list starts, before any frame";
    EXPECT_TRUE(cursor_) << "the options were applied";
    EXPECT_TRUE(skins_);
    EXPECT_EQ(cursor_offset_, -2) << "the hot spot of \"pour\" from the language's properties";
    EXPECT_NE(data_root_.find("\\Tovek\\Harvora\\"), std::string::npos) << data_root_;
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    EXPECT_TRUE(opened_.empty()) << "the shipped address is empty";
    EXPECT_EQ(Lumo::gApplication, nullptr) << "the application is gone";
}

TEST_F(EntryTest, WithoutPlayUrlABoxSaysSoAndNothingElseHappens) {
    game_.remove("play.url");
    EXPECT_EQ(run(), GameEntry::exit_failed);
    // The check of the installation comes first, so a failure there leaves nothing to shut down
    // and no shutdown step is listed.
    EXPECT_EQ(steps_, std::vector<std::string>{"installation"});
    EXPECT_EQ(made_, nullptr) << "no application, no window";
    const auto boxes = platform::shown_message_boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error");
    EXPECT_EQ(boxes[0].text, "Some files are corrupt. The game may not run. \n\nPlease reinstall the game");
    EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
}

// The step list is the full one even though the run fails, because the exception comes out of the
// loop after "run" was announced. The failure shows in the exit code and the box, not in the
// steps.
TEST_F(EntryTest, AFailureOfAnyKindIsReportedAndTheWholeShutdownRuns) {
    // A standard exception's box is captioned with its class name, anything else thrown with
    // its type. The log stays as its levels have it: nothing writes the failure into it.
    const struct {
        const char* what;
        std::function<void(App&)> action;
        const char* caption;
        const char* text;
    } cases[] = {
        {"a standard exception", [](App&) { throw std::runtime_error("the meadow is gone"); },
         "class std::runtime_error", "the meadow is gone"},
        {"an integer", [](App&) { throw 42; }, "int", "An exception of the type 'int' ended the game."},
        {"a text", [](App&) { throw "plain text"; }, "char const*",
         "An exception of the type 'char const*' ended the game."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves all the cases, so what the last run recorded has to be cleared or the
        // comparisons would see both runs.
        steps_.clear();
        platform::clear_shown_message_boxes();
        bool callback_ran = false;
        // The callback is added before the throw, so it is registered when the shutdown begins.
        // The thrower is a copy held by the action.
        auto action = [&, thrower = c.action](App& app) {
            app.add_shutdown_callback([&] { callback_ran = true; });
            thrower(app);
        };
        const test_support::LogCapture log;
        EXPECT_EQ(run(action), GameEntry::exit_failed);
        // The log is searched for the text while the capture is still in place.
        EXPECT_EQ(log.text().find(c.text), std::string::npos) << log.text();
        std::vector<std::string> expected = all_steps;
        EXPECT_EQ(steps_, expected) << "the loop's own failure: every step ran";
        EXPECT_TRUE(callback_ran) << "the pre-shutdown callbacks ran";
        const auto boxes = platform::shown_message_boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, c.caption);
        // A search backwards limited to position 0 asks whether the box starts with this text. The
        // message and the blank line after it are fixed; what follows is left open.
        EXPECT_EQ(boxes[0].text.rfind(std::string(c.text) + "\n\n", 0), 0u) << boxes[0].text;
        // The next case has to start like a first run, without the files this run stored and from
        // the original working folder.
        game_app_test::SandboxEnvironment::wipe();
        platform::set_current_directory(working_folder_);
    }
}

// A close signal while the failure's box is up dismisses the box (its process is ended, as
// the window system's box runs in one): the failure's shutdown is that close, and runs whole,
// and the program still ends with 1.
TEST_F(EntryTest, AFailureWhoseBoxACloseSignalDismissedEndsWithTheWholeShutdownAndOne) {
    // This style starts the test program anew for the child process instead of going on from a
    // fork of the running one, which matters when threads may exist. The child goes through SetUp
    // again before it reaches the statement.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool box_ended = false;
            platform::set_message_box_window_hook([&box_ended](const platform::MessageBoxRequest&) {
                // The box's process waits until it is ended (or a few seconds pass); the signal
                // comes while it runs.
                const pid_t box = ::fork();
                // The child plays the box. It leaves through _exit so that it runs none of the
                // test program's exit handlers. If nobody ends it, it exits with 0 after five
                // seconds and the test sees an answered box.
                if (box == 0) {
                    ::sleep(5);
                    ::_exit(0);
                }
                ::kill(::getpid(), SIGTERM);
                int status = 0;
                // The signal just sent can interrupt the wait, which then returns -1 with EINTR;
                // without the retry the status would not be filled in.
                while (::waitpid(box, &status, 0) == -1 && errno == EINTR) {
                }
                // Tells a box ended by SIGKILL from one that ran out its sleep and exited by
                // itself.
                box_ended = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
                // An empty result means that no button was chosen.
                return std::optional<platform::MessageBoxResult>();
            });
            const int result = run([](App&) { throw std::runtime_error("the meadow is gone"); });
            const auto boxes = platform::shown_message_boxes();
            const bool told = boxes.size() == 1 && boxes[0].title == "class std::runtime_error";
            std::fprintf(stderr, "result %d, box %s, steps %s\n", result, box_ended ? "dismissed" : "answered",
                         steps_ == all_steps ? "all" : "cut short");
            std::_Exit(told && box_ended && steps_ == all_steps ? result : 7);
        },
        ::testing::ExitedWithCode(GameEntry::exit_failed), "result 1, box dismissed, steps all");
}

// A close asked for again while a failure's shutdown runs ends the program at once, as after a
// normal end, but with the failure's code: the second request does not make the failure a
// success.
TEST_F(EntryTest, ACloseSignalDuringAFailuresShutdownEndsWithOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            at_step_ = [](std::string_view step) {
                if (step == "high_scores") ::kill(::getpid(), SIGTERM);
            };
            run([](App&) { throw std::runtime_error("the meadow is gone"); });
            std::fprintf(stderr, "the shutdown ran on\n");
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(GameEntry::exit_failed), "");
}

TEST_F(EntryTest, AFirstScreenThatCannotBeMadeEndsTheStartUpAndTheShutdownRuns) {
    EntrySettings settings;
    settings.program_folder = game_.path();
    settings.make_app = [](const std::string& folder) {
        auto app = std::make_unique<App>(folder);
        game_app_test::prepare_app(*app);
        game_app_test::write_configuration(*app);
        return app;
    };
    // The return type is written out because the body has nothing but a throw, from which the
    // compiler would deduce void.
    settings.first_screen = [](App&) -> std::unique_ptr<tovek::tandry::BasicScreen> {
        throw std::logic_error("no first screen");
    };
    settings.on_step = [this](std::string_view step) { steps_.emplace_back(step); };
    GameEntry entry(std::move(settings));
    EXPECT_EQ(entry.run(), GameEntry::exit_failed);
    // The throw happens within "first_screen", which is therefore listed. The two steps after it
    // are missing, and the shutdown then runs from "skin_caches" to "app_end". Both names must
    // stay in all_steps: erasing at the end position would be undefined.
    std::vector<std::string> expected = all_steps;
    expected.erase(std::find(expected.begin(), expected.end(), "menu_music"));
    expected.erase(std::find(expected.begin(), expected.end(), "run"));
    EXPECT_EQ(steps_, expected);
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("no first screen"), std::string::npos);
}

TEST_F(EntryTest, TheSessionLivesFromItsStepToTheEndOfTheShutdownAndSavesThere) {
    EntrySettings settings;
    settings.program_folder = game_.path();
    settings.make_app = [this](const std::string& folder) {
        auto app = std::make_unique<App>(folder);
        game_app_test::prepare_app(*app);
        game_app_test::write_configuration(*app);
        made_ = app.get();
        return app;
    };
    // The callbacks need the entry, but the entry is built from the settings that hold them. The
    // pointer closes the circle: it is set after the entry is made and before run(), and the
    // callbacks are called during run().
    GameEntry* running = nullptr;
    std::string user_file;
    settings.first_screen = [&](App& app) -> std::unique_ptr<tovek::tandry::BasicScreen> {
        tovek::harvora::GameSession* session = running->session();
        // An EXPECT with a check of its own, because an ASSERT returns without a value and would
        // not compile in a function that returns a screen.
        EXPECT_NE(session, nullptr) << "made before the first screen";
        if (session != nullptr) {
            EXPECT_EQ(session->app(), &app);
            // Gives the session a selected user with something to store. The file's path is noted
            // now, while the application that knows it is alive.
            auto ann = session->users().create_user("Ann");
            ann->add_seen_hint("town_talker");
            session->select_user(ann);
            user_file = app.data_paths().user_data_path(ann->folder());
        }
        return std::make_unique<ActingScreen>(app, std::function<void(App&)>());
    };
    std::vector<std::pair<std::string, bool>> alive;
    settings.on_step = [&](std::string_view step) {
        // Looks at both edges of the session's life. Since a step is announced before its work,
        // "session" still sees none, "session_end" still sees one, and "app_end" sees it gone.
        if (step == "session" || step == "play_url" || step == "session_end" || step == "app_end")
            alive.emplace_back(step, running->session() != nullptr);
    };
    GameEntry entry(std::move(settings));
    running = &entry;
    EXPECT_EQ(entry.run(), GameEntry::exit_normal);
    EXPECT_EQ(alive, (std::vector<std::pair<std::string, bool>>{
                         {"session", false}, {"play_url", true}, {"session_end", true}, {"app_end", false}}));
    // Stops here if the first screen was not reached, since an empty path would make the next
    // check meaningless.
    ASSERT_FALSE(user_file.empty());
    EXPECT_TRUE(platform::exists(user_file)) << "the session's end saved the current user";
}

// An empty address, plain http, a local file and a file without a URL line each open nothing, and
// the game still ends normally. The https address must arrive unchanged and once.
TEST_F(EntryTest, OnlyAnHttpsAddressOfPlayUrlIsOpenedAtExit) {
    const struct {
        const char* file;
        std::vector<std::string> opened;
    } cases[] = {
        {"[InternetShortcut]\r\nURL=\r\n", {}},
        {"[InternetShortcut]\r\nURL=http://harvora.example/play\r\n", {}},
        {"[InternetShortcut]\r\nURL=file:///bin/sh\r\n", {}},
        {"[InternetShortcut]\r\n", {}},
        {"[InternetShortcut]\r\nURL=https://harvora.example/play\r\n", {"https://harvora.example/play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The hook adds to this list, so an address left from an earlier case would count for the
        // next one.
        opened_.clear();
        game_.write("play.url", c.file);
        EXPECT_EQ(run(), GameEntry::exit_normal);
        EXPECT_EQ(opened_, c.opened);
        game_app_test::SandboxEnvironment::wipe();
        platform::set_current_directory(working_folder_);
    }
}

TEST_F(EntryTest, TheWindowModeAtExitIsKeptForTheNextStart) {
    // The stored value follows the mode at exit, not the one at the start: a windowed start that
    // ends in full screen stores 1, a full-screen start that ends in a window stores 0. The third
    // case begins and ends windowed and stores 0 as well.
    const struct {
        bool full_screen_at_start;
        bool windowed_at_exit;
        const char* stored;
    } cases[] = {{false, false, "full_screen=\"1\""}, {true, true, "full_screen=\"0\""}, {false, true, "full_screen=\"0\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.full_screen_at_start << c.windowed_at_exit);
        const bool windowed = c.windowed_at_exit;
        // The mode is changed at the first update, so the game goes on in the new mode for the
        // rest of its updates before the shutdown stores it.
        EXPECT_EQ(run([windowed](App& app) { app.ChangeScreenMode(windowed, false, false); }, c.full_screen_at_start),
                  GameEntry::exit_normal);
        // Used for its read function; the file itself lies at the stored path, whose separators
        // have to be turned for the system first.
        test_support::TempFolder reader;
        EXPECT_NE(reader.read(platform::to_system_path(user_config_)).find(c.stored), std::string::npos)
            << reader.read(platform::to_system_path(user_config_));
        game_app_test::SandboxEnvironment::wipe();
        platform::set_current_directory(working_folder_);
    }
}

// What the layout editor answered while the game ran.
struct EditorSeen {
    // The flags start as false and are set at particular updates, so a script that stops early
    // shows up as a failure wherever true is expected.
    bool hooks_are_the_editors = false;
    bool overlay_shown = false;
    bool visual_holders_shown = false;
    bool panel_shown = false;
    bool panel_lists_groups = false;
    bool host_shown = false;
};

TEST_F(EntryTest, TheEntryInstallsTheLayoutEditorForTheRunAndTakesItOutAfter) {
    namespace td = tovek::tandry;
    // The editor is installed in both runs. The configuration decides whether its keys have an
    // effect, which is why the first check below expects true both times and the others follow
    // editor_on.
    for (const bool editor_on : {true, false}) {
        SCOPED_TRACE(editor_on ? "editor on" : "editor off");
        EditorSeen seen;
        // Keys are sent at one update and their effect is read four updates later, which gives the
        // game frames in which to take them: Ctrl+H at 0 is read at 4, F9 at 4 is read at 8.
        auto script = [&seen](App& app, int update) {
            auto key = [&app](std::uint8_t code, bool down, bool ctrl) {
                platform::Modifiers mods;
                mods.ctrl = ctrl;
                // Goes in as raw window input rather than as a call to the editor, so the whole
                // way from the window to the hooks is tested.
                platform::headless::inject(app.mainWindow,
                                           platform::RawKey{code, down, mods, platform::KeyLocation::Standard});
            };
            if (update == 0) {
                // Ctrl+H through the game's window.
                platform::headless::inject(app.mainWindow, platform::RawFocus{true});
                // The modifiers describe the state after the event: H is pressed and released with
                // ctrl set, and the release of Control itself comes without it.
                key(platform::vk::Control, true, true);
                key('H', true, true);
                key('H', false, true);
                key(platform::vk::Control, false, false);
            } else if (update == 4) {
                td::LayoutEditorHooks& hooks = td::layout_editor_hooks();
                // The first half matters: the installed editor has to exist before its address is
                // compared with that of the hooks.
                seen.hooks_are_the_editors =
                    td::installed_layout_editor() != nullptr && &hooks == td::installed_layout_editor();
                seen.overlay_shown = hooks.holders_overlay_shown();
                seen.visual_holders_shown = td::visual_holders_shown();
                key(platform::vk::F9, true, false);
                key(platform::vk::F9, false, false);
            } else if (update == 8) {
                td::LayoutEditor* editor = td::installed_layout_editor();
                // Without an editor or a panel the flags keep their false, which is the expected
                // result of the run with the editor off.
                td::PropertyPanel* panel = editor ? editor->panel() : nullptr;
                seen.panel_shown = panel != nullptr && panel->is_shown();
                if (panel) {
                    // Brings the panel up to date before its groups are read.
                    panel->refresh();
                    seen.panel_lists_groups = !panel->listed_groups().empty();
                }
                seen.host_shown = td::PropertyWndHost::instance().is_shown();
            }
        };
        // The overlay and the panel are left shown: the game ends with them up.
        EXPECT_EQ(run_screen(
                      [script](App& app) -> std::unique_ptr<td::BasicScreen> {
                          // Twelve updates leave room after the last look, at update 8. The script
                          // refers to seen, which outlives the run.
                          return std::make_unique<ScriptedScreen>(app, script, 12);
                      },
                      false, editor_on),
                  GameEntry::exit_normal);
        EXPECT_TRUE(seen.hooks_are_the_editors) << "the application's F9 and Ctrl+H reach the editor";
        EXPECT_EQ(seen.overlay_shown, editor_on) << "Ctrl+H";
        EXPECT_EQ(seen.visual_holders_shown, editor_on);
        EXPECT_EQ(seen.panel_shown, editor_on) << "F9";
        EXPECT_EQ(seen.panel_lists_groups, editor_on) << "the game's property groups";
        EXPECT_EQ(seen.host_shown, editor_on);
        EXPECT_EQ(td::installed_layout_editor(), nullptr) << "the entry took the editor out";
        // The hooks can still be asked after the run, but the object behind them is no longer an
        // editor, so the cast gives null and the overlay reads as hidden.
        EXPECT_EQ(dynamic_cast<td::LayoutEditor*>(&td::layout_editor_hooks()), nullptr);
        EXPECT_FALSE(td::layout_editor_hooks().holders_overlay_shown());
        EXPECT_TRUE(platform::shown_message_boxes().empty());
        game_app_test::SandboxEnvironment::wipe();
        platform::set_current_directory(working_folder_);
    }
}

}  // namespace
