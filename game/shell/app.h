#pragma once
// The game's application: the in-house application with the game's picture and document cache
// (in use while the application lives), the game's cursor manager, its screen
// system (which keeps the cursor control above every screen), the menu and game music player,
// the pause request raised when the window loses the focus, the data paths and high-score
// tables, and the callbacks that run just before the framework shuts down.
//
//     App app;                                    // 800 x 600, "Tovek\Harvora", xml.pak added
//     app.Initialize();
//     int id = app.add_shutdown_callback([&] { game.leave_zeda(); });
//     app.remove_shutdown_callback(id);
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game/base/cursor_manager.h"
#include "game/base/data_paths.h"
#include "game/base/high_scores.h"
#include "game/base/job_run.h"
#include "game/base/resource_cache.h"
#include "game/shell/zeda_screen_system.h"
#include "game/world/session_host.h"
#include "tandry/app/app.h"
#include "tandry/audio/music_player.h"

namespace tovek::harvora {

class App : public tandry::App, public SessionHost {
public:
    // The archive "xml.pak" is taken from the program's folder (the game folder unless
    // given); the data paths' per-user root is the framework's application-data root.
    explicit App(const std::string& program_folder = std::string());
    ~App() override;

    ResourceManager& resource_cache() { return resources_; }
    ZedaScreenSystem& zeda_screen_system() { return screens_; }
    tandry::MusicPlayer& music_player() { return music_; }

    // The session's view of the application.
    App& game_app() override { return *this; }
    DataPaths& data_paths() override { return paths_; }
    HighScoreTables& high_scores() override { return high_scores_; }
    CursorManager& cursor_manager() override { return cursors_; }
    void push_screen(tandry::screens::Screen* screen) override { screens_.push_screen(screen); }
    void push_modal_screen(tandry::screens::Screen* screen) override { screens_.push_modal_screen(screen); }
    void pop_screen() override { screens_.pop_screen(); }

    void set_pause_requested(bool requested) { pause_requested_ = requested; }
    bool pause_requested() const { return pause_requested_; }

    // Stores a callback for the pre-shutdown hook under the next id (from 0) and returns it.
    int add_shutdown_callback(std::function<void()> callback);
    // Forgets the callback of the id; an unknown id changes nothing.
    void remove_shutdown_callback(int id);
    std::size_t shutdown_callback_count() const { return callbacks_.size(); }

    // Starts work beside the main loop (job_run.h): on a worker thread, or on the main thread
    // at the run's first step while a demo records or plays or when asked, so frames repeat.
    std::unique_ptr<JobRun> start_job(JobRun::Work work);
    void set_jobs_on_main_thread(bool on) { jobs_on_main_thread_ = on; }
    bool jobs_on_main_thread() const { return jobs_on_main_thread_ || recordingDemo || playingDemo.load(); }

    // The option "options/@custom_cursor" to the cursor manager.
    void apply_custom_cursor();

    // Reads the picture (through the archives) and makes it the main window's icon, also for
    // windows made later by a change of the screen mode. False when it cannot be read.
    bool set_icon_file(const std::string& path);

    // Runs the stored callbacks in id order; a callback removed meanwhile (by itself or by
    // another) is skipped, one added meanwhile waits for the next shutdown.
    void OnBeforeShutdown() override;
    void OnLostFocus() override;
    // The custom cursor is drawn last, presented with the frame and taken out of the screen
    // image again, so the next frame starts without it.
    void RedrawScreen(const Lumo::Rect* area) override;
    // The music player moves on before each frame's tick; under a demo with each update.
    bool RunOneUpdate() override;
    void UpdateOnce() override;
    void CreateMainWindow() override;
    // No screen and no screen request left.
    bool should_quit() override;
    tandry::ScreenSystem* screen_system() override { return &screens_; }

private:
    void apply_icon();
    // Why the data does not tell the publisher's folder, in which the player's files lie; none
    // when it does: its selection file was read, or the data archive was read whole and holds
    // none.
    std::optional<std::string> player_folder_unknown(bool data_archive_read, const std::string& data_archive_problem);

    DataPaths paths_;
    // Before the cursors and screens that take pictures from it; it goes after them.
    ResourceManager resources_;
    ResourceManager::InUse resources_in_use_{resources_};
    CursorManager cursors_;
    ZedaScreenSystem screens_;
    tandry::MusicPlayer music_;
    HighScoreTables high_scores_;
    bool pause_requested_ = false;
    bool jobs_on_main_thread_ = false;
    int next_callback_id_ = 0;
    std::map<int, std::function<void()>> callbacks_;
    std::vector<std::uint32_t> icon_pixels_;
    int icon_width_ = 0;
    int icon_height_ = 0;
};

// Sets the music and sound volumes (percent / 100), changes the screen mode (windowed = not
// full screen; 3-D when the framework supports it and acceleration is on; not forced: the
// window is made again only when the windowed flag changes), then the custom cursor.
void apply_options(App& app);

}  // namespace tovek::harvora
