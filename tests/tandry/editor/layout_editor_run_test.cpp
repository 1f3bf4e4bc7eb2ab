// A whole run of the fixture application with the layout editor on, recorded headless: the
// overlay moves the button and undoes and redoes it, the panel resizes the image, F9 saves the
// language file's writable copy, and a fresh start shows both changes while the data folder
// stays as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "tests/support/demo_run.h"
#include "tests/tandry/editor/editor_fixture.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;
namespace vk = platform::vk;
namespace fs = std::filesystem;

// This name is both the folder under the application-data root and part of the keys of the files a
// run returns, as in "data/TandryEditorRun/xml/properties_en.xml", so the application and the test
// have to share it.
constexpr const char* run_product = "TandryEditorRun";

using FileMap = std::map<std::string, std::string>;

// Keys are paths relative to the folder with forward slashes, values are whole file contents, so
// two maps are equal only when the same files hold the same bytes. Entries that are not regular
// files are passed over. A folder that cannot be opened gives an empty map, because the iterator
// made with an error code is then the end iterator.
FileMap files_under(const fs::path& folder) {
    FileMap files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
        if (!entry.is_regular_file(error)) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), folder, error).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// What a run tells the test: the data folder's files as written and as left, and what the
// script saw.
struct RunRecord {
    FileMap data_written;
    FileMap data_left;
    std::vector<std::string> notes;
};
// The demo run builds the application through a factory, which leaves no way to hand it the
// record, so it goes through this pointer. SetUp points it at the fixture's record and TearDown
// clears it; the application writes only while it is set.
RunRecord* current_record = nullptr;

// The fixture application as a program starts it: the data folder (the working folder the run
// gives) gets the fixture's files, the user's files go to the application-data folder, and the
// application configuration there turns the editor on.
class EditorRunApp : public editor_test::EditorFixtureApp {
public:
    EditorRunApp() {
        productName = run_product;
        width = editor_test::fixture_width;
        height = editor_test::fixture_height;
        want3D = false;
    }
    ~EditorRunApp() override {
        // Taken in the destructor so that whatever the application writes during its run is
        // counted. The body runs before the members go, so data_folder_ is still valid here.
        if (current_record) current_record->data_left = data_files();
    }
    void Initialize() override {
        data_folder_ = changeDirTo;
        // The fixture's files are written and listed before App::Initialize, so data_written shows
        // the folder before the application has worked with it.
        editor_test::write_fixture_data(data_folder_);
        // A data folder holds the data only: the run's own folders beside it are not its files.
        if (current_record) current_record->data_written = data_files();
        const char* data_home = std::getenv("XDG_DATA_HOME");
        // The writable root is set before the configuration's path is asked for, and the
        // configuration is written before App::Initialize, since it is what turns the editor on
        // for this run.
        set_writable_root(std::string(data_home ? data_home : "") + "/" + run_product);
        const std::string config = writable_copy_path(app_config_path());
        tovek::create_file_directories(config);
        platform::write_file_atomic(config, R"(<root><app dt="0.01" use_visual_property_holders="true"/></root>)");
        set_language_properties_path("xml/properties_en.xml");
        App::Initialize();
        open_fixture_screen();
    }

private:
    FileMap data_files() const {
        // Names that begin with config/, data/ or run/ are dropped: "xml/properties_en.xml" stays,
        // "data/TandryEditorRun/xml/properties_en.xml" goes. Without this the files saved by F9
        // would count as changes to the data folder.
        FileMap files = files_under(data_folder_);
        for (auto it = files.begin(); it != files.end();) {
            const bool run_folder = it->first.rfind("config/", 0) == 0 || it->first.rfind("data/", 0) == 0 ||
                                    it->first.rfind("run/", 0) == 0;
            // erase gives the iterator after the removed entry, so the loop steps forward itself
            // only when the entry is kept.
            it = run_folder ? files.erase(it) : std::next(it);
        }
        return files;
    }
    std::string data_folder_;
};

class LayoutEditorRun : public ::testing::Test {
protected:
    void SetUp() override {
        Lumo::SetAppMedia(&media_);
        // The editor is installed before a run starts, with a small fixture font for the panel so
        // that the compared picture depends on the fixture's glyphs.
        LayoutEditorSettings settings;
        settings.panel_font = [] { return editor_test::make_tiny_font("tiny_widths.txt"); };
        install_layout_editor(settings);
        current_record = &record_;
    }
    void TearDown() override {
        // The pointer is cleared before the fixture and its record_ are destroyed, so it never
        // points at a dead record.
        current_record = nullptr;
        remove_layout_editor();
        Lumo::SetAppMedia(nullptr);
    }

    // Declared first, so it is built before the other members and destroyed after them.
    tandry_test::FreshLibraryState fresh_state_;
    Lumo::MediaServices media_;
    RunRecord record_;
    test_support::TempFolder temp_{"harvora-editor-run"};
};

// The modifiers are passed by the caller and not worked out from earlier keys, so every event has
// to state what is held at that moment: Control's own press carries ctrl, its release carries
// none.
void key(Lumo::LumoAppBase& app, std::uint8_t code, bool down, platform::Modifiers mods) {
    test_support::Inject(app, platform::RawKey{code, down, mods, platform::KeyLocation::Standard});
}

// The cast to a reference throws std::bad_cast if the run holds another kind of application.
EditorRunApp& fixture_app(Lumo::LumoAppBase& app) { return dynamic_cast<EditorRunApp&>(app); }

TEST_F(LayoutEditorRun, TheOverlayAndThePanelEditTheScreenAndAFreshStartShowsTheChanges) {
    // The second flag is Control and the first is Shift, as the two values together show.
    const platform::Modifiers ctrl{false, true, false};
    const platform::Modifiers ctrl_shift{true, true, false};
    // The picture is taken inside the script, while the application is there to draw it, and
    // compared after the run.
    displaytest::Picture edited;
    // The script: the update after which each step's input is given.
    std::map<int, std::function<void(Lumo::LumoAppBase&)>> steps = {
        {20, [&](Lumo::LumoAppBase& app) { key(app, vk::Control, true, ctrl); }},
        {22, [&](Lumo::LumoAppBase& app) { key(app, 'H', true, ctrl); key(app, 'H', false, ctrl); }},
        {24, [&](Lumo::LumoAppBase& app) { key(app, vk::Control, false, {}); }},
        // The button lies at (200, 120): pressed at (205, 122), released at (235, 112).
        {30, [](Lumo::LumoAppBase& app) { test_support::MoveMouse(app, 205, 122); }},
        {32, [](Lumo::LumoAppBase& app) { test_support::PressButton(app, 205, 122, true); }},
        {34, [](Lumo::LumoAppBase& app) { test_support::MoveMouse(app, 220, 117); }},
        {36, [](Lumo::LumoAppBase& app) { test_support::MoveMouse(app, 235, 112); }},
        {38, [](Lumo::LumoAppBase& app) { test_support::PressButton(app, 235, 112, false); }},
        {42,
         [&](Lumo::LumoAppBase& app) {
             // The mouse went from (205, 122) to (235, 112), which is 30 right and 10 up, so the
             // button goes from (200, 120) to (230, 110).
             record_.notes.push_back("moved " + std::to_string(fixture_app(app).screen->button.position().x) + "," +
                                     std::to_string(fixture_app(app).screen->button.position().y));
             key(app, vk::Control, true, ctrl);
             key(app, 'Z', true, ctrl);
             key(app, 'Z', false, ctrl);
             key(app, vk::Control, false, {});
         }},
        {50,
         [&](Lumo::LumoAppBase& app) {
             // Ctrl+Z has taken back the whole drag as one step, though the mouse moved twice
             // while the button was down.
             record_.notes.push_back("undone " + std::to_string(fixture_app(app).screen->button.position().x) + "," +
                                     std::to_string(fixture_app(app).screen->button.position().y));
             key(app, vk::Control, true, ctrl);
             // Shift joins Control here, so the events up to Z's release carry both. Shift's
             // release carries Control alone, and Control's release carries nothing.
             key(app, vk::Shift, true, ctrl_shift);
             key(app, 'Z', true, ctrl_shift);
             key(app, 'Z', false, ctrl_shift);
             key(app, vk::Shift, false, ctrl);
             key(app, vk::Control, false, {});
         }},
        {60,
         [&](Lumo::LumoAppBase& app) {
             record_.notes.push_back("redone " + std::to_string(fixture_app(app).screen->button.position().x) + "," +
                                     std::to_string(fixture_app(app).screen->button.position().y));
             // This first F9 brings up the panel, which the right click and the value field in the
             // later steps need.
             key(app, vk::F9, true, {});
             key(app, vk::F9, false, {});
         }},
        // A right click on the image selects its group in the panel.
        {66, [](Lumo::LumoAppBase& app) { test_support::MoveMouse(app, 60, 80); }},
        {67, [](Lumo::LumoAppBase& app) { test_support::PressButton(app, 60, 80, true, platform::MouseButton::Right); }},
        {68,
         [](Lumo::LumoAppBase& app) { test_support::PressButton(app, 60, 80, false, platform::MouseButton::Right); }},
        {75,
         [&](Lumo::LumoAppBase& app) {
             // A value field exists only while its group is selected, so this depends on the right
             // click at updates 67 and 68. A missing field leaves a note instead of stopping the
             // script, and the comparison of the notes then fails with that text.
             PanelField* field = installed_layout_editor()->panel()->value_field(editor_test::image_group, "dimensions");
             if (!field) {
                 record_.notes.push_back("no dimensions field");
                 return;
             }
             // The place is asked for at this moment because the right click moves the panel; a
             // fixed point would miss the field.
             const Lumo::Point at = field->GetScreenPosition();
             test_support::Click(app, at.x + field->width / 2, at.y + field->height / 2);
         }},
        {82, [](Lumo::LumoAppBase& app) { test_support::Inject(app, platform::RawText{"120; 40", {}}); }},
        {86, [](Lumo::LumoAppBase& app) { test_support::TypeKey(app, vk::Return); }},
        {92,
         [&](Lumo::LumoAppBase& app) {
             // The size is read from the control on the screen, so the note shows that the text
             // typed at update 82 and entered at 86 got through to it.
             const Dimensions2I size = fixture_app(app).screen->image.dimensions();
             record_.notes.push_back("resized " + std::to_string(size.width) + "," + std::to_string(size.height));
             // The frame is kept before F9, which hides the panel that the picture has to show.
             edited = editor_test::presented_frame(app);
             // The second F9 hides the window and saves, so the moved button and the resized image
             // are written together. The run goes on to update 100, which leaves time for it.
             test_support::TypeKey(app, vk::F9);
         }},
    };
    test_support::DemoScript script;
    script.endUpdate = 100;
    script.input = [&](Lumo::LumoAppBase& app, int update) {
        // Most updates have no step and give no input; the gaps let the application work through
        // one input before the next.
        auto step = steps.find(update);
        if (step != steps.end()) step->second(app);
    };
    const test_support::DemoOutcome first = test_support::RecordDemoRun(
        test_support::DemoRunFactory<EditorRunApp>(), script, {}, temp_.file("edit.dmo"));
    EXPECT_FALSE(first.stalled);
    // The notes are compared in the order the steps ran, so a step that was skipped or came too
    // early shows up as a missing or different entry.
    EXPECT_EQ(record_.notes,
              (std::vector<std::string>{"moved 230,110", "undone 200,120", "redone 230,110", "resized 120,40"}));
    EXPECT_EQ(displaytest::golden_difference(std::string(HARVORA_TEST_FIXTURES) + "/tandry/editor/panel_edit.png",
                                             edited),
              "");

    // F9 wrote the language file's copy under the application-data folder.
    const std::string copy_key = std::string("data/") + run_product + "/xml/properties_en.xml";
    // An assertion that ends the test, because at() below would throw if the copy were missing.
    ASSERT_EQ(first.files.count(copy_key), 1u);
    const std::string& copy = first.files.at(copy_key);
    EXPECT_NE(copy.find("position=\"230; 110\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("dimensions=\"120; 40\""), std::string::npos) << copy;
    EXPECT_EQ(record_.data_left, record_.data_written) << "nothing is written in the data folder";

    // A fresh start from the application data the run left.
    const std::string template_folder = temp_.make_folder("app_data");
    const std::string prefix = std::string("data/") + run_product + "/";
    // Only the product's own files go into the template, with the prefix cut off:
    // "data/TandryEditorRun/xml/properties_en.xml" becomes "app_data/xml/properties_en.xml".
    for (const auto& [name, bytes] : first.files) {
        if (name.rfind(prefix, 0) == 0) temp_.write("app_data/" + name.substr(prefix.size()), bytes);
    }
    // The record is emptied in place, so current_record still points at it and the checks below
    // speak of the second run alone.
    record_ = RunRecord{};
    test_support::DemoScript look;
    look.endUpdate = 20;
    look.input = [&](Lumo::LumoAppBase& app, int update) {
        // The second run gets no input. It looks once, at update 10 of 20, so the values it notes
        // can only come from the files it started with.
        if (update != 10) return;
        const EditorRunApp& run = fixture_app(app);
        record_.notes.push_back("button " + std::to_string(run.screen->button.position().x) + "," +
                                std::to_string(run.screen->button.position().y));
        record_.notes.push_back("image " + std::to_string(run.screen->image.dimensions().width) + "," +
                                std::to_string(run.screen->image.dimensions().height));
    };
    test_support::DemoRunSettings settings;
    settings.appDataTemplate = template_folder;
    const test_support::DemoOutcome second = test_support::RecordDemoRun(
        test_support::DemoRunFactory<EditorRunApp>(), look, settings, temp_.file("look.dmo"));
    EXPECT_FALSE(second.stalled);
    EXPECT_EQ(record_.notes, (std::vector<std::string>{"button 230,110", "image 120,40"}));
    EXPECT_EQ(record_.data_left, record_.data_written) << "nothing is written in the data folder";
}

}  // namespace
