#pragma once
// The program's first screen until the game's own screens exist: the display's demonstration
// scene with the text panel and the standard widgets, on a screen of the game's screen
// system. It plays the sample content's test sound, and its first tune while the menu music
// does not play.
#include <memory>

#include "framework/widgets/DialogListener.h"
#include "tandry/screens/basic_screen.h"

namespace tovek::harvora {

class App;
class DisplayDemoScene;
class TextDemoScene;
class WidgetDemo;

class DemoScreen : public tandry::BasicScreen, public Lumo::DialogListener {
public:
    explicit DemoScreen(App& app);
    ~DemoScreen() override;

    void on_calculate() override;
    // The demonstration dialog's buttons close it.
    void OnDialogButtonClicked(int dialogId, int buttonId) override;

    DisplayDemoScene& scene() { return *scene_; }
    WidgetDemo& widgets() { return *widgets_; }

private:
    void play_sample_content();

    App& app_;
    std::unique_ptr<DisplayDemoScene> scene_;
    std::unique_ptr<TextDemoScene> text_;
    std::unique_ptr<WidgetDemo> widgets_;
    bool sample_content_played_ = false;
};

}  // namespace tovek::harvora
