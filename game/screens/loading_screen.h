#pragma once
// The loading screen that follows the logos: it loads the resource group "Common" on the main
// thread, one entry per update, while a progress picture fills, a percentage text counts and a
// bug (one of the language property "root/loading/bugs", "snail" by default) crawls from the
// right edge to the left as the shown progress grows, its text riding right of it. The shown
// progress follows the real one at no more than an eighth of the bar a second, so the bar takes
// at least 8 seconds to fill (a click catches it up); when it is full the main menu follows. A
// group without entries counts as loaded. The whole picture fades in over a black window; the
// fade, the bug and its text move only on updates that follow a draw, and the text is filled
// in only while there is a bug. The session holds the screen until it leaves the top or the
// program ends.
//
//     show_loading_screen(session);      // from the logos' end
//     release_loading_screen(session);   // at shutdown
#include <memory>
#include <string>

#include "game/screens/screen_fade.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/spots/animation_spot.h"
#include "tandry/spots/text_spot.h"

namespace Lumo {
class MemoryImage;
}  // namespace Lumo

namespace tovek::tandry {
class ResourceManager;
}

namespace tovek::harvora {

class GameSession;

// What the loading has reached: the application's loader and the loaded fraction, 0 to 1.
struct LoadProgress {
    tandry::ResourceManager* resources = nullptr;
    float loaded = 0.0f;
};

// Starts the group "Common" (a group of no entries is loaded at once).
void start_loading(LoadProgress& progress);
// Loads one entry and computes the fraction; 1 exactly once every entry is loaded.
void load_step(LoadProgress& progress);

class LoadingScreen : public tandry::BasicScreen {
public:
    explicit LoadingScreen(GameSession& session);
    ~LoadingScreen() override;

    float shown() const { return shown_; }
    float loaded() const { return loading_.loaded; }
    float alpha() const { return fade_.alpha(); }
    tandry::AnimationSpot* snail() const { return snail_.get(); }
    const tandry::StringSpot& text() const { return text_; }
    const tandry::AnimationSpot& progress() const { return progress_; }

    void on_lose_top() override;
    void on_calculate() override;
    void on_select_press() override;
    void on_draw(Lumo::Graphics& graphics) override;

private:
    void make_snail();
    void update_text();
    void finish();

    GameSession& session_;
    float step_;
    ScreenFade fade_;
    float shown_ = 0.0f;
    tandry::AnimationSpot progress_;
    float fill_time_ = 8.0f;
    tandry::StringSpot text_;
    std::shared_ptr<tandry::AnimationSpot> snail_;
    std::shared_ptr<Lumo::MemoryImage> snail_image_;
    LoadProgress loading_;
    // A draw happened since the last update.
    bool drawn_ = false;
    bool finished_ = false;
};

// Makes the loading screen, holds it in the session and queues its (plain) push.
void show_loading_screen(GameSession& session);
void release_loading_screen(GameSession& session);

}  // namespace tovek::harvora
