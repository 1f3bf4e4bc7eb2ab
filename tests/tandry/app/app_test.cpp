// The in-house application on the headless window system: the update step from the
// configuration, the fixed-step tick, the queue between the window procedure and the screens,
// hover notices, the close veto, the layout editor's keys and what the application leaves
// behind when it goes.
#include "tandry/app/app.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "platform/files.h"
#include "platform/headless/headless_control.h"
#include "platform/message_pump.h"
#include "platform/window.h"
#include "platform/virtual_keys.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_values.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/screen_system.h"
#include "tandry/base/writable_copy.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/support/app_test_support.h"

namespace {

using namespace tovek::tandry;
using AppScreenSystem = tovek::tandry::ScreenSystem;
using tovek::math::Dimensions2I;
namespace msg = platform::msg;

class CountingScreens : public AppScreenSystem {
public:
    using AppScreenSystem::ScreenSystem;
    int steps = 0;

protected:
    void on_calculate() override { ++steps; }
};

class KeyLog : public Control {
public:
    KeyLog() { set_dimensions(Dimensions2I(320, 240)); }
    EventFilterResult wants_event(const events::Event&) override { return true; }
    EventResult on_event(const events::Event& event) override {
        if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event)) keys.push_back(key->key_code());
        return false;
    }
    std::vector<int> keys;
};

class HarnessApp : public App {
public:
    AppScreenSystem* screen_system() override {
        if (!screens) screens = std::make_unique<CountingScreens>(widgetManager.get(), resource_manager());
        return screens.get();
    }
    bool should_quit() override { return quit; }
    bool can_close() override { return closable; }

    std::unique_ptr<CountingScreens> screens;
    bool quit = false;
    bool closable = true;
};

class EditorProbe : public LayoutEditorHooks {
public:
    void toggle_property_window() override { ++property_window_toggles; }
    void toggle_holders_overlay() override { ++overlay_toggles; }
    bool holders_overlay_shown() const override { return overlay_shown; }
    void release_property_window() override { ++releases; }
    int property_window_toggles = 0;
    int overlay_toggles = 0;
    int releases = 0;
    bool overlay_shown = false;
};

class InHouseApp : public tandry_test::AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        set_layout_editor_hooks(&editor_);
    }
    void TearDown() override {
        app_.reset();
        AppFixture::TearDown();
    }
    HarnessApp& start(const std::string& app_attributes) {
        app_ = std::make_unique<HarnessApp>();
        start_app(*app_, "TandryAppTest", app_attributes);
        return *app_;
    }
    void pump() { platform::pump_messages(); }

    // A wait of the clock, and the steps the tick after it must run.
    struct TickAfter {
        std::uint64_t advance_ms;
        int steps;
    };
    // Moves the clock and ticks for each wait in turn, checking the steps each tick ran.
    void expect_steps_of_ticks(HarnessApp& app, std::initializer_list<TickAfter> sequence) {
        int expected = app.screens->steps;
        for (const TickAfter& wait : sequence) {
            clock_.advance_ms(wait.advance_ms);
            app.tick();
            expected += wait.steps;
            EXPECT_EQ(app.screens->steps, expected) << "after " << wait.advance_ms << " ms";
        }
    }
    // Starts the application as start() does, but with the configuration its game folder ships
    // ("game/config/config.cfg.xml"), of which no copy is made beforehand.
    HarnessApp& start_shipped() {
        app_ = std::make_unique<HarnessApp>();
        HarnessApp& app = *app_;
        app.set_config_folder(temp_.path() + "/game/");
        app.commandLineParsed = true;
        app.want3D = false;
        app.width = 320;
        app.height = 240;
        app.productName = "TandryAppTest";
        app.changeDirTo = temp_.path();
        app.Initialize();
        EXPECT_TRUE(app.initialized);
        return app;
    }

    EditorProbe editor_;
    std::unique_ptr<HarnessApp> app_;
};

TEST_F(InHouseApp, TheUpdateStepComesFromDtAndUnusableValuesGiveTheDefault) {
    struct Case {
        const char* attributes;
        std::int64_t step;
        bool warned;
    };
    const Case cases[] = {
        {R"(dt="0.01")", 10, false},  {R"(dt="0.0001")", 1, false},  {"", 32, false},
        {R"(dt="0")", 1, false},      {R"(dt="-0.001")", 1, false},  {R"(dt="-0.002")", 32, true},
        {R"(dt="-0.5")", 32, true},   {R"(dt="1.5")", 1500, false},
        {R"(dt="2147483.75")", 2147483750, false},                   {R"(dt="9e15")", 8999999815811072000, false},
        {R"(dt="1e16")", 32, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        tandry_test::LogCapture log;
        EXPECT_EQ(start(c.attributes).update_step_ms(), c.step);
        EXPECT_EQ(log.text().find("app/@dt") != std::string::npos, c.warned) << log.text();
        app_.reset();
    }
}

TEST_F(InHouseApp, ATickRunsTheElapsedStepsAtMostFiveAndKeepsMeasuringFromTheOlderReading) {
    HarnessApp& app = start(R"(dt="0.01")");
    app.tick();
    expect_steps_of_ticks(app, {{1000, 5}, {4, 0}, {6, 1}, {25, 2}, {5, 1}, {9, 0}});
    app.quit = true;
    app.tick();
    EXPECT_TRUE(app.shutdown);
}

// A step longer than a second is a step like any other: it runs once its time has passed.
TEST_F(InHouseApp, AStepOfMoreThanASecondRunsWhenItsTimeHasPassed) {
    HarnessApp& app = start(R"(dt="1.5")");
    ASSERT_EQ(app.update_step_ms(), 1500);
    app.tick();
    expect_steps_of_ticks(app, {{1499, 0}, {1, 1}, {1500, 1}, {60000, 5}});
}

TEST_F(InHouseApp, WindowInputIsQueuedUntilTheNextStepAndHoverNoticesComeAtOnce) {
    HarnessApp& app = start(R"(dt="0.01" mouse_hover_time="100")");
    KeyLog log;
    auto tip = std::make_shared<Control>();
    tip->set_dimensions(Dimensions2I(20, 10));
    log.set_tooltip(tip);
    app.widgetManager->AddChild(log.widget());
    const platform::WindowId window = app.mainWindow;

    platform::headless::inject(window, platform::RawKey{'A', true, {}, platform::KeyLocation::Standard});
    platform::headless::inject(window, platform::RawMouseMove{platform::Point{50, 60}, {}});
    pump();
    ASSERT_EQ(app.queued_messages().size(), 2u);  // the key, the mouse move
    EXPECT_EQ(app.queued_messages()[0], MessageEntry(msg::KeyDown, 'A', app.queued_messages()[0].lparam()));
    EXPECT_TRUE(log.keys.empty());
    app.tick();
    clock_.advance_ms(10);
    app.tick();
    EXPECT_EQ(log.keys, std::vector<int>{'A'});
    EXPECT_TRUE(app.queued_messages().empty());

    // The cursor rests: the hover notice reaches the screens without waiting for a step.
    clock_.advance_ms(100);
    pump();
    ASSERT_EQ(app.screens->tooltip(), tip);
    EXPECT_TRUE(app.queued_messages().empty());

    // While the editor's overlay is shown nothing reaches the screens.
    editor_.overlay_shown = true;
    platform::headless::inject(window, platform::RawKey{'B', true, {}, platform::KeyLocation::Standard});
    pump();
    EXPECT_TRUE(app.queued_messages().empty());
    app.widgetManager->RemoveChild(log.widget());
}

TEST_F(InHouseApp, TheWindowIsCentredAndTheScreensReachTheApplicationsCursor) {
    HarnessApp& app = start("");
    // The screens reach the application's cursor: hiding keeps the cursor shown before.
    app.screens->set_cursor(3);
    app.screens->set_cursor_visible(false);
    EXPECT_EQ(app.GetCursor(), Lumo::WidgetHost::kCursorNone);
    app.screens->set_cursor_visible(true);
    EXPECT_EQ(app.screens->cursor(), 3);

    // Desktop 1024 x 768, frame 4 / 24 / 4 / 4: outer 328 x 268 at (348, 250).
    EXPECT_EQ(platform::window_position(app.mainWindow), (platform::Point{352, 274}));
}

TEST_F(InHouseApp, AnApplicationInactiveForFiveSecondsSleepsEachUpdate) {
    HarnessApp& app = start(R"(dt="0.01")");
    const auto update_ms = [&] {
        const std::uint32_t before = platform::tick_count();
        app.RunOneUpdate();
        return platform::tick_count() - before;
    };
    app.hasFocus = true;
    for (int i = 0; i < 5; ++i) update_ms();
    const std::uint32_t active = update_ms();
    app.hasFocus = false;
    std::uint32_t inactive_for = 0;
    while (inactive_for <= 5000) {
        const std::uint32_t spent = update_ms();
        EXPECT_EQ(spent, active) << "after " << inactive_for << " ms";
        inactive_for += spent;
    }
    EXPECT_EQ(update_ms(), active + 10);
    app.hasFocus = true;
    update_ms();
    EXPECT_EQ(update_ms(), active);
}

TEST_F(InHouseApp, ACloseTheApplicationRefusesNeverReachesTheFramework) {
    HarnessApp& app = start("");
    app.closable = false;
    platform::send_message(app.mainWindow, msg::Close, 0, 0);
    for (const platform::Message& m : app.deferredMessages) EXPECT_NE(m.code, msg::Close);
    app.closable = true;
    platform::send_message(app.mainWindow, msg::Close, 0, 0);
    ASSERT_FALSE(app.deferredMessages.empty());
    EXPECT_EQ(app.deferredMessages.back().code, msg::Close);
}

TEST_F(InHouseApp, F9AlwaysAndCtrlHOnlyWithThePublishedHoldersManagerReachTheEditor) {
    for (const bool published : {false, true}) {
        SCOPED_TRACE(published);
        HarnessApp& app = start(published ? R"(use_visual_property_holders="true")" : "");
        editor_ = EditorProbe();
        const platform::WindowId window = app.mainWindow;
        platform::send_message(window, msg::KeyDown, platform::vk::F9, 0);
        platform::send_message(window, msg::KeyDown, 'H', 0);  // without Ctrl
        platform::send_message(window, msg::KeyDown, platform::vk::Control, 0);
        platform::send_message(window, msg::KeyDown, 'H', 0);
        EXPECT_EQ(editor_.property_window_toggles, 1);
        EXPECT_EQ(editor_.overlay_toggles, published ? 1 : 0);
        app_.reset();
        EXPECT_EQ(editor_.releases, 1);
    }
}

TEST_F(InHouseApp, ControlsLeftInTheTreeOutliveTheApplicationUntouched) {
    HarnessApp& app = start("");
    auto root = std::make_unique<Control>();
    Control child(root.get(), "");
    app.widgetManager->AddChild(root->widget());
    app_.reset();
    EXPECT_EQ(child.parent(), root.get()) << "taken out whole, not deleted";
    root.reset();
}

TEST_F(InHouseApp, AnApplicationThatNeverStartedLeavesTheUsersConfigurationAlone) {
    auto app = std::make_unique<HarnessApp>();
    const std::string copy = writable_copy_path(app->user_config_path());
    tovek::create_file_directories(copy);
    ASSERT_TRUE(platform::write_file_atomic(copy, R"(<root><options music_volume="7"/></root>)"));
    app.reset();
    EXPECT_EQ(temp_.read(copy), R"(<root><options music_volume="7"/></root>)");
}

// The user's configuration is saved at every start and at every end, whether or not a value
// changed; its ".bak" stays the file as the run found it through both saves.
TEST_F(InHouseApp, TheUsersConfigurationIsSavedAtTheStartAndAtTheEnd) {
    const std::string complete = R"(<root><options music_volume="40" sound_volume="90" full_screen="false")"
                                 R"( acceleration="false" custom_cursor="true" game_warnings="true" show_capacity="1"/></root>)";
    // As the user writes it by hand: without the check the program writes beside it.
    auto probe = std::make_unique<HarnessApp>();
    const std::string copy = writable_copy_path(probe->user_config_path());
    probe.reset();
    tovek::create_file_directories(copy);
    ASSERT_TRUE(platform::write_file_atomic(copy, complete));
    platform::remove_file(copy + ".check");

    start("");
    const std::string saved = temp_.read(copy);
    EXPECT_NE(saved, complete) << "written again at the start, though nothing changed";
    EXPECT_NE(saved.find(R"(music_volume="40")"), std::string::npos) << saved;
    EXPECT_TRUE(platform::exists(copy + ".check"));
    EXPECT_EQ(temp_.read(copy + ".bak"), complete) << "the file as the run found it";

    // Written over outside the program meanwhile: the end saves what the program holds.
    std::ofstream(platform::to_system_path(copy), std::ios::binary | std::ios::trunc) << "<root/>";
    app_.reset();
    EXPECT_EQ(temp_.read(copy), saved) << "written again at the end, though nothing changed";
    EXPECT_EQ(temp_.read(copy + ".bak"), complete) << "still the file as the run found it";

    start("");
    option_music_volume().set(70);
    app_.reset();
    EXPECT_NE(temp_.read(copy).find(R"(music_volume="70")"), std::string::npos) << temp_.read(copy);
    EXPECT_EQ(temp_.read(copy + ".bak"), saved) << "the file as the second run found it";
}

// The user's own options file is the player's: a damaged one that is kept aside (the options
// start from their defaults) and a save of it that fails are told in a box.
TEST_F(InHouseApp, TheUsersOptionsFileIsToldWhenDamagedOrNotSaved) {
    test_support::RecordedMessageBoxes boxes;
    auto probe = std::make_unique<HarnessApp>();
    const std::string copy = writable_copy_path(probe->user_config_path());
    probe.reset();
    tovek::create_file_directories(copy);
    const std::string damaged = R"(<root><options music_volume="40")";
    ASSERT_TRUE(platform::write_file_atomic(copy, damaged));
    start("");
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("\"" + platform::to_system_path(copy) + "\" is damaged"), std::string::npos) << told;
    EXPECT_NE(told.find(".broken\", and the options start from their defaults"), std::string::npos) << told;
    EXPECT_EQ(temp_.read(copy + ".broken"), damaged);
    const std::string rewritten = temp_.read(copy);
    EXPECT_NE(rewritten.find("music_volume"), std::string::npos) << "written anew with the defaults: " << rewritten;

    platform::clear_shown_message_boxes();
    option_music_volume().set(70);
    {
        test_support::FileSizeLimit full_disk(8);
        app_.reset();
    }
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("could not be saved"), std::string::npos);
    EXPECT_NE(platform::shown_message_boxes()[0].text.find("The previous file was kept"), std::string::npos);
    EXPECT_EQ(temp_.read(copy), rewritten) << "the old file stays";
}

// An options file cut short by a syntax error keeps the options read before it; the others
// start from their defaults, the damaged file is kept aside and the player told, and the file
// is written anew with what the options now are.
TEST_F(InHouseApp, TheOptionsReadBeforeASyntaxErrorStay) {
    test_support::RecordedMessageBoxes boxes;
    auto probe = std::make_unique<HarnessApp>();
    const std::string copy = writable_copy_path(probe->user_config_path());
    probe.reset();
    tovek::create_file_directories(copy);
    const std::string damaged = R"(<root><options music_volume="40" full_screen="false"/><options sound_volume=)";
    ASSERT_TRUE(platform::write_file_atomic(copy, damaged));
    start("");
    EXPECT_EQ(option_music_volume().get(), 40) << "read before the damage";
    EXPECT_FALSE(option_full_screen().get());
    EXPECT_EQ(option_sound_volume().get(), 100) << "missing: its default";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("\"" + platform::to_system_path(copy) + "\" is damaged"), std::string::npos) << told;
    EXPECT_NE(told.find(".broken\", and the options read before the damage were kept and the others start from their "
                        "defaults"),
              std::string::npos)
        << told;
    EXPECT_EQ(temp_.read(copy + ".broken"), damaged);
    const std::string rewritten = temp_.read(copy);
    EXPECT_NE(rewritten.find(R"(music_volume="40")"), std::string::npos) << rewritten;
    EXPECT_NE(rewritten.find(R"(sound_volume="100")"), std::string::npos) << rewritten;
    app_.reset();
}

// The options file is written with its check: a flip inside a name reads as a document, but
// not the one that was saved; nor is a name changed by hand whose check was removed while the
// ".bak" keeps its own. It is told, kept aside, and the options of its ".bak" (the run before)
// are used; that ".bak" stays through the run's saves, at its start and at its end.
TEST_F(InHouseApp, TheUsersOptionsFileThatFailsItsCheckIsToldAndItsBackupRead) {
    const struct {
        const char* what;
        char letter;        // the first letter of "full_screen" becomes it
        bool check_removed;
    } cases[] = {
        {"a flip inside a name", 'b', false},
        {"a name changed by hand, its check removed", 'v', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::RecordedMessageBoxes boxes;
        start("");
        const std::string copy = writable_copy_path(app_->user_config_path());
        for (const char* name : {"", ".check", ".bak", ".bak.check", ".broken"})
            std::filesystem::remove(platform::to_system_path(copy + name));
        option_music_volume().set(40);
        option_full_screen().set(false);
        app_.reset();
        start("");
        option_music_volume().set(70);
        app_.reset();
        ASSERT_TRUE(platform::exists(copy + ".check"));
        const std::string sound_backup = temp_.read(copy + ".bak");
        std::string damaged = temp_.read(copy);
        damaged[damaged.find("full_screen")] = c.letter;
        std::ofstream(platform::to_system_path(copy), std::ios::binary | std::ios::trunc) << damaged;
        if (c.check_removed) std::filesystem::remove(platform::to_system_path(copy + ".check"));

        platform::clear_shown_message_boxes();
        start("");
        ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
        const std::string told = platform::shown_message_boxes()[0].text;
        EXPECT_NE(told.find("\"" + platform::to_system_path(copy) + "\" is damaged"), std::string::npos) << told;
        EXPECT_NE(told.find(".broken\", and the options were read from its backup \"" +
                            platform::to_system_path(copy) + ".bak\""),
                  std::string::npos)
            << told;
        EXPECT_EQ(temp_.read(copy + ".broken"), damaged);
        EXPECT_EQ(option_music_volume().get(), 40) << "the options of the run before";
        EXPECT_FALSE(option_full_screen().get());
        // Saved again during the run, and at its end.
        option_music_volume().set(55);
        ASSERT_TRUE(user_config().save(app_->user_config_path()));
        option_full_screen().set(true);
        app_.reset();
        EXPECT_EQ(temp_.read(copy + ".bak"), sound_backup) << "the last copy from before the run";
        EXPECT_EQ(temp_.read(copy + ".broken"), damaged);
    }
}

// A damaged options file whose ".bak" cannot be read in its place either: the ".bak" is kept
// aside at once, and the box about the file names where, as the boxes about the players' files
// do. The options start from their defaults.
TEST_F(InHouseApp, TheBoxOfADamagedOptionsFileNamesItsBackupKeptAside) {
    const struct {
        const char* what;
        void (*spoil)(const std::string& backup);
    } cases[] = {
        {"its .bak fails its check",
         [](const std::string& backup) { std::ofstream(backup, std::ios::binary | std::ios::trunc) << "junk>>>"; }},
        {"a folder in the place of its .bak",
         [](const std::string& backup) {
             std::filesystem::remove(backup);
             std::filesystem::create_directories(backup + "/inside");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::RecordedMessageBoxes boxes;
        start("");
        const std::string copy = platform::to_system_path(writable_copy_path(app_->user_config_path()));
        for (const char* name : {"", ".check", ".bak", ".bak.check", ".broken", ".bak.broken"})
            std::filesystem::remove_all(copy + name);
        option_music_volume().set(40);
        app_.reset();
        start("");
        option_music_volume().set(70);
        app_.reset();
        ASSERT_TRUE(platform::exists(copy + ".bak.check"));
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << "garbage<<<";
        c.spoil(copy + ".bak");

        platform::clear_shown_message_boxes();
        start("");
        ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
        const std::string told = platform::shown_message_boxes()[0].text;
        EXPECT_NE(told.find("\"" + copy + "\" is damaged"), std::string::npos) << told;
        EXPECT_NE(told.find("\n\nIts backup \"" + copy + ".bak\" cannot be read in its place either ("),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("it was kept as \"" + copy + ".bak.broken\"."), std::string::npos) << told;
        EXPECT_TRUE(platform::exists(copy + ".bak.broken")) << "kept aside as it was";
        EXPECT_EQ(option_music_volume().get(), 50) << "the default";
        app_.reset();
    }
}

// A damaged configuration in the game folder is told, and the copy that then keeps the defaults
// stands only for the file it was made from: once the game's file is mended, the copy is kept
// aside and the game's file read; a copy made from the mended file stands for it.
TEST_F(InHouseApp, AConfigurationCopyStandsOnlyForTheShippedFileItWasMadeFrom) {
    test_support::RecordedMessageBoxes boxes;
    const std::string shipped = temp_.write("game/config/config.cfg.xml", "");

    EXPECT_EQ(start_shipped().update_step_ms(), 32);
    const std::string copy = platform::to_system_path(writable_copy_path(app_->app_config_path()));
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("\"" + shipped + "\" is damaged"), std::string::npos) << told;
    ASSERT_TRUE(platform::exists(copy)) << "the defaults are kept in the copy";
    const std::string made_from_emptied = temp_.read(copy);
    app_.reset();

    temp_.write("game/config/config.cfg.xml", "<root><app dt=\"0.01\"/></root>");
    platform::clear_shown_message_boxes();
    EXPECT_EQ(start_shipped().update_step_ms(), 10) << "the mended file is read";
    EXPECT_TRUE(platform::shown_message_boxes().empty());
    EXPECT_EQ(temp_.read(copy + ".broken"), made_from_emptied) << "the copy of the emptied file is kept aside";
    app_.reset();

    EXPECT_EQ(start_shipped().update_step_ms(), 10);
    EXPECT_FALSE(platform::exists(copy + ".broken.2")) << "a copy of the mended file stands for it";
    app_.reset();
}

}  // namespace
