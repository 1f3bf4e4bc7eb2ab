#pragma once
// The program's start-up and shutdown as a whole. run() is the program: it checks the
// installation ("play.url" beside the program), silences the log, makes the application and
// starts it, runs the main loop and shuts down in order. Programs that make and run the
// application themselves (the tests' recorded runs) call start() and shut_down() around their
// own main loop.
//
//     GameEntry entry({.first_screen = make_first_screen});
//     return entry.run();          // 0 after a normal end, 1 otherwise
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tovek::tandry {
class BasicScreen;
}

namespace tovek::harvora {

class App;
class GameSession;

struct EntrySettings {
    // The program's folder: "play.url" is looked for there, "xml.pak" read from there, and it
    // becomes the working folder. Empty: the game folder found from the executable's folder
    // (game_folder.h).
    std::string program_folder;
    // Makes the application on the program's folder; a plain App unless given.
    std::function<std::unique_ptr<App>(const std::string& program_folder)> make_app;
    // Makes the first screen, which is pushed before the main loop runs and kept until the
    // shutdown (a null screen: nothing is pushed). Without a maker the game's front end comes
    // first: the logos and the loading screen with "debug/@show_load_progress", else the main
    // menu.
    std::function<std::unique_ptr<tandry::BasicScreen>(App&)> first_screen;
    // Told the name of every start-up and shutdown step as it begins.
    std::function<void(std::string_view step)> on_step;
};

class GameEntry {
public:
    // The exit codes.
    static constexpr int exit_normal = 0;
    static constexpr int exit_failed = 1;

    explicit GameEntry(EntrySettings settings);
    // Takes out the live layout editor that start() installed.
    ~GameEntry();
    GameEntry(const GameEntry&) = delete;
    GameEntry& operator=(const GameEntry&) = delete;

    // The whole program. Without "play.url" beside the program a box says the installation is
    // damaged and nothing else happens. An exception of any kind out of the property files,
    // the skins, the options, the first screen, the menu music or the main loop is shown in
    // the error report box (a standard exception's text under its class name, anything else
    // under its type), the whole shutdown runs and the result is 1; exceptions out of the
    // application's initialisation pass on.
    int run();

    // "play.url" lies in the program's folder; the box when it does not.
    bool installation_present();
    // Closes the log's levels: every kind in optimised builds, the information messages
    // elsewhere (errors and warnings are kept while developing). Then reads the log's filter
    // file, which may open channels again; a line of it that cannot be read ends the reading
    // (the lines before it stay applied) and is named on standard error.
    static void silence_log();
    // The start-up of a made application: its initialisation, the window icon, the per-user
    // folders (with the temporary files of saves cut short removed), the property files, the
    // skins, the options, the title, the first screen and the menu music.
    void start(App& app);
    // The main loop (unless start failed).
    void run_main_loop(App& app);
    // The shutdown after the main loop, up to the application's end, which is the caller's:
    // the skins' picture caches, the screens, the window mode kept as the next start's, the
    // game's picture cache, the high-score tables, the address of "play.url" opened when it is
    // a web address (https), and the end of the game session (which saves the current user's
    // data and game).
    void shut_down(App& app);

    // Whether an exception out of the first screen, the music or the main loop was reported.
    bool failed() const { return failed_; }
    // The game session, from the start-up's step "session" to the end of the shutdown.
    GameSession* session() const { return session_.get(); }

private:
    void step(std::string_view name) const;
    // Runs the work; an exception is reported, the application shut down and failed() set.
    template <class Work>
    void guarded(App& app, Work work);
    // The place where the in-house libraries that plug into the application are installed:
    // the live layout editor's hooks (tandry/editor) and the mesh-animation player (tandry/a3d).
    void install_library_hooks(App& app);
    void load_property_files(App& app);
    // Removes the temporary files that saves of ended runs left (platform/files.h).
    void remove_stale_temporaries(App& app);
    void create_skins(App& app);
    void open_play_url() const;

    EntrySettings settings_;
    std::string program_folder_;
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<tandry::BasicScreen> first_screen_;
    // The live layout editor was installed by this entry: it is removed when the entry goes.
    bool layout_editor_installed_ = false;
    bool failed_ = false;
};

}  // namespace tovek::harvora
