// Both property managers opened from a data folder, values changed through holders, the
// registry destroyed: with the layout editor on, the files appear under the writable root
// (the data folder untouched) and are read back on the next start; with it off nothing is
// written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/files.h"
#include "tandry/base/writable_copy.h"
#include "tandry/config/config_values.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;
using tovek::math::Dimensions2I;
using tovek::math::Point2I;

// Runs start, edit and stop sessions of two property managers against a temporary data folder,
// then checks the saved files and the values a second start reads. DataFolderRun lays out three
// input files, makes the data folder the current directory and points the writable root at a
// sibling folder, so the relative names given to the registry resolve to the shipped files while
// saves land elsewhere. A session loads the configuration before it adds the managers, because its
// editor flag decides whether they may save. The tests then compare the data folder with the
// strings it was written from.
const std::string common_file = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n"
                                "<root>\r\n  <menu\r\n    image=\"menu.png\"\r\n  />\r\n</root>";
const std::string lang_file = "<root><texts title=\"Harvora\" quit=\"Quit\"/></root>";

// The editor flag is the single part that varies. The other values are spelled out so that
// load_values() has nothing to complete, which start() expects as a false result.
std::string config_file(bool editor) {
    return std::string("<root><app use_visual_property_holders=\"") + (editor ? "true" : "false") +
           "\" dt=\"0.01\" mouse_hover_time=\"-1\"/><debug show_load_progress=\"true\" cheats_enabled=\"false\" "
           "debug_quests=\"false\" product_placement=\"false\"/></root>";
}

class DataFolderRun {
public:
    explicit DataFolderRun(bool editor) {
        temp_.write("data/xml/properties.xml", common_file);
        temp_.write("data/properties_en.xml", lang_file);
        temp_.write("data/config/config.cfg.xml", config_file(editor));
        // Read and search permission leaves the folders usable for opening files, but an ordinary
        // user can no longer create entries in them, so a stray backup or temporary file has
        // nowhere to go. The files must therefore be written first.
        for (const char* folder : {"data/xml", "data/config", "data"}) ::chmod(temp_.file(folder).c_str(), S_IRUSR | S_IXUSR);
        old_directory_ = platform::current_directory();
        platform::set_current_directory(temp_.file("data"));
        // This sets a path and creates nothing: the test with the editor off expects that no
        // "user" folder exists at the end.
        set_writable_root(temp_.file("user"));
    }
    ~DataFolderRun() {
        // The current directory belongs to the whole process. The destructor body runs before the
        // members are destroyed, so the process has left the data folder by the time temp_ goes.
        platform::set_current_directory(old_directory_);
    }

    // Start-up: configuration first, then the two managers.
    std::unique_ptr<PropertyManagerRegistry> start() {
        app_config().load("config/config.cfg.xml");
        EXPECT_FALSE(app_config().load_values()) << "the configuration is complete";
        auto registry = std::make_unique<PropertyManagerRegistry>();
        // The published pointer does not own the registry, the returned unique_ptr does. A caller
        // must therefore pass it to stop(), which withdraws the pointer before the object dies.
        set_property_manager_registry(registry.get());
        registry->add(common_property_manager_id, "xml/properties.xml");
        registry->add(lang_property_manager_id, "properties_en.xml");
        return registry;
    }
    // Shutdown: the managers go, the registry is withdrawn.
    static void stop(std::unique_ptr<PropertyManagerRegistry> registry) {
        // No session calls a save itself; the writable copies come from the managers being
        // released here.
        registry->remove(common_property_manager_id);
        registry->remove(lang_property_manager_id);
        set_property_manager_registry(nullptr);
    }

    // A session that edits through holders.
    void edit() {
        auto registry = start();
        {
            // The shipped file has no root/menu/play group, so this holder starts from the
            // position and size given here and the two setters below replace both. The inner scope
            // ends the holders before stop() releases the managers.
            RectanglePropertyHolder play("root/menu/play", Point2I(0, 0), Dimensions2I(80, 20), true);
            play.set_position(Point2I(10, 20));
            play.set_dimensions(Dimensions2I(100, 30));
            TandryPropertyHolder texts("root/texts", false);
            EXPECT_EQ(texts.get_string("title", "unused"), "Harvora");
            // The ampersand and the quotes force escaping in the file: the copy must hold &amp;
            // and &quot;, and the next start must turn them back.
            texts.properties()->find_property("title")->set_value("Harvora & Co \"deluxe\"");
            TandryPropertyHolder menu("root/menu", true);
            EXPECT_EQ(menu.get_string("image", "unused"), "menu.png");
        }
        stop(std::move(registry));
    }

    // The iterator does not descend, so the count of 3 stands for xml, config and
    // properties_en.xml. A backup inside xml would escape it and is looked for by name.
    bool data_untouched() const {
        return temp_.read("data/xml/properties.xml") == common_file && temp_.read("data/properties_en.xml") == lang_file &&
               !std::filesystem::exists(temp_.file("data/xml/properties.xml.bak")) &&
               std::distance(std::filesystem::directory_iterator(temp_.file("data")),
                             std::filesystem::directory_iterator()) == 3;
    }

    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_;

private:
    std::string old_directory_;
};

TEST(PropertyEndToEnd, WithTheEditorOnTheEditsReachTheWritableCopies) {
    DataFolderRun run(true);
    run.edit();
    EXPECT_TRUE(config_use_visual_property_holders());
    EXPECT_TRUE(run.data_untouched());
    const std::string common_copy = run.temp_.read("user/xml/properties.xml");
    EXPECT_NE(common_copy.find("position=\"10; 20\""), std::string::npos) << common_copy;
    EXPECT_NE(common_copy.find("image=\"menu.png\""), std::string::npos);
    const std::string lang_copy = run.temp_.read("user/properties_en.xml");
    EXPECT_NE(lang_copy.find("title=\"Harvora &amp; Co &quot;deluxe&quot;\""), std::string::npos) << lang_copy;

    // The next start reads the copies.
    auto registry = run.start();
    {
        // Built without a position or size, so 10, 20 and 100, 30 can come from nowhere but the
        // saved copy.
        RectanglePropertyHolder play("root/menu/play", true);
        EXPECT_EQ(play.position(), Point2I(10, 20));
        EXPECT_EQ(play.dimensions(), Dimensions2I(100, 30));
        TandryPropertyHolder texts("root/texts", false);
        EXPECT_EQ(texts.get_string("title", "unused"), "Harvora & Co \"deluxe\"");
        // This key was never edited: the copy carries the whole file, not just the changes.
        EXPECT_EQ(texts.get_string("quit", "unused"), "Quit");
    }
    DataFolderRun::stop(std::move(registry));
    EXPECT_TRUE(run.data_untouched());
}

TEST(PropertyEndToEnd, WithTheEditorOffNothingIsWritten) {
    DataFolderRun run(false);
    run.edit();
    EXPECT_FALSE(config_use_visual_property_holders());
    EXPECT_TRUE(run.data_untouched());
    EXPECT_FALSE(run.temp_.exists("user"));
}

}  // namespace
