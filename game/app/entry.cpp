#include "game/app/entry.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <ostream>
#include <typeinfo>

#include "foundation/error_report.h"
#include "foundation/exception.h"
#include "foundation/log.h"
#include "foundation/log_filter.h"
#include "foundation/log_levels.h"
#include "framework/app/crash/CrashCatcher.h"
#include "framework/base/AppDataFolders.h"
#include "framework/raster/TriangleDrawTable.h"
#include "game/app/game_parts.h"
#include "game/app/session_screens.h"
#include "game/base/data_paths.h"
#include "game/base/game_folder.h"
#include "game/base/options.h"
#include "game/base/url_shortcut.h"
#include "game/screens/bugs_loading_screen.h"
#include "game/screens/credits_screen.h"
#include "game/screens/loading_screen.h"
#include "game/screens/logo_screen.h"
#include "game/screens/main_menu_screen.h"
#include "game/shell/app.h"
#include "game/world/game_starter.h"
#include "game/world/session.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/message_pump.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/startup_times.h"
#include "platform/utf8.h"
#include "platform/window.h"
#include "tandry/a3d/mesh_animation_player.h"
#include "tandry/base/path_manager.h"
#include "tandry/base/startup_settings.h"
#include "tandry/controls/control.h"
#include "tandry/editor/layout_editor.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/skin/skin.h"

namespace tovek::harvora {

namespace {

const char* const crash_window_program = "harvora-crash-window";
const char* const app_data_subfolder = "\\Tovek\\Harvora\\";
const char* const icon_file = "data/images/app_icon.png";

// The type of the exception being handled, readable.
std::string current_exception_type() {
    const std::type_info* type = abi::__cxa_current_exception_type();
    if (type == nullptr) return "unknown";
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

// A failure that ends the game is said on standard error, on a line of its own, whatever was
// loading when it came: a box in a window leaves nothing there. The log stays as its levels
// have it (closed unless its filter file opens it).
void tell_failure(App& app, const std::string& text) {
    // One line: a line break within the text becomes a space.
    std::string line = text;
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    app.TellPlayer(line);
}

std::string utf8_of(const std::wstring& text) {
    std::u16string units;
    units.reserve(text.size());
    for (wchar_t c : text) units.push_back(static_cast<char16_t>(c));
    return platform::utf16_to_utf8(units);
}

}  // namespace

GameEntry::GameEntry(EntrySettings settings)
    : settings_(std::move(settings)),
      program_folder_(settings_.program_folder.empty() ? game_folder() : settings_.program_folder) {}

GameEntry::~GameEntry() {
    // After the application went (its end let the property panel and the overlay go through
    // the hooks), or in its place when it never came.
    if (layout_editor_installed_) tandry::remove_layout_editor();
}

void GameEntry::step(std::string_view name) const {
    // Each step of the start is a milestone of HARVORA_STARTUP_TIMES, with the processor time
    // it began at.
    platform::mark_startup(name);
    if (settings_.on_step) settings_.on_step(name);
}

int GameEntry::run() {
    step("installation");
    if (!installation_present()) return exit_failed;
    step("log");
    silence_log();
    step("text_editing");
    tandry::set_static_text_editable(true);
    step("app");
    std::unique_ptr<App> app =
        settings_.make_app ? settings_.make_app(program_folder_) : std::make_unique<App>(program_folder_);
    start(*app);
    run_main_loop(*app);
    shut_down(*app);
    step("app_end");
    app.reset();
    return failed_ ? exit_failed : exit_normal;
}

bool GameEntry::installation_present() {
    if (platform::exists(program_folder_ + "/" + installation_file)) return true;
    platform::show_message_box("Error", "Some files are corrupt. The game may not run. \n\nPlease reinstall the game",
                               platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
    return false;
}

void GameEntry::silence_log() {
#ifdef NDEBUG
    lower_log_limits(all_log_kinds, -2147483647);
#else
    lower_log_limits(log_kind_bit(log_info), -2147483647);
#endif
    // The filter file is read here, before the first message would read it: a line it cannot
    // take ends its reading, which is said on standard error (the log may well be closed), and
    // the game goes on with the lines read before it.
    LogFilterPlace place;
    try {
        read_log_filter_file_once(&place);
    } catch (const Exception&) {
        std::fprintf(stderr,
                     "Harvora: line %d of the log filter file \"%s\" is not understood (\"+=\" or \"-=\"): the "
                     "filter is applied up to it\n",
                     place.line, platform::to_system_path(place.file).c_str());
        std::fflush(stderr);
    }
}

void GameEntry::install_library_hooks(App&) {
    // Before the first skin: skins and screen backgrounds load and play mesh animations
    // through the player.
    tandry::a3d::install_mesh_animation_player();
    // Before the application's initialisation, which publishes the visual holders manager
    // when the configuration turns the editor on: from then on F9 and Ctrl+H reach the live
    // layout editor, whose property panel draws with a system font. With the editor off they
    // do nothing.
    if (!layout_editor_installed_) {
        tandry::install_layout_editor();
        layout_editor_installed_ = true;
    }
}

void GameEntry::start(App& app) {
    if (!settings_.program_folder.empty()) app.changeDirTo = settings_.program_folder;
    // The framework's crash window program ships in the game folder, which an installed
    // program does not share (it looks beside the executable unless told).
    Lumo::GetCrashCatcher().windowProgram = program_folder_ + "/" + crash_window_program;
    install_library_hooks(app);
    step("initialize");
    app.Initialize();
    step("icon");
    app.set_icon_file(icon_file);
    step("data_folder");
    Lumo::SetAppDataSubfolder(app_data_subfolder);
    step("path_postfix");
    std::string postfix = app.companyName + "/" + app.productName + "/";
    if (const std::string& publisher = app.data_paths().publisher_folder(); !publisher.empty()) postfix += publisher + "/";
    tandry::set_path_postfix(postfix);
    step("stale_temporaries");
    remove_stale_temporaries(app);
    // The skins load the fonts and pictures of the archives: a damaged game folder fails here.
    guarded(app, [&] {
        step("properties");
        load_property_files(app);
        step("skins");
        create_skins(app);
        step("options");
        apply_options(app);
        step("title");
        if (tandry::Skin* main_skin = tandry::skin()) {
            app.title = main_skin->text("root/app/@title");
            if (app.mainWindow != 0) platform::set_window_title(app.mainWindow, utf8_of(app.title));
        }
    });
    if (failed_) return;
    step("session");
    // The software rasteriser's drawing variants, before the session and its first screen draw.
    Lumo::InitTriangleDrawTable();
    register_game_starters();
    session_ = std::make_unique<GameSession>(app, default_session_screens(), default_game_parts());
    guarded(app, [&] {
        step("first_screen");
        // The given first screen, else the game's front end: the logos (then the loading
        // screen) with "debug/@show_load_progress", the main menu without.
        if (settings_.first_screen) {
            first_screen_ = settings_.first_screen(app);
            if (first_screen_) app.zeda_screen_system().push_screen(first_screen_.get());
        } else if (show_load_progress()) {
            show_logo_screen(*session_);
        } else {
            show_main_menu(*session_);
        }
        step("menu_music");
        if (app.music_player().load_playlist(menu_play_list_path()))
            app.music_player().play();
        else
            warning_log.default_stream() << "The menu music list '" << menu_play_list_path()
                                         << "' cannot be read: the menus stay silent" << std::endl;
    });
}

void GameEntry::run_main_loop(App& app) {
    if (failed_) return;
    step("run");
    guarded(app, [&] { app.Run(); });
}

template <class Work>
void GameEntry::guarded(App& app, Work work) {
    try {
        work();
        return;
    } catch (const std::exception& e) {
        tell_failure(app, e.what());
        report_exception(e);
    } catch (...) {
        // Anything else thrown is shown the same way: its type names the box.
        const std::string type = current_exception_type();
        const std::string text = "An exception of the type '" + type + "' ended the game.";
        tell_failure(app, text);
        report_error(text.c_str(), type.c_str());
    }
    failed_ = true;
    // A close asked for while the box was up dismissed it: this shutdown is that close. Taken
    // here, it does not end the program at once as a further request would, half way through
    // the shutdown and with the code of a normal end.
    platform::take_pending_close_request();
    // A further close asked for during the shutdown ends the program at once, as after a
    // normal end, but with the failure's code.
    platform::set_close_signal_exit_code(1);
    // The pre-shutdown callbacks run and the settings are kept as after a normal end.
    app.Shutdown();
}

void GameEntry::remove_stale_temporaries(App& app) {
    // Saves cut short by a kill or a crash leave their temporary files beside the files they
    // were to replace: the per-user data folder (the profiles with the players' folders, the
    // options, the caches) and the settings' folder.
    constexpr int data_root_depth = 4;
    int removed = platform::remove_stale_temporaries(app.data_paths().data_root(), data_root_depth);
    const std::string& settings = app.GetSettingsStore().file();
    if (const std::size_t slash = settings.find_last_of("/\\"); slash != std::string::npos)
        removed += platform::remove_stale_temporaries(settings.substr(0, slash));
    if (removed > 0)
        info_log.default_stream() << removed << " temporary files of saves cut short were removed" << std::endl;
}

void GameEntry::load_property_files(App& app) {
    DataPaths& paths = app.data_paths();
    const std::string language_file = paths.language_properties_path();
    app.set_language_properties_path(language_file);
    if (tandry::TandryPropertyManager* manager = tandry::lang_property_manager()) manager->open(language_file);
    const std::string common_file = paths.common_properties_path();
    app.set_properties_path(common_file);
    if (tandry::TandryPropertyManager* manager = tandry::common_property_manager()) manager->open(common_file);
}

void GameEntry::create_skins(App& app) {
    DataPaths& paths = app.data_paths();
    tandry::set_skin_file(paths.skin_file_path());
    tandry::set_language(paths.language_id());
    tandry::set_text_file(paths.text_file_path());
    tandry::set_resource_list(data_folder() + "/resource.xml");
    tandry::set_screen_dimensions(app.width, app.height);
    // With the loading screen the resources load there; without it the common group now.
    if (show_load_progress())
        tandry::create_skin(app.resourceManager);
    else
        tandry::create_skin_and_load(app.resourceManager, "Common");
    tandry::set_common_skin_file(data_folder() + "/common_skin.xml");
    tandry::create_common_skin(app.resourceManager);
}

void GameEntry::shut_down(App& app) {
    step("skin_caches");
    if (tandry::Skin* main_skin = tandry::skin()) main_skin->clear_image_cache();
    if (tandry::Skin* common = tandry::common_skin()) common->clear_image_cache();
    step("screens");
    // The front end's screens in the order they were made, then a given first screen.
    if (session_) {
        release_logo_screen(*session_);
        release_loading_screen(*session_);
        release_main_menu(*session_);
        release_credits_screen(*session_);
        release_bug_loading_screen(*session_);
    }
    first_screen_.reset();
    // The screens are gone: the skins' animations and the texture cache go before the App.
    tandry::a3d::uninstall_mesh_animation_player();
    step("full_screen");
    set_full_screen_option(!app.windowed);
    step("high_scores");
    app.high_scores().save_and_release();
    step("play_url");
    open_play_url();
    // The session saves the current user's data and game as it goes, before the application.
    step("session_end");
    session_.reset();
}

void GameEntry::open_play_url() const { open_url_of_shortcut(program_folder_ + "/" + installation_file); }

}  // namespace tovek::harvora
