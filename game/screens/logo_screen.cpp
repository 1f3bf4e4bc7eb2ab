#include "game/screens/logo_screen.h"

#include <memory>
#include <string>

#include "framework/display/DDImage.h"
#include "game/screens/loading_screen.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const logo_screen_kind = "logo";
const char* const logo_paths[] = {"root/logo/publisher_large", "root/logo/publisher2_large",
                                  "root/logo/developer_large"};

class LogoScreen : public tandry::LogoFaderScreen {
public:
    explicit LogoScreen(GameSession& session)
        : LogoFaderScreen(&session.app()->zeda_screen_system()), session_(session) {
        App& app = *session.app();
        // An update's time off the logo's per update: the logos keep their seconds, however
        // many frames the display draws.
        set_step(static_cast<float>(app.update_step_ms()) / 1000.0f);
        set_on_finished([this] {
            // The callback runs on every update while the list stays empty: the handover once.
            if (finished_)
                return;
            finished_ = true;
            on_logos_finished(session_);
        });
        tandry::Skin* main_skin = tandry::skin();
        // Every picture is read here, before the first frame; only those that load are queued,
        // and one without a skin entry or that cannot be read is passed over unremarked.
        for (const char* path : logo_paths) {
            std::string file;
            if (!main_skin || !main_skin->try_string_value(path, "path", file))
                continue;
            std::shared_ptr<Lumo::Image> picture = app.CreateImageFromFile(file, true);
            if (picture)
                add_image_logo(std::move(picture));
        }
    }

    void on_lose_top() override {
        LogoFaderScreen::on_lose_top();
        // The last owner: the screen goes as the stack takes it off.
        session_.release_screen(logo_screen_kind);
    }

private:
    GameSession& session_;
    bool finished_ = false;
};

}  // namespace

void show_logo_screen(GameSession& session) {
    auto screen = std::make_shared<LogoScreen>(session);
    session.app()->zeda_screen_system().push_screen(screen.get());
    session.hold_screen(logo_screen_kind, std::move(screen));
}

void release_logo_screen(GameSession& session) { session.release_screen(logo_screen_kind); }

void on_logos_finished(GameSession& session) {
    session.app()->zeda_screen_system().pop_screen();
    show_loading_screen(session);
}

}  // namespace tovek::harvora
