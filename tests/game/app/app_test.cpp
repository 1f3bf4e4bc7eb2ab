// The game's application: its framework values, the pre-shutdown callbacks, the pause request,
// the quit condition, the cursor control kept above every pushed screen, and the rule that
// hides the system pointer over the window while the custom cursor shows.
#include "game/shell/app.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/media/PakWriter.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/job_run.h"
#include "platform/cursor.h"
#include "platform/headless/headless_control.h"
#include "platform/message_pump.h"
#include "platform/window.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/controls/control_impl.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/recorded_message_boxes.h"

namespace {

using namespace tovek::harvora;

class AppTest : public game_app_test::GameAppFixture {};

// Checks the values a freshly built app holds before anything is loaded or drawn by the test; the
// 800 x 600 size is what the cursor tests below count their edges from.
TEST_F(AppTest, TheConstructorSetsTheGamesFrameworkValues) {
    App& app = start_app();
    EXPECT_EQ(app.companyName, "Tovek");
    EXPECT_EQ(app.productName, "Harvora");
    EXPECT_EQ(app.productVersion, "1.027");
    EXPECT_EQ(app.registryKey, "Tovek\\Harvora");
    EXPECT_EQ(app.width, 800);
    EXPECT_EQ(app.height, 600);
    EXPECT_TRUE(app.vsyncUpdates);
    EXPECT_EQ(app.data_paths().publisher_folder(), "test_pub") << "read through the program's folder";
    // The postfix joins company, product and publisher folder, so a wrong value in any of the
    // three fails here.
    EXPECT_NE(tovek::tandry::path_postfix().find("Tovek/Harvora/test_pub"), std::string::npos);
    // The framework's view of the screen system and the typed one must be the same object, or
    // screens pushed through one would be unknown to the other.
    EXPECT_EQ(app.screen_system(), &app.zeda_screen_system());
    EXPECT_EQ(platform::current_directory(), platform::to_system_path(game_.path()));
}

// Callbacks may add and remove callbacks while they run: a removal counts at once, even for one
// that is still to come, while an addition waits for the next run.
TEST_F(AppTest, ShutdownCallbacksRunInIdOrderFromACopy) {
    App& app = start_app();
    std::vector<std::string> ran;
    // Both ids are declared ahead of the lambdas because these capture them by reference and read
    // them only when the callbacks run.
    int second = -1;
    int late = -1;
    // The lambda refers to the id that its own registration returns. That holds because the body
    // runs in OnBeforeShutdown, long after the id is stored.
    const int first = app.add_shutdown_callback([&] {
        ran.push_back("first removes itself and the third");
        app.remove_shutdown_callback(first);
        // The third callback's id cannot be named yet, so it is worked out: ids are handed out in
        // sequence, which makes it 1 + 1 = 2.
        app.remove_shutdown_callback(second + 1);
    });
    second = app.add_shutdown_callback([&] {
        ran.push_back("second adds one");
        // Every run of this callback registers one more, so the second shutdown below adds another
        // that does not run in that pass either.
        late = app.add_shutdown_callback([&] { ran.push_back("late"); });
    });
    const int third = app.add_shutdown_callback([&] { ran.push_back("third"); });
    const int fourth = app.add_shutdown_callback([&] { ran.push_back("fourth"); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 2);
    EXPECT_EQ(fourth, 3);
    app.remove_shutdown_callback(99);  // unknown: nothing happens

    app.OnBeforeShutdown();
    // "third" is missing because the first callback removed it before its turn, and "late" because
    // it was added during this run.
    EXPECT_EQ(ran, (std::vector<std::string>{"first removes itself and the third", "second adds one", "fourth"}));
    // Ids 0 and 2 are free by now, yet the new callback gets 4: a reused id could let an old
    // holder remove somebody else's callback.
    EXPECT_EQ(late, 4) << "ids only grow";
    ran.clear();
    app.OnBeforeShutdown();
    // The first callback removed itself, so it is gone; "late" from the previous run now takes its
    // turn, last because its id is the highest.
    EXPECT_EQ(ran, (std::vector<std::string>{"second adds one", "fourth", "late"}));
}

TEST_F(AppTest, LosingTheFocusRequestsAPause) {
    App& app = start_app();
    app.set_pause_requested(false);
    // Gaining the focus goes first as the counter-check: it must leave the request alone, so that
    // the later request can come from the loss only.
    platform::headless::inject(app.mainWindow, platform::RawFocus{true});
    // An injected event takes two steps to arrive: the pump turns it into a queued message, and
    // the app acts on it in HandleQueuedMessages.
    platform::pump_messages();
    app.HandleQueuedMessages(false);
    EXPECT_FALSE(app.pause_requested());
    platform::headless::inject(app.mainWindow, platform::RawFocus{false});
    platform::pump_messages();
    app.HandleQueuedMessages(false);
    EXPECT_TRUE(app.pause_requested());
    app.set_pause_requested(false);
    EXPECT_FALSE(app.pause_requested());
}

// Work beside the main loop runs on a worker, except while a demo records or plays (and when
// asked): a worker's pace is not logged, so its end would come at another update in the replay.
TEST_F(AppTest, WhileADemoRecordsOrPlaysJobsRunOnTheMainThread) {
    App& app = start_app();
    // One row per reason to stay on the main thread, plus the row without any; a worker is
    // expected only when all three flags are false.
    struct Case {
        const char* what;
        bool recording;
        bool playing;
        bool asked;
        bool worker;
    };
    const Case cases[] = {
        {"no demo", false, false, false, true},
        {"a demo recorded", true, false, false, false},
        {"a demo played", false, true, false, false},
        {"asked for", false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        app.recordingDemo = c.recording;
        app.playingDemo.store(c.playing);
        app.set_jobs_on_main_thread(c.asked);
        EXPECT_EQ(app.jobs_on_main_thread(), !c.worker);
        // Declared before the run so that it outlives it, as the job writes to it by reference. A
        // default id equals that of no running thread, so the main-thread rows also show that the
        // job ran.
        std::thread::id ran_on;
        std::unique_ptr<JobRun> run = app.start_job([&ran_on] { ran_on = std::this_thread::get_id(); });
        // The flags are cleared before the run is asked where it works: the choice is made in
        // start_job and must not change with the flags afterwards.
        app.recordingDemo = false;
        app.playingDemo.store(false);
        app.set_jobs_on_main_thread(false);
        EXPECT_EQ(run->on_worker(), c.worker);
        run->step();
        // The id may be read only after this wait; before it a worker could still be writing it.
        run.reset();  // waits for a worker
        EXPECT_EQ(ran_on == std::this_thread::get_id(), !c.worker);
    }
}

// Pushes and pops are requests that calculate carries out, so the quit condition has to look at
// the requests as well as at the stack.
TEST_F(AppTest, TheGameQuitsWhenNoScreenIsLeftNorRequested) {
    App& app = start_app();
    ZedaScreenSystem& screens = app.zeda_screen_system();
    EXPECT_TRUE(app.should_quit());
    game_app_test::FillScreen menu(app, 0xFF000000u);
    screens.push_screen(&menu);
    // The stack is still empty here. Without counting the request, the game would quit between
    // asking for its first screen and showing it.
    EXPECT_FALSE(app.should_quit()) << "a push is pending";
    screens.calculate();
    EXPECT_FALSE(app.should_quit());
    screens.pop_screen();
    EXPECT_FALSE(app.should_quit()) << "a pop is pending";
    screens.calculate();
    EXPECT_TRUE(app.should_quit());
}

TEST_F(AppTest, TheCursorControlLiesAboveEveryPushedScreenWhileTheCustomCursorIsOn) {
    App& app = start_app();
    ZedaScreenSystem& screens = app.zeda_screen_system();
    // Kept as a reference, so each check below sees the order of the widgets after the latest
    // calculate. The last child lies on top.
    const auto& top_level = app.widgetManager->GetChildren();
    Lumo::Widget* cursor_widget = screens.cursor_control().widget();
    // Lying above all screens, the control would otherwise catch the clicks meant for the buttons
    // below it.
    EXPECT_TRUE(cursor_widget->flagsMod.removeFlags & Lumo::FlagMouse) << "it never takes a click";

    game_app_test::FillScreen off(app, 0xFF000000u);
    screens.push_screen(&off);
    screens.calculate();
    EXPECT_FALSE(screens.cursor_control_attached()) << "custom cursor off: out of the tree";
    EXPECT_FALSE(app.widgetManager->HasChild(cursor_widget));

    // The control enters the tree with the next calculate, not with this call, which is why a
    // screen is pushed and calculated before the check.
    app.cursor_manager().set_enabled(true);
    game_app_test::FillScreen menu(app, 0xFF000000u);
    game_app_test::FillScreen dialog(app, 0xFF000000u);
    screens.push_screen(&menu);
    screens.calculate();
    ASSERT_TRUE(screens.cursor_control_attached());
    EXPECT_EQ(top_level.back(), cursor_widget);
    EXPECT_EQ(screens.cursor_control().dimensions(), tovek::math::Dimensions2I(800, 600));
    // A new screen's widget goes on top of the ones already there, so the control has to be raised
    // again after this push.
    screens.push_modal_screen(&dialog);
    screens.calculate();
    EXPECT_EQ(top_level.back(), cursor_widget) << "above the modal screen too";

    // The control follows the mouse for the cursor manager.
    platform::headless::inject(app.mainWindow, platform::RawMouseMove{platform::Point{123, 45}, {}});
    platform::pump_messages();
    // The messages are handed to the screen system directly, without HandleQueuedMessages, so the
    // position checked next can come only from its own handling.
    for (const auto& entry : app.queued_messages())
        screens.process_message(entry.message(), static_cast<std::int32_t>(entry.wparam()),
                                static_cast<std::int32_t>(entry.lparam()));
    EXPECT_EQ(app.cursor_manager().position(), tovek::math::Point2I(123, 45));
    // Three screens were pushed, so three pops are requested, and one calculate carries them all
    // out. The screens are locals, and the stack must not hold them past the end of the test.
    screens.pop_screen();
    screens.pop_screen();
    screens.pop_screen();
    screens.calculate();
}

// Stands in for the layout editor; the test flips the flag to play an overlay opening and closing.
class OverlayProbe : public tovek::tandry::LayoutEditorHooks {
public:
    bool holders_overlay_shown() const override { return shown; }
    bool shown = false;
};

TEST_F(AppTest, TheSystemPointerHidesOnlyOverTheWindowWithTheCustomCursorAndNoOverlay) {
    App& app = start_app();
    ZedaScreenSystem& screens = app.zeda_screen_system();
    OverlayProbe overlay;
    tovek::tandry::set_layout_editor_hooks(&overlay);
    // The cursor position is told in screen coordinates and the rows are in client coordinates, so
    // the window's origin is taken off before comparing.
    const platform::Point origin = platform::window_position(app.mainWindow);
    // The rows run in order on one app and build on each other. The far edges count as inside:
    // with a width of 800, x = 800 still hides the pointer and 801 shows it; at the top, y = 0
    // hides it and -1 shows it.
    const struct {
        const char* what;
        bool custom_cursor;
        platform::Point at;  // client coordinates
        bool overlay;
        bool shown;
    } cases[] = {
        {"inside", true, {400, 300}, false, false},
        {"left top corner", true, {0, 0}, false, false},
        {"right bottom edge", true, {800, 600}, false, false},
        {"right of the window", true, {801, 300}, false, true},
        {"above the window", true, {400, -1}, false, true},
        {"back inside", true, {10, 10}, false, false},
        {"overlay shown", true, {10, 10}, true, true},
        {"overlay gone", true, {10, 10}, false, false},
        {"custom cursor off", false, {10, 10}, false, true},
        {"on again", true, {10, 10}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Switched only on a change, so that the other rows test the move or the overlay alone and
        // not a fresh switch-on.
        if (app.cursor_manager().enabled() != c.custom_cursor) app.cursor_manager().set_enabled(c.custom_cursor);
        overlay.shown = c.overlay;
        platform::headless::inject(app.mainWindow, platform::RawMouseMove{c.at, {}});
        platform::pump_messages();
        const platform::Point mouse = platform::cursor_position();
        // Makes sure that the injected move reached the platform's cursor; otherwise the row would
        // test the place of the row before.
        ASSERT_EQ(mouse.x - origin.x, c.at.x);
        ASSERT_EQ(mouse.y - origin.y, c.at.y);
        // No message is passed on here: calculate itself must work out from the cursor's place,
        // the custom cursor and the overlay whether the pointer shows.
        screens.calculate();
        // The screen system's own record and the platform's real state are compared separately, so
        // the two cannot drift apart unnoticed.
        EXPECT_EQ(screens.system_pointer_shown(), c.shown);
        EXPECT_EQ(platform::cursor_shown(), c.shown);
        // With the system pointer hidden the control must be in the tree, or the player would see
        // no cursor at all. Rows that show the pointer ask nothing of the control.
        if (!c.shown) {
            EXPECT_TRUE(screens.cursor_control_attached()) << "brought up when hidden";
        }
    }
    // The hooks are global and point to a local, so they are taken back before it goes.
    tovek::tandry::set_layout_editor_hooks(nullptr);
}

TEST_F(AppTest, TheIconIsKeptForWindowsMadeLater) {
    App& app = start_app();
    ASSERT_TRUE(app.set_icon_file("data/images/app_icon.png"));
    auto icon = platform::headless::window_icon(app.mainWindow);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 4);
    EXPECT_EQ(icon->height, 2);
    EXPECT_EQ(icon->argb[0], 0xFF336699u);
    // This makes a new window, so mainWindow is read again below; the icon has to come from what
    // the app kept, not from the old window.
    app.ChangeScreenMode(false, false, false);
    icon = platform::headless::window_icon(app.mainWindow);
    ASSERT_TRUE(icon) << "the new window has it too";
    EXPECT_EQ(icon->argb[0], 0xFF336699u);
    EXPECT_FALSE(app.set_icon_file("data/images/none.png"));
}

// The player's options lie in the publisher's folder of the per-user data. While the data cannot
// tell that folder (the archive that holds the selection file is missing, emptied, not an
// archive or cut short before the file's end, or the file itself cannot be read) the start
// writes nothing, neither there nor anywhere else; the failed save is told, naming no file (none
// was to be written, least of all in the game folder) and what kept the data from telling it.
TEST_F(AppTest, TheOptionsAreWrittenOnlyInTheFolderTheDataNames) {
    const std::string user_data = std::getenv("XDG_DATA_HOME");
    // A data archive whose selection file comes after a larger file, or before it.
    const auto data_archive = [](bool selection_first) {
        Lumo::PakWriter writer;
        const std::string selection = "<path folder=\"test_pub\"/>";
        // At 4007 bytes this file dwarfs the 25 of the selection file, so a cut by percent falls
        // inside it: the selection file is lost when it comes last and whole when it comes first.
        const std::string readme = "<r>" + std::string(4000, 'x') + "</r>";
        const auto add = [&writer](const char* name, const std::string& text) {
            EXPECT_TRUE(writer.AddFile(name, std::vector<std::uint8_t>(text.begin(), text.end())));
        };
        if (selection_first) add("xml/publisher.xml", selection);
        add("xml/readme.xml", readme);
        if (!selection_first) add("xml/publisher.xml", selection);
        const std::vector<std::uint8_t> bytes = writer.Build();
        return std::string(bytes.begin(), bytes.end());
    };
    const std::string selection_last = data_archive(false);
    const std::string selection_first = data_archive(true);
    const auto cut = [](const std::string& whole, int percent) {
        // Multiplied before dividing, since percent / 100 in whole numbers would be 0 for each cut
        // used here; 250 bytes at 10 % give 25.
        return whole.substr(0, whole.size() * percent / 100);
    };
    // A row with an options path expects a quiet start and has no reason; a row without one
    // expects the box, and its reason must be set because it is searched for below.
    const struct {
        const char* what;
        std::optional<std::string> archive;  // the bytes of xml.pak, or none
        const char* selection;               // the loose "xml/publisher.xml", or none
        const char* options;                 // where the options are written, below the per-user data; none
        const char* reason;                  // what the box names as keeping the data from telling the folder
    } cases[] = {
        {"the data archive missing", std::nullopt, nullptr, nullptr, "xml.pak is missing"},
        {"the data archive emptied", std::string(), nullptr, nullptr, "xml.pak"},
        {"the data archive damaged", std::string("PAK?damaged"), nullptr, nullptr, "xml.pak is damaged"},
        {"the data archive cut to 10 %", cut(selection_last, 10), nullptr, nullptr, "xml.pak is damaged"},
        {"the data archive cut to 50 %", cut(selection_last, 50), nullptr, nullptr, "xml.pak is damaged"},
        {"the data archive cut to 90 %", cut(selection_last, 90), nullptr, nullptr, "xml.pak is damaged"},
        {"the data archive cut in its selection file", selection_last.substr(0, selection_last.size() - 8), nullptr,
         nullptr, "xml.pak is damaged: the data of xml/publisher.xml lies past its end"},
        {"a selection file that names nothing", std::nullopt, "<path fold\x01r=\"test_pub\"/>", nullptr,
         "xml/publisher.xml cannot be read"},
        {"a sound archive that holds no selection file", std::string("sound"), nullptr,
         "Tovek/Harvora/config/config_user.cfg.xml", nullptr},
        {"the data archive cut after its selection file", cut(selection_first, 50), nullptr,
         "Tovek/Harvora/test_pub/config/config_user.cfg.xml", nullptr},
        {"the selection file read", std::nullopt, "<path folder=\"test_pub\"/>",
         "Tovek/Harvora/test_pub/config/config_user.cfg.xml", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from nothing: no user data, no loose selection file and no archive left
        // by the row before.
        game_app_test::SandboxEnvironment::wipe();
        game_.remove("xml/publisher.xml");
        game_.remove("xml.pak");
        if (c.selection) game_.write("xml/publisher.xml", c.selection);
        // "sound" is a marker and not the bytes of a file: it asks for a well-formed archive
        // without a selection file. Other strings are written as they are, the empty one as an
        // empty file.
        if (c.archive && *c.archive == "sound") {
            Lumo::PakWriter writer;
            ASSERT_TRUE(writer.AddFile("xml/readme.xml", std::vector<std::uint8_t>{'<', 'r', '/', '>'}));
            ASSERT_TRUE(writer.Write(game_.file("xml.pak")));
        } else if (c.archive) {
            game_.write("xml.pak", *c.archive);
        }
        // The files have just been swapped below the game folder, so paths resolved for the
        // previous row no longer hold.
        platform::forget_resolved_paths();
        // Fresh media services per row, so that no archive opened for an earlier row answers for
        // this one.
        Lumo::MediaServices media;
        Lumo::SetAppMedia(&media);
        test_support::RecordedMessageBoxes boxes;
        // Taken after the row's own files are laid out, so any difference later is the app's
        // doing.
        const auto before = game_.snapshot();
        auto app = std::make_unique<App>(game_.path());
        game_app_test::prepare_app(*app);
        app->Initialize();
        // Copied out while the app lives, because the checks come after its end.
        const std::string options = app->user_config_path();
        // The app ends before the files are looked at, so anything written on the way out counts
        // too. It also goes before the fixture's media is put back and the row's own is destroyed.
        app.reset();
        Lumo::SetAppMedia(&media_);

        std::vector<std::string> written;
        // The iterator throws on a folder that does not exist, and in the rows that write nothing
        // there may be none.
        if (std::filesystem::exists(user_data + "/Tovek")) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(user_data + "/Tovek"))
                if (!entry.is_directory()) written.push_back(entry.path().string().substr(user_data.size() + 1));
        }
        EXPECT_EQ(game_.snapshot(), before) << "the game folder is never written";
        if (c.options) {
            // Other files may be written beside the options; only their presence at this exact
            // place is asked for.
            EXPECT_NE(std::find(written.begin(), written.end(), c.options), written.end());
            EXPECT_TRUE(platform::shown_message_boxes().empty());
        } else {
            // The message is evaluated only when the check fails, and then there is a first entry
            // to name.
            EXPECT_TRUE(written.empty()) << written.front();
            // Looks at the path the app itself gives for the options, which might lie outside the
            // folder searched above.
            EXPECT_FALSE(platform::exists(options)) << options;
            ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
            const std::string told = platform::shown_message_boxes()[0].text;
            EXPECT_NE(told.find("there is no folder for the player's own files"), std::string::npos) << told;
            EXPECT_NE(told.find(c.reason), std::string::npos) << told;
            EXPECT_EQ(told.find("config_user.cfg.xml"), std::string::npos) << "no file was to be written: " << told;
        }
    }
}

}  // namespace
