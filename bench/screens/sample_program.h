#pragma once
// The program on a copy of the built sample game folder, headless, on a manual clock, for the
// screens' benchmarks: the entry's start-up under a black first screen, the group "Common"
// loaded, a profile with a new adventure whose comics are seen, and the global map pushed.
// One program at a time: the benchmark that makes one ends it before the next begins.
//
//     SampleProgram program;
//     program.map().on_town_button("location_1");
//     program.run(30);
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "foundation/game_random.h"
#include "foundation/path.h"
#include "framework/media/AppMediaServices.h"
#include "game/app/entry.h"
#include "game/base/user_list.h"
#include "game/screens/global_map_screen.h"
#include "game/shell/app.h"
#include "game/world/game.h"
#include "game/world/save_slot.h"
#include "game/world/session.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/video.h"
#include "tandry/base/writable_copy.h"
#include "tandry/screens/basic_screen.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace bench_screens {

class SampleProgram {
public:
    explicit SampleProgram(const std::vector<std::string>& seen_hints = {}) {
        game_screens_test::copy_built_game_folder(game_.path());
        ::setenv("HARVORA_HEADLESS", "1", 1);
        ::setenv("XDG_DATA_HOME", user_.make_folder("data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", user_.make_folder("config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", user_.make_folder("run").c_str(), 1);
        platform::stop_video();
        platform::start_video(platform::Backend::Headless);
        Lumo::SetAppMedia(&media_);
        tovek::set_module_path(game_.path() + "/harvora");

        tovek::harvora::EntrySettings settings;
        settings.program_folder = game_.path();
        settings.first_screen = [](tovek::harvora::App& app) -> std::unique_ptr<tovek::tandry::BasicScreen> {
            return std::make_unique<Ground>(app);
        };
        entry_ = std::make_unique<tovek::harvora::GameEntry>(std::move(settings));
        app_ = std::make_unique<tovek::harvora::App>(game_.path());
        app_->commandLineParsed = true;
        app_->want3D = false;
        const std::string configuration = tovek::tandry::writable_copy_path(app_->app_config_path());
        tovek::create_file_directories(configuration);
        platform::write_file_atomic(configuration, "<root><app dt=\"0.01\" use_visual_property_holders=\"false\"/>"
                                                   "<debug show_load_progress=\"false\"/></root>");
        entry_->start(*app_);
        app_->set_jobs_on_main_thread(true);
        // The pictures and fonts of the group "Common" load before the first screens.
        for (int i = 0; i < 1000 && !app_->loadingCompleted; ++i)
            step();
        tovek::game_random().seed(1213);

        tovek::harvora::GameSession& session = *entry_->session();
        session.select_user(session.users().create_user("Bench"));
        session.save_slot()->new_game("adventure");
        for (const std::string& hint : seen_hints)
            session.user()->add_seen_hint(hint);
        session.game()->set_comics_shown(true);
        map_ = std::make_shared<tovek::harvora::GlobalMapScreen>(session);
        app_->zeda_screen_system().push_screen(map_.get());
        run(30);
    }
    ~SampleProgram() {
        map_.reset();
        entry_->shut_down(*app_);
        app_.reset();
        entry_.reset();
        Lumo::SetAppMedia(nullptr);
        tovek::set_module_path("");
        platform::stop_video();
    }
    SampleProgram(const SampleProgram&) = delete;
    SampleProgram& operator=(const SampleProgram&) = delete;

    // One frame of the program: the update, then the draw.
    void step() {
        clock_.advance_ms(10);
        app_->RunOneUpdate();
        app_->DrawFrame();
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            step();
    }

    tovek::harvora::App& app() { return *app_; }
    tovek::harvora::GameSession& session() { return *entry_->session(); }
    tovek::harvora::Game& game() { return *entry_->session()->game(); }
    tovek::harvora::GlobalMapScreen& map() { return *map_; }

private:
    // A black screen under the game's, as the program's first screen.
    class Ground : public tovek::tandry::BasicScreen {
    public:
        explicit Ground(tovek::harvora::App& app) : BasicScreen(&app.zeda_screen_system(), std::string()) {}
    };

    // The next program finds the library as a new process would (no kept sounds).
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder game_{"harvora-bench-game"};
    test_support::TempFolder user_{"harvora-bench-user"};
    Lumo::MediaServices media_;
    platform::ManualClock clock_{9'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<tovek::harvora::GameEntry> entry_;
    std::unique_ptr<tovek::harvora::App> app_;
    std::shared_ptr<tovek::harvora::GlobalMapScreen> map_;
};

}  // namespace bench_screens
