#pragma once
// The application class of the in-house layer, over the framework's application. It owns the
// library's state of its run (library_state.h), reads the application and user configuration
// before the framework starts, installs the in-house resource manager and the property-manager
// registry, subclasses the main window to queue its input for the screens (and to handle the
// layout editor's keys), and runs a fixed-step tick that hands the queued messages to the
// screen system and calculates the screen stack.
//
// The program's application derives from it, supplies the screen system and the quit
// condition, and may veto closing the window.
//
//     class GameApp : public tandry::App {
//         tandry::ScreenSystem* screen_system() override { return &screens_; }
//         bool should_quit() override { return screens_.empty() && screens_.requests_empty(); }
//     };
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "foundation/frame_stats.h"
#include "foundation/helpers.h"
#include "framework/app/LumoAppBase.h"
#include "tandry/base/library_state.h"
#include "tandry/base/message_entry.h"
#include "tandry/app/app_layout_editor.h"
#include "tandry/properties/property_manager_registry.h"

namespace tovek::tandry {

class ResourceManager;
class ScreenSystem;

// The window procedure the application puts on its main window.
platform::LResult app_window_proc(platform::WindowId window, std::uint32_t message, platform::WParam wparam,
                                  platform::LParam lparam);

class App : public Lumo::LumoAppBase {
public:
    // The update step before Initialize reads the configuration.
    static constexpr std::int64_t initial_update_step_ms = 10;

    App();
    // Puts the framework's window procedure back, takes the widgets left in the widget manager
    // out of it (their controls own them) and saves the user configuration.
    //
    // The user configuration is the player's own file: a damaged one that is kept aside (the
    // options then start from their defaults) and a save that fails are told in a box.
    ~App() override;

    void Initialize() override;
    // Also an error line of the log.
    void ReportProblem(const std::string& text) override;
    void CreateMainWindow() override;
    void RunMainLoop() override;
    bool RunOneUpdate() override;

    // Asked after every tick; true shuts the application down.
    virtual bool should_quit() = 0;
    virtual ScreenSystem* screen_system() = 0;
    // Whether a close request of the window may close it.
    virtual bool can_close() { return true; }

    // The library's state of this run: its settings, configuration, skins, registries and
    // seams (library_state.h).
    LibraryState& library_state() { return state_.state(); }
    ResourceManager* resource_manager() const { return resources_; }
    std::int64_t update_step_ms() const { return update_step_ms_; }
    void set_properties_path(const std::string& path) { properties_path_ = path; }
    void set_language_properties_path(const std::string& path) { language_properties_path_ = path; }
    // Used by the configuration paths, which are built at their first use.
    void set_config_name(const std::string& name) { config_name_ = name; }
    // The folder whose "config" folder holds the application's configuration and the first-run
    // options; the program's own folder unless set (an installed program keeps its data, these
    // files with it, in a folder of its own). Also used by the paths, built at their first use.
    void set_config_folder(const std::string& folder) { config_folder_ = folder; }
    // Why there is no folder for the player's own files, when the application sets no writable
    // root: the box that says the options cannot be saved tells it.
    void set_user_folder_problem(const std::string& problem) { user_folder_problem_ = problem; }
    double frames_per_second() const { return frame_stats_.fps(); }

    const std::string& config_folder();
    const std::string& app_config_path();
    const std::string& user_config_path();
    const std::string& second_user_config_path();

    // The window procedure's work (app_window_proc finds the application and calls this).
    platform::LResult window_proc(platform::WindowId window, std::uint32_t message, platform::WParam wparam,
                                  platform::LParam lparam);
    // Messages waiting for the next update step.
    const std::deque<MessageEntry>& queued_messages() const { return queued_; }
    // The fixed-step tick: applies the queued messages and calculates the screens once per
    // elapsed step, at most five steps a call; the time beyond is dropped. While a demo is
    // recorded or played back the steps run with the framework's updates instead, each update
    // counting as its frame time, and the input the demo logs reaches the screens through
    // OnDemoInput, so that a playback repeats the recording step for step.
    void tick();
    void UpdateOnce() override;
    void OnDemoInput(const platform::Message& message) override;

protected:
    // The framework's queue, and the presses queued for the screens.
    void DropQueuedPresses() override;

private:
    // One step: the queued messages to the screens, then the screens' calculation.
    void step();
    // Under a demo: the hover notice once the mouse has rested for the hover time of steps.
    void step_demo_hover();
    // F9 and Ctrl+H: the live layout editor's property window and holders overlay.
    void editor_key_down(std::uint32_t key, bool ctrl);
    void rearm_hover(platform::WindowId window);
    void centre_window(platform::WindowId window);
    // Saves the user configuration; a failure is told to the player once, until a save works.
    void save_user_config();

    // The start-up state taken over (what the program set before), in use while the application
    // lives, or the state a test put in use; it goes after everything else of the application.
    LibraryState::OfRun state_;
    ScreenSystem* screens_ = nullptr;
    ResourceManager* resources_ = nullptr;
    bool base_deletes_resources_ = false;
    PropertyManagerRegistry registry_;
    AppVisualHoldersManager visual_holders_;
    // The time the application has been inactive, from when it became inactive.
    std::optional<std::uint32_t> inactive_since_;
    TickTimer clock_;
    std::int64_t update_step_ms_ = initial_update_step_ms;
    std::int64_t accumulated_ms_ = 0;
    std::int64_t last_clock_ms_ = 0;
    std::int64_t demo_accumulated_ms_ = 0;
    std::int64_t demo_mouse_rest_ms_ = 0;
    bool demo_hover_sent_ = true;
    bool demo_ctrl_down_ = false;
    platform::LParam demo_mouse_at_ = 0;
    FrameStats frame_stats_;
    bool window_subclassed_ = false;
    // Initialize read the user configuration, so there is something to save.
    bool user_config_loaded_ = false;
    bool user_config_failure_told_ = false;
    std::string config_name_ = "config";
    std::string config_folder_;
    std::string user_folder_problem_;
    std::string properties_path_ = "xml/properties.xml";
    std::string language_properties_path_;
    std::deque<MessageEntry> queued_;
    std::deque<MessageEntry> applying_;
    std::optional<std::string> app_config_path_;
    std::optional<std::string> user_config_path_;
    std::optional<std::string> second_user_config_path_;
};

}  // namespace tovek::tandry
