// What the player is told when the game's own data failed it: the damage the archive's reader
// found first, else the data file that failed to load, with the archive it lies in or the main
// archive's absence.
#include "game/app/damaged_data.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/media/AppMediaServices.h"
#include "framework/media/ResourceManager.h"
#include "tests/framework/media/media_test_util.h"
#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::damaged_data_problem;

TEST(DamagedData, TheSentenceNamesTheFileAndWhereItWasToComeFrom) {
    test_support::TempFolder temp("damaged-data");
    const std::string archive =
        temp.write("main.pak", media_test::BuiltArchive({{"data\\fonts\\sans12.png", "flipped bytes"}}));
    const std::string not_archive = temp.write("other.pak", "BAD");
    const std::string missing = temp.file("missing.pak");
    Lumo::MediaServices media;
    ASSERT_TRUE(media.AddArchive(archive));
    ASSERT_FALSE(media.AddArchive(not_archive));
    const struct {
        const char* what;
        std::string main_archive;
        std::string failed_file;
        std::string told;
    } cases[] = {
        {"the archive found damaged", not_archive, "data/fonts/sans12.png",
         not_archive + " is damaged: it is not an archive"},
        {"a file of the archive", archive, "data/fonts/sans12.png",
         "data/fonts/sans12.png in " + archive + " cannot be loaded"},
        {"a file named with backslashes", archive, "data\\fonts\\sans12.png",
         "data/fonts/sans12.png in " + archive + " cannot be loaded"},
        {"the archive missing", missing, "data/images/loading/background",
         "data/images/loading/background cannot be loaded: " + missing + " is missing"},
        {"a file on disk", archive, "data/loose.png", "data/loose.png cannot be loaded"},
        {"no file failed", archive, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Lumo::ResourceManager resources(nullptr);
        if (!c.failed_file.empty()) resources.RecordError("Failed to load", c.failed_file);
        EXPECT_EQ(damaged_data_problem(c.main_archive, &media, &resources), c.told);
    }
    // An error that is not about a file blames no file.
    Lumo::ResourceManager resources(nullptr);
    resources.RecordError("Ref font not found: LATER");
    EXPECT_EQ(damaged_data_problem(missing, &media, &resources), "");
    EXPECT_EQ(damaged_data_problem(missing, nullptr, nullptr), "");
    media.DeleteArchiveReader();
}

}  // namespace
