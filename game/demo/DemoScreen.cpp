/*
 * Puts a drawn scene, a text panel and a set of widgets on one root widget and plays a sample
 * sound and tune once. The widgets receive a callback that opens a dialog, whose clicks come back
 * to this screen as its listener. The screen owns the three parts while the root widget refers to
 * them, so the destructor first closes the dialog and then detaches the parts before they are
 * freed.
 */
#include "game/demo/DemoScreen.h"

#include <string>

#include "framework/media/MusicInterface.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/SoundManager.h"
#include "framework/widgets/Dialog.h"
#include "game/demo/DisplayDemoScene.h"
#include "game/demo/TextDemoScene.h"
#include "game/demo/WidgetDemo.h"
#include "game/shell/app.h"
#include "tandry/controls/control_impl.h"
#include "tandry/screens/root_control.h"

namespace tovek::harvora {

namespace {

constexpr int kDemoDialog = 1;
constexpr int kDemoTuneId = 1;

}  // namespace

DemoScreen::DemoScreen(App& app) : tandry::BasicScreen(&app.zeda_screen_system(), std::string()), app_(app) {
    tandry::ScreenControl& root = *control();
    root.set_position(math::Point2I(0, 0));
    root.set_dimensions(math::Dimensions2I(app.width, app.height));
    Lumo::WidgetContainer* parent = root.widget();

    scene_ = std::make_unique<DisplayDemoScene>(app.width, app.height);
    parent->AddChild(scene_.get());
    // The shipped bold font (it has the shadow layer), from main.pak of the game folder.
    text_ = std::make_unique<TextDemoScene>(&app, "data/fonts/sans_bold16.txt");
    // Leaves a margin of 20 at the sides and below: at 800 by 600 the panel starts at y 370, is
    // 760 wide and ends at 580.
    text_->Resize(20, app.height - 230, app.width - 40, 210);
    parent->AddChild(text_.get());
    // The callback captures this screen, so the widgets holding it must not outlive it; the
    // destructor resets them explicitly.
    widgets_ = std::make_unique<WidgetDemo>(parent, &app, [this] {
        if (Lumo::Dialog* dialog = app_.OpenDialog(kDemoDialog, true, L"Harvora",
                                                   L"The widgets of the framework: a button, a list with its scroll "
                                                   L"bar, a slider and an edit field.",
                                                   L"", Lumo::Dialog::kOkCancel))
            dialog->dialogListener = this;
    });
}

DemoScreen::~DemoScreen() {
    // Comes first because an open dialog still has this screen as its listener.
    app_.CloseDialogById(kDemoDialog);
    widgets_.reset();
    for (Lumo::Widget* widget : {static_cast<Lumo::Widget*>(text_.get()), static_cast<Lumo::Widget*>(scene_.get())}) {
        // The members are freed after this body, so a widget left in its parent would be a
        // dangling pointer there. One without a parent is already detached.
        if (widget->parent != nullptr)
            widget->parent->RemoveChild(widget);
    }
}

void DemoScreen::on_calculate() {
    tandry::BasicScreen::on_calculate();
    // After the start-up, so the menu music has had its chance.
    if (!sample_content_played_) {
        // Set before playing, so there is one attempt even when no sample file is found.
        sample_content_played_ = true;
        play_sample_content();
    }
}

void DemoScreen::OnDialogButtonClicked(int dialogId, int) {
    if (dialogId == kDemoDialog)
        app_.CloseDialogById(kDemoDialog);
}

// The sample content's test sound and first tune, when the content tools made them; without
// them (or without an audio device) the screen stays silent.
void DemoScreen::play_sample_content() {
    const std::string sound = "data/sounds/slider";
    if (app_.soundManager != nullptr) {
        for (const char* extension : {".ogg", ".wav", ".au"}) {
            if (!Lumo::PakFileExists(sound + extension))
                continue;
            // The extension serves just to find out whether a file exists; loading goes by the
            // bare name. The break then ends the search after the first file found, even if
            // loading it gave a negative id.
            const int id = app_.soundManager->LoadSoundByName(sound);
            if (id >= 0)
                app_.PlaySample(id);
            break;
        }
    }
    const char* tune = "data/music/meadow_theme.mod";
    // The checks run left to right, so the tune is not loaded while the menu music plays or when
    // its file is absent, and it starts only after a successful load.
    if (!app_.music_player().is_playing() && app_.musicInterface != nullptr && Lumo::PakFileExists(tune) &&
        app_.musicInterface->LoadSong(kDemoTuneId, tune))
        app_.musicInterface->PlaySong(kDemoTuneId, 0, false);
}

}  // namespace tovek::harvora
