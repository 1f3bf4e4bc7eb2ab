// The players' files whose check is damaged or gone as well as their bytes: the saved game, the
// high scores, the user list and a user's profile, each with a flipped bit, and its check
// emptied, overwritten with random bytes, removed, or a folder in its place. A check that is
// there but is none is damage: told, the file kept aside, its ".bak" read in its place; so is a
// check missing beside a ".bak" whose own check is sound. A file without a check beside it or
// its ".bak" is read as it is (the files of older versions have none).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "game/base/user_list.h"
#include "platform/file_check.h"
#include "platform/message_box.h"
#include "tests/game/app/player_file_kinds.h"
#include "tests/support/check_damage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::harvora;
using platform::FileCheck;

class DamagedCheckTest : public ::testing::Test {
protected:
    std::string path(const PlayerFileKind& kind) const { return kinds_.path(kind); }

    PlayerFileKinds kinds_;
    const test_support::TempFolder& root_ = kinds_.root();
    test_support::RecordedMessageBoxes boxes_;
};

// Overwrites the file with as many random bytes as it holds.
void fill_with_random_bytes(const std::string& path) {
    const auto size = std::filesystem::file_size(path);
    std::mt19937 random(85);
    std::string bytes;
    for (std::uintmax_t i = 0; i < size; ++i) bytes += static_cast<char>(random() & 0xff);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A check that is none, a folder in its place, or a check missing while the ".bak" has a sound
// one: the file is told as damaged, kept aside, and its ".bak" read in its place; the next save
// works and never makes the damaged file the ".bak".
TEST_F(DamagedCheckTest, ADamagedOrLostCheckIsToldAndTheNextSaveWorks) {
    const struct {
        const char* what;
        std::function<void(const std::string& check)> apply;
    } variants[] = {
        {"check emptied", [](const std::string& check) { std::filesystem::resize_file(check, 0); }},
        {"check filled with random bytes", fill_with_random_bytes},
        {"check removed", test_support::check_removed},
        {"check a folder", test_support::folder_in_place},
    };
    for (const PlayerFileKind& kind : kinds_.all()) {
        for (const auto& variant : variants) {
            SCOPED_TRACE(std::string(kind.name) + ", " + variant.what);
            std::filesystem::remove_all(root_.file("profiles"));
            kinds_.forget_game();
            const std::string file = path(kind);

            kind.save(1);
            const std::string first = kind.load();
            kind.save(2);
            ASSERT_NE(kind.load(), first);
            const std::string sound_backup = root_.read(kind.file + ".bak");
            ASSERT_EQ(platform::verify_file_check(file + ".bak"), FileCheck::Sound);

            std::string damaged = root_.read(kind.file);
            const std::size_t at = damaged.find(kind.second_save_text);
            ASSERT_NE(at, std::string::npos);
            damaged[at] ^= 0x20;  // a letter's case, a number's bit: the record still reads
            root_.write(kind.file, damaged);
            variant.apply(file + ".check");
            platform::clear_shown_message_boxes();

            const std::string read = kind.load();
            EXPECT_EQ(read, first) << "the .bak is read in its place";
            ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
            const std::string told = platform::shown_message_boxes()[0].text;
            EXPECT_NE(told.find(".broken"), std::string::npos) << told;
            EXPECT_EQ(root_.read(kind.file + ".broken"), damaged) << "kept aside as it was";

            // The save at the end of the run, and the next run.
            platform::clear_shown_message_boxes();
            kind.save(3);
            EXPECT_TRUE(platform::shown_message_boxes().empty())
                << platform::shown_message_boxes()[0].text;
            EXPECT_EQ(platform::verify_file_check(file), FileCheck::Sound);
            EXPECT_EQ(platform::verify_file_check(file + ".bak"), FileCheck::Sound);
            EXPECT_NE(root_.read(kind.file + ".bak"), damaged) << "the damaged file never becomes the .bak";
            EXPECT_EQ(root_.read(kind.file + ".bak"), sound_backup) << "the sound .bak stays";
            EXPECT_NE(kind.load(), first) << "the next run reads the file, not its .bak";
            EXPECT_TRUE(platform::shown_message_boxes().empty());
        }
    }
}

// A files from before checks, with no check beside it or its ".bak", is read as it is.
TEST_F(DamagedCheckTest, AFileFromBeforeChecksIsReadAsItIs) {
    for (const PlayerFileKind& kind : kinds_.all()) {
        SCOPED_TRACE(kind.name);
        std::filesystem::remove_all(root_.file("profiles"));
        kinds_.forget_game();
        const std::string file = path(kind);
        kind.save(1);
        kind.save(2);
        const std::string second = kind.load();
        std::filesystem::remove(file + ".check");
        std::filesystem::remove(file + ".bak.check");
        platform::clear_shown_message_boxes();
        EXPECT_EQ(kind.load(), second);
        EXPECT_TRUE(platform::shown_message_boxes().empty());
    }
}

// A save that fails is told with the path that could not be written: here the check, a folder
// that cannot be kept aside since every name for it is taken.
TEST_F(DamagedCheckTest, AFailedSaveNamesThePathThatCouldNotBeWritten) {
    const PlayerFileKind kind = kinds_.profile();
    kind.save(1);
    const std::string check = path(kind) + ".check";
    std::filesystem::remove(check);
    test_support::folder_that_stays(check);
    platform::clear_shown_message_boxes();

    UserList users(kinds_.paths());
    User ann("Ann", "0");
    EXPECT_FALSE(users.save_user(ann));
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string told = platform::shown_message_boxes()[0].text;
    EXPECT_NE(told.find("'" + check + "'"), std::string::npos) << told;
}

}  // namespace
