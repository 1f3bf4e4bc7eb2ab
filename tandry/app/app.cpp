#include "tandry/app/app.h"

#include <algorithm>
#include <limits>
#include <cfenv>

#include "foundation/broken_file.h"
#include "foundation/log.h"
#include "foundation/path.h"
#include "foundation/profiler.h"
#include "framework/app/AppKeyMessages.h"
#include "framework/app/crash/CrashCatcher.h"
#include "framework/media/AppMedia.h"
#include "framework/media/DSoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/message_pump.h"
#include "platform/mouse_tracking.h"
#include "platform/virtual_keys.h"
#include "platform/window.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/config/config_store.h"
#include "tandry/config/config_values.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/writable_copy.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/screens/screen_system.h"
#include "tandry/skin/skin.h"

namespace tovek::tandry {

namespace msg = platform::msg;

namespace {

// A slow frame catches up at most this many steps; the rest of its time is dropped.
constexpr std::int64_t max_steps_per_tick = 5;
// An application left in the background this long gives the processor away each update.
constexpr std::uint32_t idle_after_ms = 5000;
constexpr std::uint32_t idle_sleep_ms = 10;

// The window's input for the screens: mouse and key messages, the mouse moving over the frame,
// and the program's own messages.
bool is_screen_input(std::uint32_t message) {
    return (message >= msg::MouseMove && message <= 0x020D) || (message >= msg::KeyDown && message <= 0x0108) ||
           message == msg::NcMouseMove || message >= 0x8000;
}

// The window's input that a demo logs (mouse and key messages): while a demo is recorded or
// played back it reaches the screens from the log's side (App::OnDemoInput) instead.
bool is_demo_logged_input(std::uint32_t message) {
    return (message >= msg::MouseMove && message <= 0x020D) || (message >= msg::KeyDown && message <= 0x0108);
}

std::string executable_name() {
    PathBuffer module;
    if (module_file_path(module) == 0)
        return std::string();
    const SplitPath parts = split_path(module.view());
    return std::string(parts.name.begin(), parts.name.end());
}

}  // namespace

platform::LResult app_window_proc(platform::WindowId window, std::uint32_t message, platform::WParam wparam,
                                  platform::LParam lparam) {
    auto* app = dynamic_cast<App*>(static_cast<Lumo::LumoAppBase*>(platform::window_user_data(window)));
    if (!app)
        return platform::default_window_proc(window, message, wparam, lparam);
    return app->window_proc(window, message, wparam, lparam);
}

App::App() {
    Lumo::AppMedia* media = Lumo::GetAppMedia();
    if (resourceManager && media)
        media->DeleteResourceManager(resourceManager);
    resources_ = new ResourceManager(this);
    resourceManager = resources_;
    // The framework deletes the manager through the media library when it has one.
    base_deletes_resources_ = media != nullptr;
    set_property_manager_registry(&registry_);
    // The screens step after the widgets' update pass (tick, or a demo's in UpdateOnce): the
    // looks are compared when the frame is drawn, after both.
    widgetManager->looksComparedAtDraw = true;
}

App::~App() {
    layout_editor_hooks().release_property_window();
    if (window_subclassed_ && mainWindow != 0)
        platform::set_window_proc(mainWindow, &Lumo::LumoAppBase::LumoWindowProc);
    window_subclassed_ = false;
    if (widgetManager) {
        // Controls own their widgets: they are taken out of the tree, never deleted here.
        widgetManager->RemoveChildren(false, false);
        ScreenSystem::widget_manager_going(widgetManager.get());
    }
    // Saved at the end of every run that read it, changed or not.
    if (user_config_loaded_)
        save_user_config();
    registry_.remove(common_property_manager_id);
    registry_.remove(lang_property_manager_id);
    if (property_manager_registry() == &registry_)
        set_property_manager_registry(nullptr);
    if (TandryVisualHoldersManager::instance() == &visual_holders_)
        TandryVisualHoldersManager::set_instance(nullptr);
    // Skins that load through this application's resource manager cannot outlive it: screens
    // destroyed later would release their groups into a manager that is gone.
    if (skin() && skin()->resource_manager() == resources_)
        release_skin();
    if (common_skin() && common_skin()->resource_manager() == resources_)
        release_common_skin();
    if (!base_deletes_resources_) {
        delete resources_;
        resourceManager = nullptr;
    }
}

const std::string& App::config_folder() {
    if (config_folder_.empty())
        return process_folder();
    if (config_folder_.back() != '/' && config_folder_.back() != '\\')
        config_folder_ += '/';
    return config_folder_;
}

const std::string& App::app_config_path() {
    if (!app_config_path_) {
        const std::string& folder = config_folder();
        app_config_path_ = folder.empty() ? std::string("_tovek.cfg.xml") : folder + "config\\" + config_name_ + ".cfg.xml";
    }
    return *app_config_path_;
}

const std::string& App::second_user_config_path() {
    if (!second_user_config_path_) {
        const std::string& folder = config_folder();
        second_user_config_path_ =
            folder.empty() ? std::string("_tovek.cfg.xml") : folder + "config\\" + config_name_ + "_user.cfg.xml";
    }
    return *second_user_config_path_;
}

const std::string& App::user_config_path() {
    if (!user_config_path_) {
        std::string name = config_name_;
        if (name.empty())
            name = executable_name();
        if (name.empty())
            name = "config";
        user_config_path_ = user_file_path("config/" + name + "_user.cfg.xml");
    }
    return *user_config_path_;
}

void App::ReportProblem(const std::string& text) {
    Lumo::LumoAppBase::ReportProblem(text);
    error_log.default_stream() << text << std::endl;
}

void App::Initialize() {
    // The writable copy of the application configuration holds what the shipped file lacked
    // when it was saved (every default, when that file was damaged): it stands only for the
    // shipped file it was made from. Once that file changes (mended, reinstalled, updated) the
    // copy is kept aside and the shipped file read, which no longer hides behind it.
    const std::string config_copy = writable_copy_path(app_config_path());
    if (!copy_stands_for_data_file(app_config_path())) {
        const std::string kept = move_aside(config_copy);
        error_log.default_stream() << "The configuration '" << platform::to_system_path(config_copy)
                                   << "' was made from another '" << platform::to_system_path(app_config_path())
                                   << "'; " << (kept.empty() ? "it could not be moved aside" : "it was kept as '" + kept + "'")
                                   << std::endl;
    }
    const bool reads_shipped_config = config_copy.empty() || !platform::exists(config_copy);
    const bool config_loaded = app_config().load(app_config_path());
    if (!config_loaded)
        error_log.default_stream() << "Cannot load application configuration file" << std::endl;
    // A damaged game file is told as a player's is (a missing one is no damage): one that does
    // not read, or holds no setting at all, as an emptied one.
    const bool config_empty = config_loaded && app_config().empty();
    if (reads_shipped_config && (!config_loaded || config_empty || !app_config().read_problem().empty()) &&
        platform::exists(app_config_path())) {
        const std::string problem = config_empty ? std::string("it holds no settings") : app_config().read_problem();
        tell_about_file(productName, "The configuration file \"" + platform::to_system_path(app_config_path()) +
                                         "\" is damaged and cannot be read" +
                                         (problem.empty() ? std::string() : " (" + problem + ")") +
                                         ".\n\nThe game goes on with the default settings for what it could not "
                                         "read. Install the game again to mend it.");
    }
    if (app_config().load_values() && app_config().save(app_config_path()))
        record_copy_source(app_config_path());
    Lumo::GetCrashCatcher().reportServer = config_report_server();

    // What the load found is taken before the first-run options' load starts afresh.
    const bool own_file_read = user_config().load(user_config_path());
    const std::string damage = user_config().damage();
    const std::string kept = user_config().damaged_copy_kept();
    const std::string backup_kept = user_config().backup_kept();
    if (!own_file_read && !user_config().load(second_user_config_path()))
        error_log.default_stream() << "Cannot load user configuration file" << std::endl;
    if (!damage.empty()) {
        const std::string file = platform::to_system_path(writable_copy_path(user_config_path()));
        // A file cut short by a syntax error keeps the options read before it.
        const std::string options =
            user_config().restored_from_backup() ? "the options were read from its backup \"" + file + ".bak\""
            : own_file_read && !user_config().empty()
                ? std::string("the options read before the damage were kept and the others start from their defaults")
                : std::string("the options start from their defaults");
        tell_about_file(productName,
                        "The options file \"" + file + "\" is damaged (" + damage + ").\n\n" +
                            (kept.empty() ? "It could not be moved aside and stays where it is; " + options +
                                                " and are not saved over it."
                                          : "It was kept as \"" + platform::to_system_path(kept) + "\", and " +
                                                options + ".") +
                            (backup_kept.empty() ? std::string() : "\n\n" + backup_kept));
    }
    user_config().load_values();
    user_config_loaded_ = true;
    // Written back at every start, so a missing file is made; its ".bak" is the file as this
    // run found it, however often the run saves.
    save_user_config();

    const float dt = config_dt();
    update_step_ms_ = std::max<std::int64_t>(static_cast<std::int64_t>(dt * 1000.0 + 0.5), 1);

    Lumo::LumoAppBase::Initialize();

    screens_ = screen_system();
    TandryVisualHoldersManager::set_instance(config_use_visual_property_holders() ? &visual_holders_ : nullptr);
    registry_.add(common_property_manager_id, properties_path_);
    registry_.add(lang_property_manager_id, language_properties_path_);
    // Decoded sounds are kept only where the program may write (the program's own folder never
    // is); without a writable root nothing is cached.
    if (auto* sound = dynamic_cast<Lumo::DSoundManager*>(soundManager.get()))
        sound->SetCacheFolder(writable_copy_path(user_file_path("cached")));
}

void App::save_user_config() {
    if (user_config().save(user_config_path())) {
        user_config_failure_told_ = false;
        return;
    }
    if (user_config_failure_told_)
        return;
    user_config_failure_told_ = true;
    const std::string target = writable_copy_path(user_config_path());
    if (target.empty()) {
        // No file was to be written, so none is named.
        const std::string why = user_folder_problem_.empty() ? std::string() : " (" + user_folder_problem_ + ")";
        tell_about_file(productName, "The options could not be saved: " + user_config().save_problem() + why +
                                         ".\n\nThe options are not kept after the game ends.");
        return;
    }
    tell_about_file(productName, "The options file \"" + platform::to_system_path(target) + "\" could not be saved (" +
                                     user_config().save_problem() + ").\n\n" +
                                     (platform::exists(target) ? "The previous file was kept, and the game goes on."
                                                               : "The options are not kept after the game ends."));
}

void App::CreateMainWindow() {
    Lumo::LumoAppBase::CreateMainWindow();
    const platform::WindowId window = mainWindow;
    if (window == 0)
        return;
    // Runs again on every screen-mode change, each time on the new window.
    platform::set_window_proc(window, &app_window_proc);
    window_subclassed_ = true;
    platform::track_mouse(window, platform::track::Hover | platform::track::Leave, -1);
    if (windowed)
        centre_window(window);
}

void App::centre_window(platform::WindowId window) {
    const platform::Size desktop = platform::desktop_size();
    const platform::Size client = platform::window_shown_size(window);
    const platform::FrameInsets frame = platform::window_frame(window);
    const int outer_width = client.width + frame.left + frame.right;
    const int outer_height = client.height + frame.top + frame.bottom;
    const int x = (desktop.width - outer_width) / 2;
    const int y = (desktop.height - outer_height) / 2;
    platform::set_window_position(window, platform::Point{x + frame.left, y + frame.top});
}

void App::RunMainLoop() { Lumo::LumoAppBase::RunMainLoop(); }

bool App::RunOneUpdate() {
    Lumo::LumoAppBase::RunOneUpdate();
    tick();
    const std::uint32_t now = platform::tick_count();
    if (!IsActive()) {
        if (!inactive_since_)
            inactive_since_ = now;
        if (now - *inactive_since_ > idle_after_ms)
            platform::sleep_ms(idle_sleep_ms);
    } else {
        inactive_since_.reset();
    }
    return true;
}

void App::tick() {
    ProfileNode scope("App_Impl_::tick()");
    frame_stats_.tick();
    frame_stats_.frame_timer().restart();
    // A demo repeats updates, not time: its steps run with the updates (UpdateOnce).
    if (!DemoRunning()) {
        const std::int64_t now = clock_.elapsed_ms();
        std::int64_t delta = now - last_clock_ms_;
        if (accumulated_ms_ + delta >= update_step_ms_) {
            if (update_step_ms_ <= std::numeric_limits<std::int64_t>::max() / max_steps_per_tick)
                delta = std::min(delta, max_steps_per_tick * update_step_ms_);
            accumulated_ms_ += delta;
            last_clock_ms_ = now;
        }
        while (accumulated_ms_ >= update_step_ms_) {
            accumulated_ms_ -= update_step_ms_;
            step();
        }
    }
    if (should_quit())
        Shutdown();
}

void App::step() {
    // Every step starts from the default floating-point state, whatever a library left.
    std::fesetenv(FE_DFL_ENV);
    // Messages queued while these are applied wait for the next step.
    applying_.swap(queued_);
    queued_.clear();
    if (screens_) {
        for (const MessageEntry& entry : applying_) {
            // Presses meant for the screens before a handover (DropPressesThroughNextUpdate).
            if (DroppingPresses() && Lumo::IsPressMessage(entry.message()))
                continue;
            screens_->process_message(entry.message(), static_cast<std::int32_t>(entry.wparam()),
                                      static_cast<std::int32_t>(entry.lparam()));
        }
    }
    applying_.clear();
    if (screens_)
        screens_->calculate();
}

void App::DropQueuedPresses() {
    Lumo::LumoAppBase::DropQueuedPresses();
    std::erase_if(queued_, [](const MessageEntry& entry) { return Lumo::IsPressMessage(entry.message()); });
}

void App::UpdateOnce() {
    Lumo::LumoAppBase::UpdateOnce();
    // After the shutdown the screens step no more, as the main loop then ticks no more.
    if (!DemoRunning() || shutdown)
        return;
    // Each update stands for its frame time, on the recording's run and on the playback's
    // alike, however fast the playback goes; the hover notice is timed the same way, since
    // the window system's own one follows the real clock and is not logged.
    demo_accumulated_ms_ += std::max(frameTime, 1);
    while (demo_accumulated_ms_ >= update_step_ms_) {
        demo_accumulated_ms_ -= update_step_ms_;
        step();
        step_demo_hover();
    }
    if (should_quit())
        Shutdown();
}

void App::step_demo_hover() {
    if (demo_hover_sent_ || !mouseInWindow)
        return;
    demo_mouse_rest_ms_ += update_step_ms_;
    const int hover_ms = config_mouse_hover_time();
    const std::int64_t due_ms = hover_ms > 0 ? hover_ms : platform::system_hover_time_ms;
    if (demo_mouse_rest_ms_ < due_ms)
        return;
    demo_hover_sent_ = true;
    if (screens_ && !layout_editor_hooks().holders_overlay_shown())
        screens_->process_message(msg::MouseHover, 0, static_cast<std::int32_t>(demo_mouse_at_));
}

void App::OnDemoInput(const platform::Message& message) {
    if (message.code == msg::MouseMove) {
        demo_mouse_at_ = message.lparam;
        demo_mouse_rest_ms_ = 0;
        demo_hover_sent_ = false;
    }
    // The Ctrl key as the log has it: the real keyboard steers only the playback.
    if ((message.code == msg::KeyDown || message.code == msg::KeyUp) && message.wparam == platform::vk::Control)
        demo_ctrl_down_ = message.code == msg::KeyDown;
    if (message.code == msg::KeyDown)
        editor_key_down(static_cast<std::uint32_t>(message.wparam), demo_ctrl_down_);
    LayoutEditorHooks& editor = layout_editor_hooks();
    const MessageEntry entry(message.code, static_cast<std::uint32_t>(message.wparam),
                             static_cast<std::uint32_t>(message.lparam));
    if (screens_ && !editor.keeps_input(message.code, entry.wparam(), entry.lparam()) &&
        !editor.holders_overlay_shown())
        queued_.push_back(entry);
}

void App::editor_key_down(std::uint32_t key, bool ctrl) {
    LayoutEditorHooks& editor = layout_editor_hooks();
    if (key == platform::vk::F9)
        editor.toggle_property_window();
    else if (key == 'H' && ctrl && TandryVisualHoldersManager::instance())
        editor.toggle_holders_overlay();
}

void App::rearm_hover(platform::WindowId window) {
    platform::track_mouse(window, platform::track::Hover, config_mouse_hover_time());
}

platform::LResult App::window_proc(platform::WindowId window, std::uint32_t message, platform::WParam wparam,
                                   platform::LParam lparam) {
    // The veto comes before the framework's procedure, which would queue the close.
    if (message == msg::Close && wparam == 0 && !can_close())
        return 0;
    const platform::LResult result = Lumo::LumoAppBase::LumoWindowProc(window, message, wparam, lparam);
    LayoutEditorHooks& editor = layout_editor_hooks();
    switch (message) {
    case msg::MouseMove:
    case msg::MouseLeave:
        rearm_hover(window);
        break;
    case msg::MouseHover:
        if (screens_ && !editor.holders_overlay_shown() && !DemoRunning())
            screens_->process_message(message, static_cast<std::int32_t>(wparam), static_cast<std::int32_t>(lparam));
        break;
    case msg::KeyDown:
        // Under a demo the editor's keys come through OnDemoInput, as logged.
        if (!DemoRunning())
            editor_key_down(static_cast<std::uint32_t>(wparam), ctrlDown);
        break;
    default:
        break;
    }
    // Under a demo the logged input comes through OnDemoInput, which the editor sees there.
    if (DemoRunning() && is_demo_logged_input(message))
        return result;
    const MessageEntry entry(message, static_cast<std::uint32_t>(wparam), static_cast<std::uint32_t>(lparam));
    // The editor sees every input message, so that it can follow a press on its own window.
    const bool editor_keeps = is_screen_input(message) && editor.keeps_input(message, entry.wparam(), entry.lparam());
    if (screens_ && is_screen_input(message) && !editor_keeps && !editor.holders_overlay_shown())
        queued_.push_back(entry);
    return result;
}

}  // namespace tovek::tandry
