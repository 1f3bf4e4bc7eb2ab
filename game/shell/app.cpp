#include "game/shell/app.h"

#include <optional>
#include <ostream>

#include "foundation/log.h"
#include "framework/display/DDImage.h"
#include "framework/display/Graphics.h"
#include "framework/media/AppMedia.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/game_folder.h"
#include "game/base/options.h"
#include "game/base/saved_screen_area.h"
#include "platform/files.h"
#include "platform/window.h"
#include "tandry/audio/sound_functions.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/writable_copy.h"

namespace tovek::harvora {

namespace {

std::string path_postfix_for(const Lumo::LumoAppBase& app, const std::string& publisher) {
    std::string postfix = app.companyName + "/" + app.productName;
    if (!publisher.empty()) postfix += "/" + publisher;
    return postfix;
}

}  // namespace

App::App(const std::string& program_folder)
    : cursors_(*this, resources_), screens_(*this, resource_manager(), cursors_), high_scores_(paths_) {
    const std::string folder = program_folder.empty() ? game_folder() : program_folder;
    // The data paths are relative to the program's folder, which Initialize makes the working
    // folder; the selection files read below are found there already.
    changeDirTo = folder;
    // The configuration and the first-run options lie in the game folder, which an installed
    // program does not share with its own: one set of defaults wherever the program stands.
    set_config_folder(folder);
    if (!platform::set_current_directory(folder))
        warning_log.default_stream() << "The program's folder '" << folder << "' cannot be entered" << std::endl;
    // The data archive read whole, else what stopped it (missing, unreadable, damaged or cut
    // short: what lay past the damage is not in the archive's list).
    bool data_archive_read = false;
    std::string data_archive_problem;
    if (Lumo::AppMedia* media = Lumo::GetAppMedia()) {
        const std::string archive = folder + "/xml.pak";
        const bool added = media->AddArchive(archive);
        data_archive_problem = media->ArchiveProblem(archive);
        if (!added && data_archive_problem.empty())
            data_archive_problem =
                platform::to_system_path(archive) + (platform::exists(archive) ? " cannot be read" : " is missing");
        data_archive_read = added && data_archive_problem.empty();
        if (!data_archive_read)
            warning_log.default_stream() << "The data archive: " << data_archive_problem << std::endl;
    }
    companyName = "Tovek";
    productName = "Harvora";
    productVersion = "1.027";
    title = L"Harvora";
    registryKey = companyName + "\\" + productName;
    width = 800;
    height = 600;
    vsyncUpdates = true;
    want3D = true;
    // The user's configuration and the copies of data files are written below the user's
    // product folder only; the program's own folder is never written. That folder is the
    // publisher's: while the data cannot tell it (its selection file, or the archive that
    // should hold it, cannot be read) there is no product folder and nothing is written, for a
    // file written elsewhere would never be read by a start with sound data.
    if (const std::optional<std::string> unknown = player_folder_unknown(data_archive_read, data_archive_problem)) {
        warning_log.default_stream() << "The publisher's folder cannot be read from the data (" << *unknown
                                     << "): the options and the copies of data files are not saved" << std::endl;
        set_user_folder_problem("the game's data does not name it: " + *unknown);
        return;
    }
    tandry::set_path_postfix(path_postfix_for(*this, paths_.publisher_folder()));
    tandry::set_writable_root(tandry::product_folder());
}

std::optional<std::string> App::player_folder_unknown(bool data_archive_read, const std::string& data_archive_problem) {
    if (paths_.publisher_file_read()) return std::nullopt;
    const std::string selection = data_folder() + "/publisher.xml";
    if (Lumo::PakFileExists(selection)) return platform::to_system_path(selection) + " cannot be read";
    // An archive not read whole may have held the selection file in what could not be read;
    // data read whole without one names no publisher.
    if (!data_archive_read)
        return data_archive_problem.empty() ? platform::to_system_path(selection) + " cannot be read"
                                            : data_archive_problem;
    return std::nullopt;
}

App::~App() {
    callbacks_.clear();
    // The game's pictures belong to this application's display.
    cursors_.set_enabled(false);
}

int App::add_shutdown_callback(std::function<void()> callback) {
    const int id = next_callback_id_++;
    callbacks_[id] = std::move(callback);
    return id;
}

void App::remove_shutdown_callback(int id) { callbacks_.erase(id); }

void App::OnBeforeShutdown() {
    std::vector<int> ids;
    ids.reserve(callbacks_.size());
    for (const auto& [id, callback] : callbacks_) ids.push_back(id);
    for (int id : ids) {
        auto found = callbacks_.find(id);
        if (found == callbacks_.end()) continue;
        // The callback may remove itself: it runs from a copy.
        std::function<void()> callback = found->second;
        if (callback) callback();
    }
}

void App::OnLostFocus() { pause_requested_ = true; }

std::unique_ptr<JobRun> App::start_job(JobRun::Work work) {
    return jobs_on_main_thread() ? start_main_thread_job(std::move(work)) : start_worker_job(std::move(work));
}

void App::apply_custom_cursor() { cursors_.set_enabled(custom_cursor_option()); }

bool App::set_icon_file(const std::string& path) {
    Lumo::AppMedia* media = Lumo::GetAppMedia();
    std::vector<std::uint32_t> pixels;
    int w = 0;
    int h = 0;
    if (media == nullptr || !media->LoadImagePixels(path, pixels, w, h) || w <= 0 || h <= 0) {
        warning_log.default_stream() << "The window icon '" << path << "' cannot be read" << std::endl;
        return false;
    }
    icon_pixels_ = std::move(pixels);
    icon_width_ = w;
    icon_height_ = h;
    apply_icon();
    return true;
}

void App::apply_icon() {
    const platform::WindowId window = mainWindow;
    if (window != 0 && !icon_pixels_.empty())
        platform::set_window_icon(window, icon_pixels_.data(), icon_width_, icon_height_);
}

void App::CreateMainWindow() {
    tandry::App::CreateMainWindow();
    apply_icon();
}

void App::RedrawScreen(const Lumo::Rect* area) {
    Lumo::Image* screen = widgetManager ? widgetManager->screenImage : nullptr;
    if (screen == nullptr || !cursors_.enabled()) {
        tandry::App::RedrawScreen(area);
        return;
    }
    cursors_.follow_framework_cursor();
    auto* surface_screen = dynamic_cast<Lumo::DDImage*>(screen);
    SavedScreenArea under;
    if (std::optional<Lumo::Rect> rect = cursors_.drawn_rect(); rect && surface_screen != nullptr)
        under.save(*surface_screen, *rect);
    {
        Lumo::Graphics graphics(screen);
        cursors_.draw(graphics);
    }
    // The cursor may have moved anywhere since the last present: the whole frame goes.
    tandry::App::RedrawScreen(nullptr);
    // A present that lost the display (the X server went away, say) makes the display and its
    // screen image anew: the old image, and what was saved of it, are gone.
    const bool same_screen = widgetManager && widgetManager->screenImage == screen;
    if (surface_screen != nullptr && same_screen) under.restore(*surface_screen);
}

bool App::RunOneUpdate() {
    // Under a demo the music player moves on with the updates, as the screens do: a playback
    // runs many updates a frame.
    if (!DemoRunning())
        music_.update();
    return tandry::App::RunOneUpdate();
}

void App::UpdateOnce() {
    if (DemoRunning())
        music_.update();
    tandry::App::UpdateOnce();
}

bool App::should_quit() { return screens_.empty() && screens_.requests_empty(); }

void apply_options(App& app) {
    tandry::set_music_volume(music_volume_option());
    tandry::set_sound_volume(sound_volume_option());
    const bool use_3d = app.Is3DRecommended() && acceleration_option();
    app.ChangeScreenMode(!full_screen_option(), use_3d, false);
    app.apply_custom_cursor();
}

}  // namespace tovek::harvora
