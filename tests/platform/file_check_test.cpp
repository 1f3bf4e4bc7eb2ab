// The checks of safely written files, the numbered names of damaged copies and the removal of
// the temporary files that saves cut short leave behind.
#include "platform/file_check.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/kept_aside.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::FileCheck;

bool write_checked(const std::string& path, const std::string& bytes) {
    platform::AtomicFileWriter writer(path, platform::Backup::Replace, platform::Check::Write);
    writer.write(bytes.data(), bytes.size());
    return writer.commit();
}

std::string entry_line(const std::string& bytes) {
    const platform::CheckEntry entry = platform::check_entry_of(bytes.data(), bytes.size());
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(entry.crc));
    return std::to_string(bytes.size()) + " " + crc + "\n";
}

TEST(FileCheckTest, TheCheckHoldsTheLengthAndTheCrcOfTheContents) {
    test_support::TempFolder temp;
    const std::string path = temp.file("save.dat");
    ASSERT_TRUE(write_checked(path, "first contents"));
    EXPECT_EQ(temp.read("save.dat"), "first contents") << "the file itself is what was written";
    EXPECT_EQ(temp.read("save.dat.check"), entry_line("first contents"));
    EXPECT_EQ(entry_line("123456789"), "9 cbf43926\n") << "zlib's CRC-32";
    EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
    EXPECT_FALSE(temp.exists("save.dat.bak")) << "no .bak without an old file";
    EXPECT_FALSE(temp.exists("save.dat.bak.check"));
}

TEST(FileCheckTest, AnyChangeOfTheBytesIsAMismatch) {
    const std::string written = "tovek::io::Stream" + std::string(40, '\x07');
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"one bit flipped", [&] {
             std::string bytes = written;
             bytes[30] ^= 0x10;
             return bytes;
         }()},
        {"last 8 bytes zeroed", written.substr(0, written.size() - 8) + std::string(8, '\0')},
        {"cut short", written.substr(0, written.size() - 1)},
        {"one byte more", written + "x"},
        {"all zeros", std::string(written.size(), '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        ASSERT_TRUE(write_checked(temp.file("f"), written));
        temp.write("f", c.bytes);
        EXPECT_EQ(platform::verify_file_check(temp.file("f")), FileCheck::Mismatch);
    }
}

TEST(FileCheckTest, FilesWithoutACheckAreUnchecked) {
    test_support::TempFolder temp;
    temp.write("plain", "written without a check");
    EXPECT_EQ(platform::verify_file_check(temp.file("plain")), FileCheck::Unchecked);
    EXPECT_EQ(platform::verify_file_check(temp.file("missing")), FileCheck::Unchecked);
    temp.write("missing.check", "1 00000000\n");
    EXPECT_EQ(platform::verify_file_check(temp.file("missing")), FileCheck::Unchecked) << "no file, nothing to check";
}

// No save leaves a check half-written (it is renamed in whole): one that does not read as a
// check was damaged, and so may its file be.
TEST(FileCheckTest, ACheckThatIsNoneIsDamage) {
    test_support::TempFolder temp;
    temp.write("plain", "written with a check");
    for (const char* check : {"", "not a check\n", "12 0000000g\n", "12 00000000", "1 00000000\n2 00000000\n3 00000000\n"
                                                                                  "4 00000000\n5 00000000\n"}) {
        SCOPED_TRACE(check);
        temp.write("plain.check", check);
        EXPECT_EQ(platform::verify_file_check(temp.file("plain")), FileCheck::Unreadable);
        EXPECT_TRUE(platform::is_damaged(platform::verify_file_check(temp.file("plain"))));
    }
    std::filesystem::remove(temp.file("plain.check"));
    temp.make_folder("plain.check");
    EXPECT_EQ(platform::verify_file_check(temp.file("plain")), FileCheck::Unreadable) << "a folder in its place";
}

// Whatever moment a kill comes during a replacement, the file and its ".bak" each agree with
// their checks: before the rename the file still holds the old contents, which its check
// accepts too, and the ".bak" may hold the contents before those.
TEST(FileCheckTest, AReplacementKeepsFileAndBackupAgreeingWithTheirChecksAtEveryMoment) {
    test_support::TempFolder temp;
    const std::string path = temp.file("save.dat");
    ASSERT_TRUE(write_checked(path, "day 1"));
    ASSERT_TRUE(write_checked(path, "day 2"));
    ASSERT_TRUE(write_checked(path, "day 3"));
    EXPECT_EQ(temp.read("save.dat"), "day 3");
    EXPECT_EQ(temp.read("save.dat.bak"), "day 2");
    EXPECT_EQ(temp.read("save.dat.check"), entry_line("day 3") + entry_line("day 2"));
    EXPECT_EQ(temp.read("save.dat.bak.check"), entry_line("day 2") + entry_line("day 1"));
    EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
    EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);

    // A kill before the rename: the file still holds day 2, the .bak still day 1.
    temp.write("save.dat", "day 2");
    temp.write("save.dat.bak", "day 1");
    EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
    EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);
    temp.write("save.dat", "day 1");
    EXPECT_EQ(platform::verify_file_check(path), FileCheck::Mismatch) << "older contents are not accepted";
}

TEST(FileCheckTest, AFileWrittenWithoutACheckBeforeGetsOneThatAcceptsItUntilReplaced) {
    test_support::TempFolder temp;
    const std::string path = temp.file("old.dat");
    temp.write("old.dat", "written without a check");
    ASSERT_TRUE(write_checked(path, "new"));
    EXPECT_EQ(temp.read("old.dat.check"), entry_line("new") + entry_line("written without a check"));
    EXPECT_EQ(temp.read("old.dat.bak.check"), entry_line("written without a check"));
    EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);
}

// The ".bak" is the last sound copy: a replacement never puts a damaged file in its place,
// nor one without a check while the ".bak" has a sound one.
TEST(FileCheckTest, AReplacementKeepsTheSoundBackupOverADamagedOrUncheckedFile) {
    const struct {
        const char* what;
        std::function<void(test_support::TempFolder&)> damage;
    } cases[] = {
        {"file flipped", [](test_support::TempFolder& temp) { temp.write("save.dat", "dby 2"); }},
        {"file flipped, check emptied",
         [](test_support::TempFolder& temp) {
             temp.write("save.dat", "dby 2");
             temp.write("save.dat.check", "");
         }},
        {"file flipped, check overwritten",
         [](test_support::TempFolder& temp) {
             temp.write("save.dat", "dby 2");
             temp.write("save.dat.check", "\x93\x01z\n");
         }},
        {"file flipped, check removed",
         [](test_support::TempFolder& temp) {
             temp.write("save.dat", "dby 2");
             std::filesystem::remove(temp.file("save.dat.check"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        const std::string path = temp.file("save.dat");
        ASSERT_TRUE(write_checked(path, "day 1"));
        ASSERT_TRUE(write_checked(path, "day 2"));
        c.damage(temp);
        const bool had_check = temp.exists("save.dat.check");
        ASSERT_TRUE(write_checked(path, "day 3"));
        if (had_check) {
            EXPECT_EQ(temp.read("save.dat.check").find(entry_line("dby 2")), std::string::npos)
                << "damaged contents are never accepted";
        }
        EXPECT_EQ(temp.read("save.dat"), "day 3");
        EXPECT_EQ(temp.read("save.dat.bak"), "day 1") << "the sound .bak stays";
        EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
        EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);
        EXPECT_EQ(temp.read("save.dat.bak.check"), entry_line("day 1")) << "the check of the .bak stays too";
    }

    // Without a sound ".bak" beside it, a file of an older version becomes the ".bak" as ever.
    test_support::TempFolder temp;
    const std::string path = temp.file("save.dat");
    temp.write("save.dat", "older");
    temp.write("save.dat.bak", "oldest");
    ASSERT_TRUE(write_checked(path, "new"));
    EXPECT_EQ(temp.read("save.dat.bak"), "older");
    EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);
}

TEST(FileCheckTest, AFailedReplacementKeepsTheOldFileSound) {
    test_support::TempFolder temp;
    const std::string path = temp.file("save.dat");
    ASSERT_TRUE(write_checked(path, "kept"));
    {
        test_support::FileSizeLimit full_disk(8);
        EXPECT_FALSE(write_checked(path, std::string(100, 'x')));
    }
    EXPECT_EQ(temp.read("save.dat"), "kept");
    EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
}

TEST(KeptAsideTest, DamagedCopiesAreNumberedAndNeverWrittenOver) {
    test_support::TempFolder temp;
    const std::string path = temp.file("settings.ini");
    EXPECT_EQ(platform::free_broken_name(path), path + ".broken");
    temp.write("settings.ini.broken", "first");
    EXPECT_EQ(platform::free_broken_name(path), path + ".broken.2");
    temp.write("settings.ini.broken.2", "second");
    EXPECT_EQ(platform::free_broken_name(path), path + ".broken.3");
}

// A process id that is surely not running: a child that has ended and been collected.
pid_t ended_process() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(StaleTemporariesTest, OnlyTheTemporaryFilesOfEndedProcessesGo) {
    test_support::TempFolder temp;
    const std::string dead = std::to_string(ended_process());
    const std::string mine = std::to_string(::getpid());
    const std::string parent = std::to_string(::getppid());
    const std::vector<std::string> stale = {
        "users.id.tmp-" + dead + "-0",
        "7/adventure.game.tmp-" + dead + "-12",
        "7/adventure.game.check.tmp-" + dead + "-13",
        "a/b/c/deep.tmp-" + dead + "-1",
    };
    const std::vector<std::string> kept = {
        "users.id",
        "users.id.tmp-" + mine + "-3",    // a save of this process, under way
        "users.id.tmp-" + parent + "-0",  // of a process that runs
        "notes.tmp-",
        "notes.tmp-12",
        "notes.tmp-x-1",
        "notes.tmp-" + dead + "-",
        ".tmp-" + dead + "-1",
        "a/b/c/d/too.deep.tmp-" + dead + "-1",
    };
    for (const auto& name : stale) temp.write(name, "x");
    for (const auto& name : kept) temp.write(name, "x");
    temp.make_folder("folder.tmp-" + dead + "-4");

    EXPECT_EQ(platform::remove_stale_temporaries(temp.path(), 3), static_cast<int>(stale.size()));
    for (const auto& name : stale) EXPECT_FALSE(temp.exists(name)) << name;
    for (const auto& name : kept) EXPECT_TRUE(temp.exists(name)) << name;
    EXPECT_TRUE(temp.exists("folder.tmp-" + dead + "-4")) << "folders are never removed";
    EXPECT_EQ(platform::remove_stale_temporaries(temp.file("missing")), 0);
}

}  // namespace
