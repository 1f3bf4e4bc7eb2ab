// User profiles and the user list: the files byte for byte, the folder numbers, and damaged
// files, which are kept aside while nothing of any player is deleted or handed to another.
#include "game/base/user_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game/base/data_paths.h"
#include "platform/message_box.h"
#include "tests/game/app/game_app_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

using namespace tovek::harvora;
using Entries = std::vector<std::pair<std::string, std::string>>;

std::vector<std::string> box_texts() {
    std::vector<std::string> texts;
    for (const auto& box : platform::shown_message_boxes()) texts.push_back(box.text);
    return texts;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
using game_app_test::int32;
using game_app_test::stream_header;
using game_app_test::text;

class UserListTest : public ::testing::Test {
protected:
    test_support::TempFolder root_{"harvora-users"};
    DataPaths paths_{[root = root_.path()] { return root; }};
    test_support::RecordedMessageBoxes boxes_;

    std::string file(const std::string& relative) const { return "profiles/" + relative; }
    std::string read(const std::string& relative) const { return root_.read(file(relative)); }
    bool exists(const std::string& relative) const { return root_.exists(file(relative)); }
    void write(const std::string& relative, const std::string& bytes) const { root_.write(file(relative), bytes); }
    static std::string users_file(std::int32_t next, const std::vector<std::pair<std::string, std::string>>& users) {
        std::string bytes = stream_header() + int32(next) + int32(static_cast<std::int32_t>(users.size()));
        for (const auto& [name, folder] : users) bytes += text(name) + text(folder);
        return bytes;
    }
};

TEST_F(UserListTest, TheFilesAreWrittenByteForByte) {
    UserList users(paths_);
    const auto ann = users.create_user("Ann");
    const auto bo = users.create_user("Bo");
    EXPECT_EQ(read("users.id"), users_file(2, {{"Ann", "0"}, {"Bo", "1"}}));
    ASSERT_TRUE(users.set_last_user("Bo"));
    EXPECT_EQ(read("last_logged_user.dat"), stream_header() + text("Bo"));
    bo->add_seen_hint("shop");
    bo->add_seen_hint("buy_water");
    ASSERT_TRUE(users.save_user(*bo));
    EXPECT_EQ(read("1/user.dat"), stream_header() + int32(0) + int32(2) + text("buy_water") + text("shop"));
    EXPECT_FALSE(exists("0/user.dat")) << "written with the first save only";

    UserList again(paths_);
    EXPECT_EQ(again.entries(), (std::vector<std::pair<std::string, std::string>>{{"Ann", "0"}, {"Bo", "1"}}));
    EXPECT_EQ(again.names(), (std::set<std::string>{"Ann", "Bo"}));
    EXPECT_EQ(again.next_folder(), 2);
    EXPECT_EQ(again.last_user(), "Bo");
    const auto loaded = again.load_user("Bo");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->folder(), "1");
    EXPECT_TRUE(loaded->has_seen_hint("shop"));
    EXPECT_TRUE(loaded->has_seen_hint("buy_water"));
    EXPECT_FALSE(loaded->has_seen_hint("tutorial"));
    EXPECT_EQ(again.load_user("Nobody"), nullptr);
    EXPECT_TRUE(platform::shown_message_boxes().empty());
}

TEST_F(UserListTest, AFirstStartHasNothing) {
    UserList users(paths_);
    EXPECT_TRUE(users.entries().empty());
    EXPECT_EQ(users.next_folder(), 0);
    EXPECT_EQ(users.last_user(), "");
    EXPECT_FALSE(exists("users.id")) << "nothing is written by reading";
}

TEST_F(UserListTest, FolderNumbersAreNeverUsedTwice) {
    UserList users(paths_);
    const auto first = users.create_user("First");
    const auto second = users.create_user("Second");
    EXPECT_EQ(first->folder(), "0");
    EXPECT_EQ(second->folder(), "1");
    ASSERT_TRUE(users.save_user(*first));
    write("0/adventure.game", "first's game");
    ASSERT_TRUE(users.save_user(*second));

    users.remove_user("First");
    EXPECT_EQ(users.entries(), (std::vector<std::pair<std::string, std::string>>{{"Second", "1"}}));
    EXPECT_FALSE(exists("0")) << "the removed user's folder goes with its saves";
    EXPECT_TRUE(exists("1/user.dat"));
    EXPECT_EQ(users.create_user("Third")->folder(), "2");
    EXPECT_EQ(users.names(), (std::set<std::string>{"Second", "Third"}));

    // A numbered folder that appeared meanwhile is skipped.
    root_.make_folder(file("3"));
    EXPECT_EQ(users.create_user("Fourth")->folder(), "4");
    users.remove_user("Nobody");
    EXPECT_EQ(read("users.id"), users_file(5, {{"Second", "1"}, {"Third", "2"}, {"Fourth", "4"}})) << "saved in any case";
}

TEST_F(UserListTest, AUserWithoutItsDataFileKeepsItsFolderAndSaves) {
    UserList users(paths_);
    const auto ann = users.create_user("Ann");
    ann->add_seen_hint("shop");
    ASSERT_TRUE(users.save_user(*ann));
    write("0/adventure.game", "Ann's game");

    const struct {
        const char* what;
        std::string bytes;  // empty: the file is missing
        bool damaged;
    } cases[] = {
        {"missing", "", false},
        {"cut", stream_header() + int32(0) + int32(2) + text("shop"), true},
        {"huge count", stream_header() + int32(0) + int32(1 << 30), true},
        {"not a stream", "garbage", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::clear_shown_message_boxes();
        root_.write(file("0/user.dat.broken"), "");
        std::filesystem::remove(root_.file(file("0/user.dat.broken")));
        if (c.bytes.empty())
            std::filesystem::remove(root_.file(file("0/user.dat")));
        else
            write("0/user.dat", c.bytes);
        const auto loaded = users.load_user("Ann");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->folder(), "0") << "never made again in another folder";
        EXPECT_TRUE(loaded->seen_hints().empty());
        EXPECT_EQ(read("0/adventure.game"), "Ann's game");
        EXPECT_EQ(users.entries().size(), 1u);
        EXPECT_EQ(users.next_folder(), 1);
        EXPECT_EQ(exists("0/user.dat.broken"), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(read("0/user.dat.broken"), c.bytes);
        }
        EXPECT_EQ(platform::shown_message_boxes().size(), c.damaged ? 1u : 0u);
    }
}

TEST_F(UserListTest, ADamagedListKeepsWhatCameBeforeTheDamageAndNothingIsDeletedOrReused) {
    const std::string whole = users_file(3, {{"Ann", "0"}, {"Bo", "2"}});
    const struct {
        const char* what;
        std::string bytes;
        std::vector<std::pair<std::string, std::string>> kept;
        std::int32_t next;
        bool broken;
    } cases[] = {
        {"cut in the second entry", whole.substr(0, whole.size() - 3), {{"Ann", "0"}}, 3, true},
        {"huge count", stream_header() + int32(3) + int32(0x7FFFFFFF) + text("Ann") + text("0"), {}, 3, true},
        {"negative count", stream_header() + int32(3) + int32(-4), {}, 3, true},
        {"empty folder name", users_file(3, {{"Ann", "0"}, {"Eve", ""}, {"Bo", "2"}}), {{"Ann", "0"}}, 3, true},
        {"folder ..", users_file(3, {{"Ann", "0"}, {"Eve", ".."}}), {{"Ann", "0"}}, 3, true},
        {"folder 7a", users_file(3, {{"Eve", "7a"}, {"Ann", "0"}}), {}, 3, true},
        {"folder of ten digits", users_file(3, {{"Eve", "1234567890"}}), {}, 3, true},
        {"two users in one folder", users_file(3, {{"Ann", "0"}, {"Eve", "0"}}), {{"Ann", "0"}}, 3, true},
        {"next below a user's folder", users_file(1, {{"Ann", "0"}, {"Bo", "2"}}), {{"Ann", "0"}, {"Bo", "2"}}, 3, true},
        {"next below the folders on disk", users_file(1, {{"Ann", "0"}}), {{"Ann", "0"}}, 3, false},
        {"next past the last folder number", users_file(0x40000003, {{"Ann", "0"}, {"Bo", "2"}}),
         {{"Ann", "0"}, {"Bo", "2"}}, 3, true},
        {"whole", whole, {{"Ann", "0"}, {"Bo", "2"}}, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder root("harvora-users-damaged");
        DataPaths paths([folder = root.path()] { return folder; });
        root.write("profiles/users.id", c.bytes);
        root.write("profiles/users.id.broken", "an earlier damaged list");
        for (const char* folder : {"0", "2"}) root.write(std::string("profiles/") + folder + "/adventure.game", folder);
        root.write("other/keep.txt", "outside the profiles");
        platform::clear_shown_message_boxes();

        UserList users(paths);
        EXPECT_EQ(users.entries(), c.kept);
        EXPECT_EQ(users.next_folder(), c.next) << "past every folder in use";
        EXPECT_EQ(root.exists("profiles/users.id.broken.2"), c.broken);
        EXPECT_EQ(root.read("profiles/users.id.broken"), "an earlier damaged list");
        if (c.broken) {
            EXPECT_EQ(root.read("profiles/users.id.broken.2"), c.bytes);
            ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
            EXPECT_NE(platform::shown_message_boxes()[0].text.find("users.id"), std::string::npos);
        } else {
            EXPECT_TRUE(platform::shown_message_boxes().empty());
        }
        const auto created = users.create_user("New");
        ASSERT_TRUE(created);
        EXPECT_EQ(created->folder(), std::to_string(c.next)) << "no folder on disk is reused";
        users.remove_user("Eve");
        for (const char* folder : {"0", "2"})
            EXPECT_EQ(root.read(std::string("profiles/") + folder + "/adventure.game"), folder) << "nothing deleted";
        EXPECT_EQ(root.read("other/keep.txt"), "outside the profiles");

        UserList again(paths);
        auto expected = c.kept;
        expected.emplace_back("New", std::to_string(c.next));
        EXPECT_EQ(again.entries(), expected) << "the list was written anew";
    }
}

TEST_F(UserListTest, ADamagedLastUserFileIsKeptAsideAndGivesNoName) {
    write("last_logged_user.dat", stream_header() + int32(50) + "Ann");
    UserList users(paths_);
    EXPECT_EQ(users.last_user(), "");
    EXPECT_TRUE(exists("last_logged_user.dat.broken"));
    EXPECT_EQ(platform::shown_message_boxes().size(), 1u);
    EXPECT_TRUE(users.set_last_user("Ann"));
    EXPECT_EQ(users.last_user(), "Ann");
}

// A player's file cut short (written without a check, as older versions did) is told as a file
// that ends before its record does, not as a failing disk.
TEST_F(UserListTest, AFileCutShortIsToldAsEndingBeforeItsRecordDoes) {
    for (const char* name : {"0/user.dat", "users.id", "last_logged_user.dat"}) {
        SCOPED_TRACE(name);
        test_support::TempFolder root("harvora-users-cut");
        DataPaths paths([folder = root.path()] { return folder; });
        {
            UserList writer(paths);
            const auto ann = writer.create_user("Ann");
            ann->add_seen_hint("shop");
            ASSERT_TRUE(writer.save_user(*ann));
            ASSERT_TRUE(writer.set_last_user("Ann"));
        }
        const std::string path = "profiles/" + std::string(name);
        for (const char* beside : {".check", ".bak", ".bak.check"}) std::filesystem::remove(root.file(path + beside));
        const std::string whole = root.read(path);
        root.write(path, whole.substr(0, whole.size() - 2));
        platform::clear_shown_message_boxes();

        UserList users(paths);
        users.load_user("Ann");
        const std::vector<std::string> texts = box_texts();
        const auto told = std::find_if(texts.begin(), texts.end(),
                                       [&](const std::string& t) { return has(t, std::string(name) + "\""); });
        ASSERT_NE(told, texts.end()) << "the file is told";
        EXPECT_TRUE(has(*told, "(it ends before its record does)")) << *told;
        EXPECT_FALSE(has(*told, "i/o error")) << *told;
    }
}

TEST_F(UserListTest, FailedWritesAreReportedAndKeepTheOldFiles) {
    UserList users(paths_);
    const auto ann = users.create_user("Ann");
    ann->add_seen_hint("shop");
    ASSERT_TRUE(users.set_last_user("Ann"));
    ASSERT_TRUE(users.save_user(*ann));
    const std::string list = read("users.id");
    const std::string last = read("last_logged_user.dat");
    const std::string data = read("0/user.dat");
    {
        test_support::FileSizeLimit full_disk(8);
        ann->add_seen_hint("well");
        EXPECT_FALSE(users.save_list());
        EXPECT_FALSE(users.set_last_user("Somebody else"));
        EXPECT_FALSE(users.save_user(*ann));
    }
    EXPECT_EQ(read("users.id"), list);
    EXPECT_EQ(read("last_logged_user.dat"), last);
    EXPECT_EQ(read("0/user.dat"), data);

    // A file where a user's folder would be: that number is skipped, and a save there fails.
    root_.write(file("1"), "not a folder");
    const auto bo = users.create_user("Bo");
    EXPECT_EQ(bo->folder(), "2");
    root_.write(file("2"), "not a folder");
    EXPECT_FALSE(users.save_user(*bo));
    EXPECT_FALSE(users.save_user(User("Odd", "..")));

    DataPaths nowhere([] { return std::string(); });
    UserList homeless(nowhere);
    EXPECT_FALSE(homeless.save_list());
    EXPECT_FALSE(homeless.set_last_user("Ann"));
    EXPECT_FALSE(homeless.save_user(*ann));
}

// A list whose stream header is damaged reads from its first byte as an older file would,
// where zeros are valid counts and say "nobody": a file of zeros, or one whose counts say
// nobody while bytes follow, is damaged, told and kept aside - also without its check, as an
// older version wrote it.
TEST_F(UserListTest, AZeroedListIsToldAndKeptAside) {
    const std::string whole = users_file(2, {{"Ann", "0"}, {"Bo", "1"}});
    const auto zeroed = [&](std::size_t from, std::size_t count) {
        std::string bytes = whole;
        bytes.replace(from, count, std::string(count, '\0'));
        return bytes;
    };
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"all zeros", std::string(whole.size(), '\0')},
        {"the first 8 bytes zeroed", zeroed(0, 8)},
        {"16 middle bytes zeroed", zeroed(whole.size() / 2 - 8, 16)},
    };
    for (const auto& c : cases) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (checked ? ", written with its check" : ", without a check"));
            test_support::TempFolder root("harvora-users-zeroed");
            DataPaths paths([folder = root.path()] { return folder; });
            {
                UserList writer(paths);
                writer.create_user("Ann");
                writer.create_user("Bo");
            }
            ASSERT_EQ(root.read("profiles/users.id"), whole);
            // Only the damaged file: the backup would be read in its place (tested below).
            for (const char* name : {"profiles/users.id.bak", "profiles/users.id.bak.check"})
                std::filesystem::remove(root.file(name));
            if (!checked) std::filesystem::remove(root.file("profiles/users.id.check"));
            root.write("profiles/users.id", c.bytes);
            platform::clear_shown_message_boxes();

            UserList users(paths);
            EXPECT_TRUE(users.entries().empty());
            EXPECT_EQ(root.read("profiles/users.id.broken"), c.bytes) << "kept aside as it was";
            ASSERT_EQ(box_texts().size(), 1u);
            EXPECT_TRUE(has(box_texts()[0], "profiles/users.id\"")) << box_texts()[0];
            EXPECT_TRUE(has(box_texts()[0], "users.id.broken")) << box_texts()[0];
        }
    }

    // A list of nobody is no damage, with or without the stream header.
    for (const std::string& empty : {users_file(4, {}), int32(4) + int32(0)}) {
        test_support::TempFolder root("harvora-users-empty");
        DataPaths paths([folder = root.path()] { return folder; });
        root.write("profiles/users.id", empty);
        platform::clear_shown_message_boxes();
        UserList users(paths);
        EXPECT_TRUE(users.entries().empty());
        EXPECT_EQ(users.next_folder(), 4);
        EXPECT_FALSE(root.exists("profiles/users.id.broken"));
        EXPECT_TRUE(box_texts().empty());
    }
}

// The players of a damaged list come back, and stay at the next start: from the list's
// backup when it reads sound, else from their folders (each holds its user.dat), listed under
// names of their own.
TEST_F(UserListTest, PlayersSurviveADamagedListAcrossTwoStarts) {
    // Where a bit flips (0 for the 'y' of Cy, 6 bytes before the list's end): the last byte of
    // the header and the next folder number is that number's highest.
    const std::string header_and_next = stream_header() + int32(4);
    const struct {
        const char* what;
        bool backup;           // the list's .bak stays
        bool lost;             // the list is gone rather than damaged
        std::size_t flip;      // byte index of the flipped bit (its value 0x40)
        Entries listed;
        const char* told;
    } cases[] = {
        {"a flipped bit, the backup read", true, false, 0, {{"Ann", "0"}, {"Bo", "1"}, {"Cy", "2"}}, "users.id.bak"},
        // The players it still names keep their names, the one it garbled too.
        {"a flipped bit in a name, no backup", false, false, 0, {{"Ann", "0"}, {"Bo", "1"}, {"C9", "2"}},
         "with what could still be read of it"},
        // A counter past every folder number would leave no folder for a new player.
        {"a flipped bit in the next folder number, no backup", false, false, header_and_next.size() - 1,
         {{"Ann", "0"}, {"Bo", "1"}, {"Cy", "2"}}, "with what could still be read of it"},
        {"the list lost", false, true, 0, {{"Player 1", "0"}, {"Player 2", "1"}, {"Player 3", "2"}}, "was lost"},
        {"the list missing, its backup there", true, true, 0, {{"Ann", "0"}, {"Bo", "1"}, {"Cy", "2"}}, "is missing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder root("harvora-users-survive");
        DataPaths paths([folder = root.path()] { return folder; });
        {
            UserList users(paths);
            for (const char* name : {"Ann", "Bo", "Cy", "Dee"}) {
                const auto user = users.create_user(name);
                if (std::string(name) != "Dee") {  // Dee never played
                    ASSERT_TRUE(users.save_user(*user));
                }
            }
            users.remove_user("Dee");  // the list is saved again: its .bak still lists Dee
        }
        ASSERT_EQ(root.read("profiles/users.id.bak"), users_file(4, {{"Ann", "0"}, {"Bo", "1"}, {"Cy", "2"}, {"Dee", "3"}}));
        if (c.lost) {
            if (c.backup) {
                // A save cut short where there are no hard links: the old list became the .bak.
                std::filesystem::rename(root.file("profiles/users.id"), root.file("profiles/users.id.bak"));
                std::filesystem::rename(root.file("profiles/users.id.check"), root.file("profiles/users.id.bak.check"));
            } else {
                std::filesystem::remove(root.file("profiles/users.id"));
            }
        } else {
            std::string bytes = root.read("profiles/users.id");
            bytes[c.flip != 0 ? c.flip : bytes.size() - 6] ^= 0x40;  // still a list that reads
            root.write("profiles/users.id", bytes);
        }
        if (!c.backup) std::filesystem::remove(root.file("profiles/users.id.bak"));
        platform::clear_shown_message_boxes();
        {
            UserList first_start(paths);
            Entries expected = c.listed;
            if (c.backup && !c.lost) expected.emplace_back("Dee", "3");  // a player of the backup's list
            EXPECT_EQ(first_start.entries(), expected);
            ASSERT_FALSE(box_texts().empty());
            const std::string all = box_texts().back();
            EXPECT_TRUE(has(all, c.told)) << all;
            EXPECT_EQ(first_start.load_user(expected.front().first)->folder(), "0");
        }
        EXPECT_EQ(root.exists("profiles/users.id.broken"), !c.lost);
        platform::clear_shown_message_boxes();
        UserList second_start(paths);
        EXPECT_EQ(second_start.entries().size(), c.listed.size() + (c.backup && !c.lost ? 1u : 0u));
        EXPECT_EQ(second_start.entries().front(), c.listed.front());
        EXPECT_TRUE(box_texts().empty()) << "nothing more to tell";
        const auto created = second_start.create_user("New");
        ASSERT_TRUE(created) << "a folder number is left";
        EXPECT_GE(std::stoi(created->folder()), 3) << "no player's folder is handed out again";
    }
}

// A lost list is rebuilt from the folders; the last-user file names the player chosen last,
// whose folder is the one the game wrote to after that choice: that folder gets the name back.
// Where no single folder was written since, no folder is known to be that player's. A single
// unlisted folder is that player's whatever its times (chosen, then gone before a save).
TEST_F(UserListTest, ARebuiltListGivesThePlayerTheLastUserFileNamesTheirName) {
    using Clock = std::filesystem::file_time_type::clock;
    const auto chosen = Clock::now() - std::chrono::hours(2);
    const auto before = chosen - std::chrono::hours(1);
    const auto since = chosen + std::chrono::hours(1);
    const struct {
        const char* what;
        std::vector<const char*> players;  // in the order of their folders
        bool ann_written_since;
        bool bo_written_since;
        Entries listed;
    } cases[] = {
        {"Ann played after she was chosen", {"ANN", "Bo"}, true, false, {{"ANN", "0"}, {"Player 1", "1"}}},
        {"both folders written since", {"ANN", "Bo"}, true, true, {{"Player 1", "0"}, {"Player 2", "1"}}},
        {"neither folder written since", {"ANN", "Bo"}, false, false, {{"Player 1", "0"}, {"Player 2", "1"}}},
        {"Ann alone, chosen and gone before a save", {"ANN"}, false, false, {{"ANN", "0"}}},
        {"Ann alone, played after she was chosen", {"ANN"}, true, false, {{"ANN", "0"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder root("harvora-users-rebuilt");
        DataPaths paths([folder = root.path()] { return folder; });
        {
            UserList users(paths);
            for (const char* name : c.players) ASSERT_TRUE(users.save_user(*users.create_user(name)));
            ASSERT_TRUE(users.set_last_user("ANN"));
        }
        for (const char* name : {"users.id", "users.id.check", "users.id.bak", "users.id.bak.check"})
            std::filesystem::remove(root.file(std::string("profiles/") + name));
        std::filesystem::last_write_time(root.file("profiles/last_logged_user.dat"), chosen);
        const auto date_folder = [&](const char* folder, bool written_since) {
            for (const auto& entry : std::filesystem::directory_iterator(root.file(std::string("profiles/") + folder)))
                std::filesystem::last_write_time(entry.path(), written_since ? since : before);
        };
        date_folder("0", c.ann_written_since);
        if (c.players.size() > 1) date_folder("1", c.bo_written_since);
        platform::clear_shown_message_boxes();

        std::string names;
        for (const auto& [name, folder] : c.listed) names += (names.empty() ? "\"" : ", \"") + name + "\"";
        for (const char* start : {"the start after the loss", "the next start"}) {
            SCOPED_TRACE(start);
            UserList users(paths);
            EXPECT_EQ(users.entries(), c.listed);
            EXPECT_EQ(users.last_user(), "ANN");
        }
        ASSERT_EQ(box_texts().size(), 1u) << "the rebuilt list is told once";
        EXPECT_TRUE(has(box_texts()[0], names)) << box_texts()[0];
    }
}

// On a full disk or in a folder that cannot be written every failed save is told in a box,
// once while it keeps failing; "the previous file was kept" only where there was one.
TEST_F(UserListTest, EveryFailedSaveIsToldOnceInABox) {
    UserList users(paths_);
    const auto ann = users.create_user("Ann");
    ASSERT_TRUE(users.set_last_user("Ann"));
    ASSERT_TRUE(users.save_user(*ann));
    platform::clear_shown_message_boxes();
    {
        test_support::FileSizeLimit full_disk(8);
        EXPECT_FALSE(users.save_list());
        EXPECT_FALSE(users.save_list());
        EXPECT_FALSE(users.set_last_user("Ann"));
        EXPECT_FALSE(users.save_user(*ann));
        EXPECT_FALSE(users.save_user(*ann));
    }
    const std::vector<std::string> full = box_texts();
    ASSERT_EQ(full.size(), 3u) << "one box for each file";
    const char* const names[] = {"users.id\"", "last_logged_user.dat\"", "0/user.dat\""};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(has(full[i], names[i])) << full[i];
        EXPECT_TRUE(has(full[i], "could not be saved")) << full[i];
        EXPECT_TRUE(has(full[i], "The previous file was kept")) << full[i];
    }
    // A save that works again: the next failure is told again.
    ASSERT_TRUE(users.save_list());
    {
        test_support::FileSizeLimit full_disk(8);
        EXPECT_FALSE(users.save_list());
    }
    EXPECT_EQ(box_texts().size(), 4u);

    // A data folder that cannot be written (here a file stands where its folder must be): a
    // new player is told at once that they are not kept.
    root_.write("blocked", "not a folder");
    DataPaths blocked([root = root_.file("blocked/")] { return root; });
    platform::clear_shown_message_boxes();
    UserList nowhere(blocked);
    ASSERT_TRUE(nowhere.create_user("Zed"));
    ASSERT_EQ(box_texts().size(), 1u);
    EXPECT_TRUE(has(box_texts()[0], "users.id\" could not be saved")) << box_texts()[0];
    EXPECT_FALSE(has(box_texts()[0], "previous file")) << box_texts()[0];
}

}  // namespace
