// The game's data paths: every path of the data folder and of the profiles folder, the cached
// language and publisher, names that cannot be folders, and the copy of files an older
// installation kept in the older profiles folder.
#include "game/base/data_paths.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/game/app/game_app_test_support.h"
#include "platform/files.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::DataPaths;

// Initialising this constant registers the environment before the tests run. GoogleTest owns the
// environment from then on and deletes it itself, so nothing here may delete it.
const auto* const sandbox = ::testing::AddGlobalTestEnvironment(new game_app_test::SandboxEnvironment);

// A data folder in a temporary working folder, and a per-user root in another.
class DataPathsTest : public ::testing::Test {
protected:
    // The data paths are relative ones such as "xml/en/en.xml", so they find the files written by
    // select() only while data_ is the working folder.
    void SetUp() override { ASSERT_TRUE(platform::set_current_directory(data_.path())); }
    // Runs before the members are destroyed, so the process has left the temporary folder by the
    // time data_ goes.
    void TearDown() override { platform::set_current_directory(working_folder_); }

    // Replaces both files and then drops the remembered path lookups, so that a file which was
    // missing or different a moment ago is looked up afresh. Both names go into the XML unescaped,
    // so a quote, an ampersand or an opening angle bracket in them would break the file.
    void select(const std::string& language, const std::string& publisher) {
        data_.write("xml/language_id.xml", "<language lang=\"" + language + "\"/>");
        data_.write("xml/publisher.xml", "<path folder=\"" + publisher + "\"/>");
        platform::forget_resolved_paths();
    }
    // Each call makes a new DataPaths that has read nothing yet. The callback owns a copy of the
    // root's text.
    DataPaths paths() {
        return DataPaths([root = root_.path() + "\\Tovek\\Harvora\\"] { return root; });
    }
    // Has to stay the same text as the root handed over in paths(). It ends in a backslash while
    // the paths add forward slashes after it, so expected values mix both.
    std::string root() const { return root_.path() + "\\Tovek\\Harvora\\"; }

    test_support::TempFolder data_{"harvora-data"};
    test_support::TempFolder root_{"harvora-root"};
    // Taken when the fixture is constructed, before SetUp changes the folder, so TearDown can go
    // back to it.
    std::string working_folder_ = platform::current_directory();
};

TEST_F(DataPathsTest, EveryPathOfTheDataAndProfilesFolders) {
    select("en", "sample");
    DataPaths p = paths();
    // All the paths are asked of one object while the table is built, before the first comparison.
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {tovek::harvora::data_folder(), "xml"},
        {p.language_id(), "en"},
        {p.publisher_folder(), "sample"},
        {p.language_folder(), "xml/en/"},
        {p.skin_file_path(), "xml/en/skin_en.xml"},
        {p.text_file_path(), "xml/en/en.xml"},
        {p.default_scores_path(), "xml/en/default_scores_en.xml"},
        {p.common_properties_path(), "xml/properties.xml"},
        {p.language_properties_path(), "xml/properties_en.xml"},
        {tovek::harvora::items_path(), "xml/locations/items.xml"},
        {tovek::harvora::skills_path(), "xml/locations/skills.xml"},
        {tovek::harvora::location_path("location_1"), "xml/locations/location_1.xml"},
        {tovek::harvora::quests_path("location_1"), "xml/locations/location_1_quests.xml"},
        {p.profiles_folder(), root() + "sample/profiles"},
        {p.old_profiles_folder(), root() + "profiles"},
        {p.users_file_path(), root() + "sample/profiles/users.id"},
        {p.last_user_file_path(), root() + "sample/profiles/last_logged_user.dat"},
        {p.scores_path("adventure"), root() + "sample/profiles/adventure.hs"},
        {p.user_data_path("7"), root() + "sample/profiles/7/user.dat"},
        {p.user_folder_path("7"), root() + "sample/profiles/7"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// A found name is kept but an empty answer is not. The same object is asked with no files, then
// with "de", then with "fr" on disk, and it stays at "de". The value belongs to the object: the
// next test makes a new one for each case and gets that case's name.
TEST_F(DataPathsTest, TheLanguageAndPublisherAreReadOnceTheyAreFound) {
    DataPaths p = paths();
    EXPECT_EQ(p.language_id(), "") << "no file yet";
    EXPECT_EQ(p.publisher_folder(), "");
    select("de", "first");
    EXPECT_EQ(p.language_id(), "de") << "a missing file is tried again";
    EXPECT_EQ(p.publisher_folder(), "first");
    select("fr", "second");
    EXPECT_EQ(p.language_id(), "de") << "kept for the process";
    EXPECT_EQ(p.publisher_folder(), "first");
    EXPECT_EQ(p.skin_file_path(), "xml/de/skin_de.xml");
}

// Hyphen and underscore pass; dots alone, either separator, a space and bytes outside ASCII turn
// the whole name into an empty one rather than being stripped from it. With an empty publisher the
// folder becomes root() + "/profiles".
TEST_F(DataPathsTest, NamesThatCannotBeFoldersAreTakenAsEmpty) {
    const struct {
        const char* text;
        const char* used;
    } cases[] = {
        {"en", "en"},         {"pt-BR", "pt-BR"}, {"sample_2", "sample_2"}, {"..", ""},
        {"a/b", ""},          {"a\\b", ""},       {"", ""},                 {"en us", ""},
        {"\xC3\xA9t\xC3\xA9", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        select(c.text, c.text);
        // A new object for each case, since an earlier one would keep the first name it found.
        DataPaths p = paths();
        EXPECT_EQ(p.language_id(), c.used);
        EXPECT_EQ(p.publisher_folder(), c.used);
        EXPECT_EQ(p.profiles_folder(), root() + c.used + "/profiles");
    }
    // Here lang sits on an element called other instead of language, and its value is not taken.
    data_.write("xml/language_id.xml", "<other lang=\"en\"/>");
    platform::forget_resolved_paths();
    EXPECT_EQ(paths().language_id(), "") << "the attribute is missing";
}

TEST_F(DataPathsTest, NothingLiesInTheProfilesFolderWithoutAPerUserRoot) {
    select("en", "sample");
    // An empty root has to give empty paths. Joining it with the rest would give
    // "sample/profiles", which is relative and would land in the working folder.
    DataPaths p([] { return std::string(); });
    EXPECT_EQ(p.profiles_folder(), "");
    EXPECT_EQ(p.users_file_path(), "");
    EXPECT_EQ(p.scores_path("adventure"), "");
    EXPECT_EQ(p.user_folder_path("1"), "");
}

// Asking for a path is what triggers the copy, so each file is checked through the getter that
// names it. The last-user file exists in both folders with different text, which shows that the
// current one wins.
TEST_F(DataPathsTest, FilesOfTheOlderProfilesFolderAreCopiedButNeverOverAnExistingFile) {
    select("en", "sample");
    const std::string older = "Tovek/Harvora/profiles/";
    const std::string current = "Tovek/Harvora/sample/profiles/";
    root_.write(older + "users.id", "old users");
    root_.write(older + "last_logged_user.dat", "old last");
    root_.write(older + "adventure.hs", "old scores");
    root_.write(older + "3/user.dat", "old user");
    root_.write(current + "last_logged_user.dat", "current last");

    DataPaths p = paths();
    EXPECT_EQ(root_.read(platform::to_system_path(p.users_file_path())), "old users") << "copied";
    EXPECT_EQ(root_.read(platform::to_system_path(p.scores_path("adventure"))), "old scores");
    EXPECT_EQ(root_.read(platform::to_system_path(p.user_data_path("3"))), "old user");
    EXPECT_EQ(root_.read(platform::to_system_path(p.last_user_file_path())), "current last") << "never over an existing file";
    EXPECT_EQ(root_.read(older + "users.id"), "old users") << "the older file stays";
    // Checked before and after the path is asked for: a getter with no older file to copy must not
    // leave an empty file behind.
    EXPECT_FALSE(root_.exists(current + "survival.hs"));
    EXPECT_EQ(p.scores_path("survival"), root() + "sample/profiles/survival.hs") << "nothing to copy";
    EXPECT_FALSE(root_.exists(current + "survival.hs"));
}

// With no publisher both folders are the same place, so the older file is also the current one and
// must come through the getter with its content intact.
TEST_F(DataPathsTest, WithoutAPublisherTheProfilesFolderIsTheOlderOne) {
    select("en", "");
    root_.write("Tovek/Harvora/profiles/users.id", "users");
    DataPaths p = paths();
    EXPECT_EQ(p.profiles_folder(), root() + "/profiles");
    EXPECT_EQ(root_.read(platform::to_system_path(p.users_file_path())), "users");
}

}  // namespace
