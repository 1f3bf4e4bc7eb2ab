// The demonstration scenes under a recorded demo: the animated scene and the standard widgets
// driven by clicks, a slider dragged out of the window, typing, the wheel and the dialog
// answered; playback shows the same frame after every update.
#include <gtest/gtest.h>

#include <memory>

#include "framework/app/LumoAppBase.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/demo/DisplayDemoScene.h"
#include "game/demo/WidgetDemo.h"
#include "platform/virtual_keys.h"
#include "tests/support/demo_run.h"
#include "tests/support/temp_folder.h"

namespace {

// Runs one scripted session twice, first recorded to a demo file and then played back from it, and
// compares the two. SceneInput supplies the mouse and keys by update number for the recording
// alone; the playback gets no script and takes its input from the file. The app builds the scene
// and widgets once initialised, and its destructor copies their final state into gSceneResult,
// which the test reads after each run. That shared result has to be copied and reset between the
// runs.
constexpr int kSceneDialogId = 1;

// What the scenes ended with, for the test to compare.
struct SceneResult {
    double slider = 0;
    std::wstring edit;
    int selected = -1;
    int dialogAnswer = 0;
    int step = 0;
};
// Outlives each app: dialogAnswer is set while the app runs, the other fields as it is destroyed.
SceneResult gSceneResult;

class SceneApp : public Lumo::LumoAppBase {
public:
    SceneApp()
    {
        productName = "SceneReplay";
        productVersion = "1.027";
        width = 800;
        height = 600;
        want3D = false;
    }
    ~SceneApp() override
    {
        // Null if the app ends before OnInitFinished; the result then keeps its defaults. The
        // scene is made before the widgets, so this test covers scene_ too.
        if (widgets_ != nullptr) {
            gSceneResult.slider = widgets_->Slider().value;
            gSceneResult.edit = widgets_->Edit().text;
            gSceneResult.selected = widgets_->List().selectedIndex;
            gSceneResult.step = scene_->GetStep();
        }
        widgets_.reset();
        // The manager was given a raw pointer, so the scene leaves it before the member frees the
        // scene.
        if (scene_ != nullptr)
            widgetManager->RemoveChild(scene_.get());
    }
    void OnInitFinished() override
    {
        scene_ = std::make_unique<tovek::harvora::DisplayDemoScene>(width, height);
        widgetManager->AddChild(scene_.get());
        widgets_ = std::make_unique<tovek::harvora::WidgetDemo>(widgetManager.get(), this, [this] {
            OpenDialog(kSceneDialogId, true, L"Harvora", L"The widgets of the framework.", L"", Lumo::Dialog::kOkCancel);
        });
    }
    void OnButtonClicked(int id) override
    {
        // With dialog id 1 the answers are 2001, the first button, and 3001; other ids leave the
        // dialog open.
        if (id == kSceneDialogId + 2000 || id == kSceneDialogId + 3000) {
            gSceneResult.dialogAnswer = id;
            CloseDialogById(kSceneDialogId);
        }
    }

private:
    std::unique_ptr<tovek::harvora::DisplayDemoScene> scene_;
    std::unique_ptr<tovek::harvora::WidgetDemo> widgets_;
};

void SceneInput(Lumo::LumoAppBase& app, int update)
{
    switch (update) {
        case 20: test_support::Click(app, 660, 54); break;  // "Open dialog"
        case 40:
            // If no dialog is open nothing is clicked, dialogAnswer stays 0 and the test fails on
            // it.
            if (Lumo::Dialog* dialog = app.FindDialog(kSceneDialogId); dialog != nullptr && dialog->firstButton) {
                const Lumo::Widget* ok = dialog->firstButton;
                test_support::Click(app, ok->x + ok->width / 2, ok->y + ok->height / 2);
            }
            break;
        case 50: test_support::Click(app, 600, 100); break;  // a line of the list
        case 55: test_support::TurnWheel(app, -1, 600, 120); break;
        case 60:
            // The drag spans updates 60 to 66. The window is 800 wide, so x = 900 is past its
            // right edge, and the slider must still reach 1.0.
            test_support::MoveMouse(app, 660, 220);
            test_support::PressButton(app, 660, 220, true);
            break;
        case 62: test_support::MoveMouse(app, 700, 222); break;
        case 64: test_support::MoveMouse(app, 900, 230); break;  // out of the window
        case 66: test_support::PressButton(app, 900, 230, false); break;
        // Takes the keyboard focus from the list, so that the two keys go to the edit field.
        case 70: test_support::Click(app, 600, 252); break;  // the edit field
        case 72: test_support::TypeKey(app, platform::vk::letter('H'), 'h'); break;
        case 74: test_support::TypeKey(app, platform::vk::letter('I'), 'i'); break;
        default: break;
    }
}

TEST(SceneDemoReplay, PlaybackShowsTheSameFramesAsTheRecording)
{
    test_support::TempFolder temp("scene-replay");
    const std::string demo = temp.path() + "/scenes.dmo";
    test_support::DemoScript script;
    script.input = SceneInput;
    script.endUpdate = 90;
    const test_support::DemoRunSettings settings;

    gSceneResult = SceneResult{};
    const test_support::DemoOutcome recorded =
        test_support::RecordDemoRun(test_support::DemoRunFactory<SceneApp>(), script, settings, demo);
    const SceneResult afterRecording = gSceneResult;
    ASSERT_EQ(recorded.updates, 90);
    EXPECT_EQ(afterRecording.dialogAnswer, kSceneDialogId + 2000) << "the dialog was answered with its first button";
    EXPECT_DOUBLE_EQ(afterRecording.slider, 1.0) << "the thumb followed the mouse out of the window";
    EXPECT_GE(afterRecording.step, 90);

    // Cleared so that values left from the recording cannot pass for the playback's.
    gSceneResult = SceneResult{};
    const test_support::DemoOutcome played =
        test_support::PlayDemoRun(test_support::DemoRunFactory<SceneApp>(), settings, demo);
    EXPECT_FALSE(played.stalled);
    EXPECT_EQ(played.updates, recorded.updates);
    EXPECT_EQ(played.frameChecksums, recorded.frameChecksums);
    EXPECT_EQ(played.lastFrame, recorded.lastFrame);
    EXPECT_EQ(gSceneResult.dialogAnswer, afterRecording.dialogAnswer);
    // Compared exactly, without the small tolerance of EXPECT_DOUBLE_EQ: playback must repeat the
    // same arithmetic.
    EXPECT_EQ(gSceneResult.slider, afterRecording.slider);
    EXPECT_EQ(gSceneResult.edit, afterRecording.edit);
    EXPECT_EQ(gSceneResult.selected, afterRecording.selected);
}

}  // namespace
