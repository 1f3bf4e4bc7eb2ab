// The program's entry until the game's own start-up exists: the framework application with
// its 800 x 600 window showing the display's demonstration scene. Without a display it runs
// headless and says so. It ends with code 0 when the window is closed (headless: on SIGINT or
// SIGTERM); a start-up that cannot go on ends with a non-zero code.
#include <cstdio>
#include <memory>

#include "foundation/crash_filter.h"
#include "framework/app/LumoAppBase.h"
#include "framework/media/MusicInterface.h"
#include "framework/media/SoundManager.h"
#include "framework/media/AppMediaServices.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/demo/DisplayDemoScene.h"
#include "game/demo/TextDemoScene.h"
#include "game/demo/WidgetDemo.h"
#include "platform/files.h"
#include "platform/folders.h"
#include "platform/startup_times.h"
#include "platform/video.h"

namespace {

class HarvoraApp : public Lumo::LumoAppBase {
public:
    HarvoraApp()
    {
        companyName = "Tovek";
        productName = "Harvora";
        productVersion = "1.027";
        title = L"Harvora";
        registryKey = companyName + "\\" + productName;
        width = 800;
        height = 600;
        vsyncUpdates = true;
    }

    ~HarvoraApp() override
    {
        widgets_.reset();
        if (text_ != nullptr)
            widgetManager->RemoveChild(text_);
        delete text_;
        if (scene_ != nullptr)
            widgetManager->RemoveChild(scene_);
        delete scene_;
    }

    void OnInitFinished() override
    {
        scene_ = new tovek::harvora::DisplayDemoScene(width, height);
        widgetManager->AddChild(scene_);
        // The shipped bold font (it has the shadow layer), from main.pak of the game folder.
        text_ = new tovek::harvora::TextDemoScene(this, "data/fonts/sans_bold16.txt");
        text_->Resize(20, height - 230, width - 40, 210);
        widgetManager->AddChild(text_);
        widgets_ = std::make_unique<tovek::harvora::WidgetDemo>(widgetManager.get(), this, [this] {
            OpenDialog(kDemoDialog, true, L"Harvora", L"The widgets of the framework: a button, a list with its scroll bar, a slider and an edit field.", L"", Lumo::Dialog::kOkCancel);
        });
        PlaySampleContent();
    }

    // The demonstration dialog's answers (2000 + id for OK, 3000 + id for Cancel) close it.
    void OnButtonClicked(int id) override
    {
        if (id == 2000 + kDemoDialog || id == 3000 + kDemoDialog)
            CloseDialogById(kDemoDialog);
    }

    // Plays the sample content's test sound and first tune when the content tools made them;
    // without them (or without an audio device) the program stays silent.
    void PlaySampleContent()
    {
        const char* sound = "data/sounds/slider";
        if (soundManager != nullptr) {
            for (const char* extension : {".ogg", ".wav", ".au"}) {
                if (!platform::exists(std::string(sound) + extension)) continue;
                const int id = soundManager->LoadSoundByName(sound);
                if (id >= 0) PlaySample(id);
                break;
            }
        }
        const char* tune = "data/music/meadow_theme.mod";
        if (musicInterface != nullptr && platform::exists(tune) && musicInterface->LoadSong(kTuneId, tune))
            musicInterface->PlaySong(kTuneId, 0, false);
    }

private:
    static constexpr int kTuneId = 1;
    static constexpr int kDemoDialog = 1;
    std::unique_ptr<tovek::harvora::WidgetDemo> widgets_;
    tovek::harvora::DisplayDemoScene* scene_ = nullptr;
    tovek::harvora::TextDemoScene* text_ = nullptr;
};

}  // namespace

int main()
{
    platform::mark_startup("main");
    // A crash from here on writes the call stack into the log and a dump beside it.
    tovek::install_crash_filter();
    if (!platform::start_video()) {
        std::fprintf(stderr, "Harvora: the window system could not be started\n");
        return 1;
    }
    if (platform::running_headless()) {
        std::printf(platform::headless_forced_by_environment() ? "Harvora: running headless (HARVORA_HEADLESS=1)\n"
                                                            : "Harvora: no display found, running headless\n");
        std::fflush(stdout);
    }

    Lumo::MediaServices media;
    Lumo::SetAppMedia(&media);
    {
        HarvoraApp app;
        app.Initialize();
        app.Run();
    }
    Lumo::SetAppMedia(nullptr);
    platform::stop_video();
    return 0;
}
