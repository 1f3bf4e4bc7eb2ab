/*
 * Checks how a path turns into the file that is used: the folders for user files, the language
 * form of a data path, the search on disk and in a mounted archive, and the loading of resource
 * groups. The folders, the language and the working directory are state of the whole process, so
 * the fixtures start from fresh library state and put the working directory back. The group tests
 * run the loader on a second thread while the first reads its counters, as a loading screen does.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/media/ImageFont.h"
#include "framework/media/PakFileFunctions.h"
#include "framework/media/PakWriter.h"
#include "platform/files.h"
#include "tandry/base/directory_scan.h"
#include "tandry/base/path_manager.h"
#include "tandry/skin/resource_manager.h"
#include "tandry/skin/skin.h"
#include "tests/support/temp_folder.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry;

// Every case starts from folders not yet worked out.
class PathManager : public tandry_test::FreshStateTest {};

// The folders are worked out once, so one test walks through them in order.
TEST_F(PathManager, FoldersPostfixAndUserFiles) {
    set_path_postfix("../outside");
    EXPECT_EQ(path_postfix(), "") << "a climbing postfix is refused";
    ASSERT_FALSE(process_folder().empty());
    EXPECT_EQ(process_folder().back(), '/');
    // The process folder is the one the test program lies in, so its own file must be found there.
    EXPECT_TRUE(std::filesystem::exists(process_folder() + "test_tandry_skin"));
    EXPECT_EQ(product_folder(), "");
    // With no accepted postfix there is no product folder, and user files go beside the program.
    EXPECT_EQ(user_file_path("config_user.cfg.xml"), process_folder() + "config_user.cfg.xml");
    EXPECT_NE(user_folder(), "/");
    EXPECT_EQ(user_folder().back(), '/');

    // The folders were worked out by the calls above, so this valid postfix comes too late for
    // them. A program has to set it before the first question about a folder.
    set_path_postfix("Harvora/Farm");
    EXPECT_EQ(path_postfix(), "Harvora/Farm") << "stored";
    EXPECT_EQ(product_folder(), "") << "but the folders stay as they were worked out";

    // A new run's state works them out again.
    const tandry_test::FreshLibraryState next_run;
    EXPECT_EQ(path_postfix(), "") << "none set in it";
    set_path_postfix("Harvora/Farm");
    EXPECT_EQ(product_folder(), user_folder() + "Harvora/Farm/") << "worked out again, with the postfix";
    // Asking for the folder has also created it, so a user file can be written there at once.
    EXPECT_TRUE(std::filesystem::is_directory(product_folder()));
    EXPECT_EQ(user_file_path("config_user.cfg.xml"), product_folder() + "config_user.cfg.xml");
}

TEST_F(PathManager, LanguageSpecificPaths) {
    set_language("ru");
    struct Case {
        std::string path, expected;
    };
    // The language goes in after the data folder, whatever comes before that folder is dropped,
    // and the rest becomes lower case. Backslashes stay as they are, and a path with no data
    // folder is returned unchanged.
    const Case cases[] = {
        {"data/images/Zeda", "data/ru/images/zeda"},
        {"Data/Sounds/Click.ogg", "data/ru/sounds/click.ogg"},
        {"/opt/game/data\\images\\x", "data/ru\\images\\x"},
        {"images/no_folder.png", "images/no_folder.png"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(apply_path_postfix(c.path), c.expected) << c.path;
    // These cannot serve as a folder name: a slash or dots would lead elsewhere and a space is not
    // accepted. None of them leaves the earlier "ru" in force, as the path comes back without it.
    for (const char* bad : {"", "r/u", "..", "ru ru"}) {
        set_language(bad);
        EXPECT_EQ(apply_path_postfix("data/images/x"), "data/images/x") << bad;
    }
}

TEST(DirectoryScan, FilesMatchingAPathWithOrWithoutExtension) {
    test_support::TempFolder temp("harvora-scan");
    temp.write("sounds/click.ogg", "x");
    temp.write("sounds/sub/keep.txt", "x");
    const std::string base = temp.file("sounds/");
    // A path without an extension matches a file with any extension; one with an extension must
    // match in full.
    EXPECT_TRUE(has_matching_files(base + "click"));
    EXPECT_TRUE(has_matching_files(base + "click.ogg"));
    EXPECT_FALSE(has_matching_files(base + "click.wav"));
    EXPECT_FALSE(has_matching_files(base + "sub")) << "folders are no files";
    // Unlike the search above, this takes the path as it stands, so "click" alone does not find
    // click.ogg.
    EXPECT_TRUE(resource_file_exists(base + "click.ogg"));
    EXPECT_FALSE(resource_file_exists(base + "click"));
    int folders = 0;
    // The pattern fits the file and the folder alike; the filter must leave just the folder, and a
    // count of 1 shows that no "." or ".." entry slips in.
    for (const auto& entry : DirectoryScan(base + "*", DirectoryScan::folders)) {
        EXPECT_EQ(entry.name, "sub");
        ++folders;
    }
    EXPECT_EQ(folders, 1);
}

// Builds an archive in a temporary folder and makes that folder current, so that paths beginning
// with "data/" can be answered by the disk or by the archive.
class ArchiveScan : public tandry_test::FreshStateTest {
protected:
    void SetUp() override {
        Lumo::PakWriter writer;
        ASSERT_TRUE(writer.AddFile("data/ru/sounds/click.ogg", {'x'}));
        ASSERT_TRUE(writer.AddFile("data/ru/sounds/folder/inside.ogg", {'x'}));
        // packed.txt exists in the plain form only, both.txt in both forms with different texts,
        // so the text read tells which file was chosen.
        for (const auto& [path, descriptor] : {std::pair<const char*, std::string>{"data/fonts/packed.txt", "Define Greeting ('hi' 2);"},
                                               {"data/fonts/both.txt", "Define Greeting ('hi' 2);"},
                                               {"data/ru/fonts/both.txt", "Define Greeting ('privet' 2);"}})
            ASSERT_TRUE(writer.AddFile(path, std::vector<std::uint8_t>(descriptor.begin(), descriptor.end())));
        ASSERT_TRUE(writer.Write(temp_.file("main.pak")));
        // The old directory has to be remembered before the change, since TearDown can get it from
        // nowhere else.
        old_directory_ = platform::current_directory();
        platform::set_current_directory(temp_.path());
    }
    // The working directory belongs to the process. It is put back while temp_ still exists, so
    // the folder is no longer current when it is removed.
    void TearDown() override { platform::set_current_directory(old_directory_); }

    test_support::TempFolder temp_{"harvora-scan-pak"};
    std::string old_directory_;
};

// Only the disk is searched for matching files: a mounted archive's files do not match, so the
// language form of a path without an extension that only an archive holds is not taken, while
// a path naming it with its extension is found by opening it through the archive.
TEST_F(ArchiveScan, OnlyTheDiskIsSearchedForMatchingFiles) {
    // The one sound that lies on disk; every other sound of this test is in the archive alone.
    temp_.write("data/ru/sounds/loose.wav", "x");
    Lumo::PakInterface reader;
    // Creating the reader was enough to make it the one the library looks up, which is why the
    // functions below need no reference to it.
    ASSERT_EQ(Lumo::LookupPakInterface(), &reader);
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    struct Case {
        const char* path;
        bool matches;
    };
    // Neither another case and backslashes nor the full name makes an archived file match. Only
    // loose, which is on disk, does, with and without its extension.
    const Case cases[] = {
        {"data/ru/sounds/click", false},   {"Data\\RU\\Sounds\\Click", false}, {"data/ru/sounds/click.ogg", false},
        {"data/ru/sounds/folder", false},  {"data/ru/sounds/loose", true},      {"data/ru/sounds/loose.wav", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(has_matching_files(c.path), c.matches) << c.path;

    set_language("ru");
    struct Preference {
        const char* path;
        const char* preferred;
    };
    // click stays plain because its language form would have to be searched for and only the
    // archive has it. click.ogg can be opened by its full name and is taken, and loose is found by
    // the search on disk.
    const Preference preferences[] = {
        {"data/sounds/click", "data/sounds/click"},
        {"data/sounds/click.ogg", "data/ru/sounds/click.ogg"},
        {"data/sounds/loose", "data/ru/sounds/loose"},
    };
    for (const Preference& p : preferences) {
        // The function changes the path inside the record, so each case needs a record of its own.
        Lumo::ResourceManager::SoundRes record;
        record.path = p.path;
        prefer_language_file(record);
        EXPECT_EQ(record.path, p.preferred) << p.path;
    }
}

// Font descriptors are read as the other resources are: from the archives first, then from
// disk, the language form first.
TEST_F(ArchiveScan, ImageFontsLoadFromAMountedArchive) {
    Lumo::PakInterface reader;
    ASSERT_TRUE(reader.AddArchive("main.pak"));
    set_language("ru");
    // There is no Russian form of this one, so the loader has to fall back to the plain path.
    const std::shared_ptr<Lumo::ImageFont> packed = load_image_font("data/fonts/packed.txt");
    ASSERT_TRUE(packed);
    // The descriptor writes Greeting with a capital; the lookup uses the lower-case name.
    EXPECT_EQ(packed->LookupDefine("greeting"), L"(hi, 2)");
    const std::shared_ptr<Lumo::ImageFont> both = load_image_font("data/fonts/both.txt");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->LookupDefine("greeting"), L"(privet, 2)");
    EXPECT_FALSE(load_image_font("data/fonts/none.txt"));
}

// Writes a small manifest with its sounds to disk. click has a Russian form and plain has none, so
// one group shows both outcomes.
class GroupLoad : public ::testing::Test {
protected:
    void SetUp() override {
        temp_.write("data/sounds/click.ogg", "sound");
        temp_.write("data/sounds/plain.ogg", "sound");
        temp_.write("data/ru/sounds/click.ogg", "sound");
        // Images need a display to load into; without one the entry fails.
        temp_.write("resources.xml",
                    "<ResourceManifest><Resources id=\"Common\"><SetDefaults path=\"data/sounds\" idprefix=\"SND_\"/>"
                    "<Sound id=\"PLAIN\" path=\"plain\"/><Sound id=\"CLICK\" path=\"Click\"/></Resources>"
                    "<Resources id=\"Broken\"><Image id=\"GONE\" path=\"data/none\"/></Resources></ResourceManifest>");
        old_directory_ = platform::current_directory();
        platform::set_current_directory(temp_.file(""));
        set_language("ru");
        // The manifest is named by a relative path, so the working directory must be set first;
        // the language is set before anything is loaded, as it decides which files are taken.
        ASSERT_TRUE(resources_.ReadManifestFile("resources.xml")) << resources_.GetLastErrorText();
    }
    void TearDown() override {
        platform::set_current_directory(old_directory_);
    }

    // First member, so it is built before the resource manager and destroyed after it: the manager
    // lives wholly within one fresh state.
    tandry_test::FreshLibraryState fresh_state_;
    test_support::TempFolder temp_{"harvora-group"};
    std::string old_directory_;
    ResourceManager resources_{nullptr};
};

TEST_F(GroupLoad, CountsEntriesAndPrefersLanguageFiles) {
    // Starting a group loads nothing yet; it returns the number of entries, and each load_next()
    // call then deals with one of them.
    EXPECT_EQ(resources_.start_group_load("Common"), 2);
    std::atomic<bool> done{false};
    int last_seen = 0;
    bool counts_in_range = true;
    std::string failure;
    std::thread worker([&] {
        // An exception leaving a thread's function would end the whole program, so the text is
        // carried out in failure and checked after the join.
        try {
            while (resources_.load_next()) {
            }
        } catch (const std::exception& error) {  // the loading screen keeps the text the same way
            failure = error.what();
        }
        // Set after the try block, so it is reached on failure too and the loop below cannot wait
        // forever.
        done = true;
    });
    // How often this loop runs depends on timing, perhaps not at all, so it only collects a
    // verdict. The exact counts are checked after the join.
    while (!done) {  // the main thread reads the counters while the worker loads
        const int loaded = resources_.loaded_count();
        // The counter may neither go back nor pass the total, which is what a progress bar needs.
        counts_in_range = counts_in_range && loaded >= last_seen && loaded <= resources_.total_count();
        last_seen = loaded;
    }
    worker.join();
    EXPECT_EQ(failure, "");
    EXPECT_TRUE(counts_in_range);
    EXPECT_EQ(resources_.loaded_count(), 2);
    EXPECT_TRUE(resources_.IsGroupLoaded("Common"));
    // The manifest's defaults give the prefix SND_ and the folder, so "Click" becomes
    // data/sounds/Click; the language form then replaces it, in lower case and still without an
    // extension.
    EXPECT_EQ(resources_.GetSoundMap().at("SND_CLICK")->path, "data/ru/sounds/click");
    EXPECT_EQ(resources_.GetSoundMap().at("SND_PLAIN")->path, "data/sounds/plain");
}

TEST_F(GroupLoad, FailedEntryIsThrownWithTheManagersText) {
    EXPECT_EQ(resources_.start_group_load("Broken"), 1);
    // The error must come out of load_next() itself; if the call returns, FAIL() ends the test.
    try {
        resources_.load_next();
        FAIL() << "no error";
    } catch (const std::exception& error) {
        // The manager's text follows at once.
        EXPECT_EQ(std::string(error.what()).rfind("Can't load resourcesFailed to load ", 0), 0u) << error.what();
        EXPECT_NE(std::string(error.what()).find("data/none"), std::string::npos) << error.what();
    }
    EXPECT_EQ(resources_.start_group_load("Common"), 2) << "a new load clears the error";
    while (resources_.load_next()) {
    }
    EXPECT_EQ(resources_.loaded_count(), 2);
}

// With loading on demand there is nothing to do in advance: the first load_next() already answers
// false, yet the loaded count equals the total, so a progress display still reaches its end.
TEST_F(GroupLoad, OnDemandLoadingCompletesTheGroupAtOnce) {
    set_load_on_demand(true);
    resources_.start_group_load("Common");
    EXPECT_FALSE(resources_.load_next());
    EXPECT_EQ(resources_.loaded_count(), resources_.total_count());
}

}  // namespace
