// The in-house application under a recorded demo: the screens get the demo's input at the same
// steps in the recording and in the fast playback, step once per update whatever the clock
// does meanwhile, and see the hover notice after the same rest; the layout editor gets F9 and
// Ctrl+H at the same updates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/widgets/WidgetManager.h"
#include "tandry/app/app.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/base/writable_copy.h"
#include "tandry/controls/control.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/screen_system.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/app_test_support.h"
#include "platform/virtual_keys.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;

// What the screens were given, by step: "3 key 65", "7 press", "30 tooltip".
using StepLog = std::vector<std::string>;

class StepCountingScreens : public ScreenSystem {
public:
    StepCountingScreens(Lumo::WidgetManager* widgets, ResourceManager* resources, StepLog& log)
        : ScreenSystem(widgets, resources), log_(log) {}
    int steps = 0;

protected:
    void on_calculate() override {
        ++steps;
        if (tooltip() && !tooltip_seen_)
            log_.push_back(std::to_string(steps) + " tooltip");
        tooltip_seen_ = tooltip() != nullptr;
    }

private:
    StepLog& log_;
    bool tooltip_seen_ = false;
};

class InputLog : public Control {
public:
    InputLog(StepLog& log, const int& steps) : log_(log), steps_(steps) { set_dimensions(Dimensions2I(320, 240)); }
    EventFilterResult wants_event(const events::Event&) override { return true; }
    EventResult on_event(const events::Event& event) override {
        const std::string at = std::to_string(steps_) + " ";
        if (const auto* key = dynamic_cast<const KeyPressEvent*>(&event))
            log_.push_back(at + "key " + std::to_string(key->key_code()));
        else if (dynamic_cast<const SelectPressEvent*>(&event))
            log_.push_back(at + "press");
        return false;
    }

private:
    StepLog& log_;
    const int& steps_;
};

// The log of the run in progress (the harness makes and ends the application itself).
StepLog* current_log = nullptr;

class DemoScreensApp : public App {
public:
    ScreenSystem* screen_system() override {
        if (!screens)
            screens = std::make_unique<StepCountingScreens>(widgetManager.get(), resource_manager(), *current_log);
        return screens.get();
    }
    bool should_quit() override { return false; }
    ~DemoScreensApp() override {
        if (input && widgetManager)
            widgetManager->RemoveChild(input->widget());
        steps_at_end = screens ? screens->steps : -1;
    }
    std::unique_ptr<StepCountingScreens> screens;
    std::unique_ptr<InputLog> input;
    static inline int steps_at_end = -1;
};

// The layout editor's keys as it got them, with the update: "F9 at 5".
class EditorKeyLog : public LayoutEditorHooks {
public:
    void toggle_property_window() override { log.push_back("F9 at " + std::to_string(Lumo::gApplication->updateCount)); }
    void toggle_holders_overlay() override {
        log.push_back("Ctrl+H at " + std::to_string(Lumo::gApplication->updateCount));
    }
    std::vector<std::string> log;
};

class InHouseAppDemo : public tandry_test::AppFixture {
protected:
    // The application's configuration holds `app_settings` as attributes of its "app" element.
    test_support::DemoRunSettings settings(std::string app_settings = "") {
        test_support::DemoRunSettings run;
        // The process's log keeps the file it opens first, maybe in this run's folders: they
        // stay until the program ends, so that the other tests can still read the log.
        static const test_support::TempFolder user_folders("tandry-app-demo");
        run.userFolders = user_folders.path();
        run.start = [app_settings](Lumo::LumoAppBase& base) {
            auto& app = static_cast<DemoScreensApp&>(base);
            app.want3D = false;
            app.width = 320;
            app.height = 240;
            const std::string copy = writable_copy_path(app.app_config_path());
            tovek::create_file_directories(copy);
            ASSERT_TRUE(platform::write_file_atomic(
                copy, R"(<root><app dt="0.01" mouse_hover_time="100" )" + app_settings + "/></root>"));
            app.Initialize();
            app.input = std::make_unique<InputLog>(*current_log, app.screens->steps);
            auto tip = std::make_shared<Control>();
            tip->set_dimensions(Dimensions2I(20, 10));
            app.input->set_tooltip(tip);
            app.widgetManager->AddChild(app.input->widget());
        };
        return run;
    }
};

TEST_F(InHouseAppDemo, ThePlaybackGivesTheScreensTheRecordedInputAndHoverAtTheSameSteps) {
    test_support::DemoScript script;
    script.endUpdate = 60;
    script.input = [](Lumo::LumoAppBase& app, int update) {
        if (update == 5)
            test_support::Click(app, 50, 60);
        if (update == 12)
            test_support::TypeKey(app, 'A');
        if (update == 20)
            test_support::MoveMouse(app, 100, 100);
    };
    const std::string demo = temp_.file("screens.dmo");
    StepLog recorded;
    current_log = &recorded;
    const test_support::DemoOutcome recording =
        test_support::RecordDemoRun(test_support::DemoRunFactory<DemoScreensApp>(), script, settings(), demo);
    const int recorded_steps = DemoScreensApp::steps_at_end;

    StepLog played;
    current_log = &played;
    const test_support::DemoOutcome playback =
        test_support::PlayDemoRun(test_support::DemoRunFactory<DemoScreensApp>(), settings(), demo);
    current_log = nullptr;

    // Input injected after update n reaches the screens in the step of update n + 1, before
    // that step's calculation (so with n steps counted). The mouse rests from the click and
    // again from the move: each time the hover notice follows after ten steps of 10 ms, and the
    // next step's calculation sees the tooltip.
    EXPECT_EQ(recorded, (StepLog{"5 press", "12 key 65", "16 tooltip", "31 tooltip"}));
    EXPECT_EQ(played, recorded);
    EXPECT_EQ(recorded_steps, recording.updates) << "one step per update of 10 ms";
    EXPECT_EQ(DemoScreensApp::steps_at_end, recorded_steps);
    EXPECT_FALSE(playback.stalled);
}

TEST_F(InHouseAppDemo, TheLayoutEditorGetsF9AndCtrlHAtTheSameUpdatesInThePlayback) {
    test_support::DemoScript script;
    script.endUpdate = 30;
    script.input = [](Lumo::LumoAppBase& app, int update) {
        namespace vk = platform::vk;
        if (update == 5)
            test_support::TypeKey(app, vk::F9);
        if (update == 10)
            test_support::TypeKey(app, 'H');  // without Ctrl: nothing
        if (update == 12) {
            test_support::Inject(app, platform::RawKey{vk::Control, true, {}, platform::KeyLocation::Standard});
            test_support::TypeKey(app, 'H');
            test_support::Inject(app, platform::RawKey{vk::Control, false, {}, platform::KeyLocation::Standard});
        }
        if (update == 20)
            test_support::TypeKey(app, vk::F9);
    };
    const std::string demo = temp_.file("editor.dmo");
    const std::string editor_on = R"(use_visual_property_holders="true")";
    StepLog ignored;
    current_log = &ignored;
    EditorKeyLog recorded;
    set_layout_editor_hooks(&recorded);
    test_support::RecordDemoRun(test_support::DemoRunFactory<DemoScreensApp>(), script, settings(editor_on), demo);
    EditorKeyLog played;
    set_layout_editor_hooks(&played);
    const test_support::DemoOutcome playback =
        test_support::PlayDemoRun(test_support::DemoRunFactory<DemoScreensApp>(), settings(editor_on), demo);
    set_layout_editor_hooks(nullptr);
    current_log = nullptr;

    // Keys injected after update n are taken between updates n and n + 1, once each.
    EXPECT_EQ(recorded.log, (std::vector<std::string>{"F9 at 5", "Ctrl+H at 12", "F9 at 20"}));
    EXPECT_EQ(played.log, recorded.log);
    EXPECT_FALSE(playback.stalled);
}

}  // namespace
