#include "game/screens/logo_screen.h"

#include <memory>
#include <string>
#include <string_view>

#include "framework/display/DDImage.h"
#include "game/screens/loading_screen.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "platform/files.h"
#include "tandry/screens/logo_fader_screen.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const logo_screen_kind = "logo";
const char* const developer_path = "root/logo/developer_large";
const char* const logo_paths[] = {"root/logo/publisher_large", "root/logo/publisher2_large", developer_path};
const char* const logo_movie_path = "root/logo/movie";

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
        // The movie is the developer's logo in motion: where it lies in the program's folder it
        // takes the developer picture's turn, so the developer's logo shows once.
        std::string movie;
        const bool has_movie =
            main_skin && main_skin->try_string_value(logo_movie_path, "path", movie) && platform::exists(movie);
        // Each picture is read when its turn comes, not all of them before the first frame.
        for (const char* path : logo_paths) {
            std::string file;
            if (!main_skin || !main_skin->try_string_value(path, "path", file))
                continue;
            if (has_movie && std::string_view(path) == developer_path)
                continue;
            add_image_logo(
                [&app, file]() -> std::shared_ptr<Lumo::Image> { return app.CreateImageFromFile(file, true); });
        }
        if (has_movie)
            add_logo(std::make_shared<tandry::FlashLogoFaderObject>(movie));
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
