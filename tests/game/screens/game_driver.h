#pragma once
// The game driver of the screen tests: the game's application started headless on a copy of
// the built sample game folder (to which a test may add files) through the program's own
// entry, on a manual clock, with per-user folders of the test's own. It steps the game update by update, clicks and
// types through the headless window (the demo-run harness's input helpers), and tells which screens lie on the stack
// and what the last frame shows.
//
//     game_screens_test::GameDriver game;
//     game.start(GameDriver::plain_base);
//     game.run(30);
//     game.click(400, 300);
//     EXPECT_TRUE(game.run_until([&] { return game.top<MainMenuScreen>() != nullptr; }));
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/media/AppMediaServices.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/entry.h"
#include "game/shell/app.h"
#include "game/world/session.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/presentation.h"
#include "platform/video.h"
#include "platform/virtual_keys.h"
#include "tandry/base/writable_copy.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tandry/properties/tandry_property_manager.h"
#include "tandry/screens/basic_screen.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/game/screens/built_game_folder.h"
#include "tests/support/demo_run.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/fresh_library_state.h"

namespace game_screens_test {

// Every test program that includes this header keeps its per-user folders in a sandbox.
inline ::testing::Environment* const sandbox_environment =
    ::testing::AddGlobalTestEnvironment(new game_app_test::SandboxEnvironment);

// What the application configuration says.
struct DriverConfiguration {
    bool show_load_progress = false;
    bool custom_cursor = false;
    bool cheats_enabled = false;
};

class GameDriver {
public:
    // A black first screen in place of the front end, under the screens a test pushes (the
    // game ends when no screen is left).
    static std::unique_ptr<tovek::tandry::BasicScreen> plain_base(tovek::harvora::App& app) {
        return std::make_unique<game_app_test::FillScreen>(app, 0xFF000000u);
    }
    using FirstScreen = std::function<std::unique_ptr<tovek::tandry::BasicScreen>(tovek::harvora::App&)>;

    GameDriver() {
        copy_game_folder();
        game_app_test::SandboxEnvironment::wipe();
        platform::stop_video();
        started_video_ = platform::start_video(platform::Backend::Headless);
        Lumo::SetAppMedia(&media_);
    }
    ~GameDriver() {
        stop();
        Lumo::SetAppMedia(nullptr);
        platform::stop_video();
        platform::set_current_directory(working_folder_);
    }
    GameDriver(const GameDriver&) = delete;
    GameDriver& operator=(const GameDriver&) = delete;

    // The copy of the sample game folder, where the program lies.
    const std::string& game_folder() const { return folder_.path(); }
    // A file added to the game folder (its folders made).
    void write(const std::string& relative, const std::string& bytes) {
        folder_.write(relative, bytes);
        platform::forget_resolved_paths();
    }
    void write_png(const std::string& relative, const displaytest::Picture& picture) {
        std::filesystem::create_directories(std::filesystem::path(folder_.file(relative)).parent_path());
        displaytest::WritePng(folder_.file(relative), picture);
        platform::forget_resolved_paths();
    }

    // The entry's start-up on the sample game folder; an empty first screen gives the game's
    // own front end (logos or main menu).
    void start(FirstScreen first_screen = {}, DriverConfiguration configuration = {}) {
        ASSERT_TRUE(started_video_);
        tovek::harvora::EntrySettings settings;
        settings.program_folder = game_folder();
        if (first_screen)
            settings.first_screen = std::move(first_screen);
        entry_ = std::make_unique<tovek::harvora::GameEntry>(std::move(settings));
        app_ = std::make_unique<tovek::harvora::App>(game_folder());
        game_app_test::prepare_app(*app_);
        configure(configuration);
        entry_->start(*app_);
        ASSERT_FALSE(entry_->failed());
        // The window has the focus, as a player's has: an application in the background rests
        // between its updates once 5 s have passed, which would run the test clock ahead by
        // however long the loading on worker threads took.
        test_support::Inject(*app_, platform::RawFocus{true});
    }

    // The entry's shutdown and the application's end (also when the test did not call it).
    void stop() {
        if (!app_)
            return;
        entry_->shut_down(*app_);
        app_.reset();
        entry_.reset();
    }

    tovek::harvora::App& app() { return *app_; }
    tovek::harvora::GameEntry& entry() { return *entry_; }
    tovek::harvora::GameSession& session() { return *entry_->session(); }
    tovek::harvora::ZedaScreenSystem& screens() { return app_->zeda_screen_system(); }

    // One update of the main loop, 10 ms later, and the frame after it drawn (unless a run looks
    // at the screens' state alone: no frame is then drawn, at a fraction of the cost).
    void step(bool drawn = true) {
        clock_.advance_ms(10);
        app_->RunOneUpdate();
        if (drawn)
            app_->DrawFrame();
    }
    void run(int updates) {
        for (int i = 0; i < updates; ++i)
            step();
    }
    void run_undrawn(int updates) {
        for (int i = 0; i < updates; ++i)
            step(false);
    }
    // Updates until the condition holds (checked before each); false when it did not within the limit.
    bool run_until(const std::function<bool()>& condition, int limit = 3000) {
        for (int i = 0; i < limit; ++i) {
            if (condition())
                return true;
            step();
        }
        return condition();
    }

    // Sets a property of the language (or the common) manager, making the group and the key
    // when missing; the property's updaters run.
    static void set_language_property(const std::string& group, const std::string& key, const std::string& value,
                                      bool common = false) {
        tovek::tandry::TandryPropertyHolder holder(group, common);
        holder.get_string(key, value);
        tovek::tandry::TandryPropertyManager* manager =
            common ? tovek::tandry::common_property_manager() : tovek::tandry::lang_property_manager();
        tovek::properties::Properties* properties = manager->find_properties(group);
        ASSERT_NE(properties, nullptr);
        properties->find_property(key)->set_value(value);
    }
    // Every attribute of a property document's elements (below its root, "root/a/b" for
    // <root><a><b .../></a></root>) set as above.
    void set_properties(const std::string& xml, bool common) {
        write("test_properties.xml", xml);
        tovek::tandry::xml::XmlNodeReader document(folder_.file("test_properties.xml"));
        ASSERT_FALSE(document.nodes().empty());
        for (const tovek::tandry::xml::NodePtr& root : document.nodes())
            set_node_properties(*root, root->name, common);
    }

    tovek::tandry::screens::Screen* top_screen() { return screens().top_screen(); }
    template <class Screen>
    Screen* top() {
        return dynamic_cast<Screen*>(top_screen());
    }
    std::size_t stack_size() { return screens().stack().size(); }

    void click(int x, int y) { test_support::Click(*app_, x, y); }
    void move_mouse(int x, int y) { test_support::MoveMouse(*app_, x, y); }
    void press(std::uint8_t key) { test_support::TypeKey(*app_, key); }
    // Each character typed as its key and its text.
    void type_text(const std::string& text) {
        for (char c : text) {
            const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            test_support::TypeKey(*app_, static_cast<std::uint8_t>(upper), c);
        }
    }

    // The whole widget tree drawn anew and presented: the window's pixels (RGB, top row first).
    std::vector<std::uint32_t> frame() {
        app_->widgetManager->MarkTreeDirty();
        app_->widgetManager->DrawWidgetTree();
        app_->RedrawScreen(nullptr);
        std::optional<platform::Frame> presented = platform::last_presented_frame(app_->mainWindow);
        if (!presented)
            return {};
        std::vector<std::uint32_t> pixels = std::move(presented->argb);
        for (std::uint32_t& pixel : pixels)
            pixel &= 0xFFFFFFu;
        return pixels;
    }
    std::uint32_t pixel(const std::vector<std::uint32_t>& frame, int x, int y) const {
        return frame.at(static_cast<std::size_t>(y) * app_->width + x);
    }

private:
    static void set_node_properties(const tovek::tandry::xml::Node& node, const std::string& group, bool common) {
        for (const tovek::tandry::xml::Attribute& attribute : node.attributes)
            set_language_property(group, attribute.name(), tovek::tandry::narrow_text(attribute.value()), common);
        for (const tovek::tandry::xml::NodePtr& child : node.children)
            set_node_properties(*child, group + "/" + child->name, common);
    }

    void copy_game_folder() { copy_built_game_folder(folder_.path()); }

    // The application configuration's writable copy (the shipped one stays as it is) and the
    // user's options.
    void configure(const DriverConfiguration& configuration) {
        const std::string app_copy = tovek::tandry::writable_copy_path(app_->app_config_path());
        tovek::create_file_directories(app_copy);
        platform::write_file_atomic(app_copy,
                                    std::string("<root><app dt=\"0.01\" use_visual_property_holders=\"false\"/>"
                                                "<debug show_load_progress=\"") +
                                        (configuration.show_load_progress ? "true" : "false") +
                                        "\" cheats_enabled=\"" + (configuration.cheats_enabled ? "true" : "false") +
                                        "\"/></root>");
        const std::string user = app_->user_config_path();
        tovek::create_file_directories(user);
        platform::write_file_atomic(user, std::string("<root><options custom_cursor=\"") +
                                              (configuration.custom_cursor ? "true" : "false") +
                                              "\" full_screen=\"false\" acceleration=\"false\" music_volume=\"40\" "
                                              "sound_volume=\"70\"/></root>");
        // Written as by hand: without the check a run before may have left beside it.
        platform::remove_file(user + ".check");
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder folder_{"harvora-screens-game"};
    Lumo::MediaServices media_;
    bool started_video_ = false;
    std::string working_folder_ = platform::current_directory();
    platform::ManualClock clock_{9'000'000'000};
    platform::ScopedClock scoped_clock_{clock_};
    std::unique_ptr<tovek::harvora::GameEntry> entry_;
    std::unique_ptr<tovek::harvora::App> app_;
};

}  // namespace game_screens_test
