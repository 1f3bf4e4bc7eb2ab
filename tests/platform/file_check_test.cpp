// The checks of safely written files, the numbered names of damaged copies and the removal of
// the temporary files that saves cut short leave behind.
#include "platform/file_check.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/kept_aside.h"
#include "platform/run_backups.h"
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

// "save.dat" saved twice with its check: the file holds "day 2", its .bak "day 1".
std::string saved_twice(const test_support::TempFolder& temp) {
    const std::string path = temp.file("save.dat");
    EXPECT_TRUE(write_checked(path, "day 1"));
    EXPECT_TRUE(write_checked(path, "day 2"));
    return path;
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
        const std::string path = saved_twice(temp);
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

// A program that checks never leaves a file without its check while its ".bak" has one: such
// a file lost its check (edited by hand, say) and is damaged, unless it is one of the contents
// the ".bak"'s check accepts. Files from before checks, with none beside them or their ".bak",
// are read as they are.
TEST(FileCheckTest, AFileWithoutItsCheckBesideASoundBackupLostItsCheck) {
    // After two saves the file is "day 2", its .bak "day 1"; then the file's check is removed.
    const struct {
        const char* what;
        const char* file;    // its new bytes; null: as saved
        const char* backup;  // the same for the .bak; empty: removed
        bool backup_check;   // the .bak's check stays
        FileCheck expected;
    } cases[] = {
        {"edited, its check removed", "day 2, edited", nullptr, true, FileCheck::Lost},
        {"its check removed", nullptr, nullptr, true, FileCheck::Lost},
        {"the .bak copied over it, its check removed", "day 1", nullptr, true, FileCheck::Sound},
        {"edited, its check and the .bak's removed", "day 2, edited", nullptr, false, FileCheck::Unchecked},
        {"edited, its check removed, the .bak damaged too", "day 2, edited", "dby 1", true, FileCheck::Unchecked},
        {"edited, its check removed, the .bak gone", "day 2, edited", "", true, FileCheck::Unchecked},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        const std::string path = saved_twice(temp);
        std::filesystem::remove(temp.file("save.dat.check"));
        if (c.file) temp.write("save.dat", c.file);
        if (c.backup && *c.backup) temp.write("save.dat.bak", c.backup);
        if (c.backup && !*c.backup) std::filesystem::remove(temp.file("save.dat.bak"));
        if (!c.backup_check) std::filesystem::remove(temp.file("save.dat.bak.check"));
        const std::string before = temp.read("save.dat");
        const FileCheck check = platform::verify_file_check(path);
        EXPECT_EQ(check, c.expected);
        EXPECT_EQ(platform::is_damaged(check), c.expected == FileCheck::Lost);

        // The next save never makes a file that lost its check the .bak.
        const std::string backup = temp.exists("save.dat.bak") ? temp.read("save.dat.bak") : std::string();
        ASSERT_TRUE(write_checked(path, "day 3"));
        EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
        if (c.expected == FileCheck::Lost) {
            EXPECT_EQ(temp.read("save.dat.bak"), backup) << "the sound .bak stays";
            EXPECT_EQ(temp.read("save.dat.check"), entry_line("day 3")) << "the bytes that lost their check stay unaccepted";
        } else {
            EXPECT_EQ(temp.read("save.dat.bak"), before);
        }
    }

    // The first checked save of a file from before checks, cut short after the check of the
    // ".bak" was written and before the file's own: the file is one that check accepts.
    test_support::TempFolder temp;
    temp.write("old.dat", "older");
    temp.write("old.dat.bak", "oldest");
    temp.write("old.dat.bak.check", entry_line("older") + entry_line("oldest"));
    EXPECT_EQ(platform::verify_file_check(temp.file("old.dat")), FileCheck::Sound);
    EXPECT_EQ(platform::verify_file_check(temp.file("old.dat.bak")), FileCheck::Sound);
}

// A folder in the place of a check is no check (the file is damaged); it cannot be replaced by
// one either, so the next save keeps it aside as a damaged copy and writes the check anew.
TEST(FileCheckTest, AFolderInTheCheckPlaceIsKeptAsideAndTheSaveWorks) {
    const struct {
        const char* what;
        const char* folder;  // the check that becomes a folder
        std::function<void(test_support::TempFolder&, const std::string&)> make;
    } cases[] = {
        {"the file's check a folder", "save.dat.check",
         [](test_support::TempFolder& temp, const std::string& name) { temp.write(name + "/inside", "x"); }},
        {"the .bak's check a folder", "save.dat.bak.check",
         [](test_support::TempFolder& temp, const std::string& name) { temp.make_folder(name); }},
        {"the file's check a link to a folder", "save.dat.check",
         [](test_support::TempFolder& temp, const std::string& name) {
             temp.make_folder("elsewhere");
             std::filesystem::create_symlink(temp.file("elsewhere"), temp.file(name));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        const std::string path = saved_twice(temp);
        std::filesystem::remove(temp.file(c.folder));
        c.make(temp, c.folder);
        if (std::string(c.folder) == "save.dat.check") {
            EXPECT_EQ(platform::verify_file_check(path), FileCheck::Unreadable);
        }

        ASSERT_TRUE(write_checked(path, "day 3")) << platform::last_error();
        EXPECT_EQ(temp.read("save.dat"), "day 3");
        EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
        EXPECT_TRUE(std::filesystem::is_directory(temp.file(std::string(c.folder) + ".broken")))
            << "kept aside as it was";
        ASSERT_TRUE(write_checked(path, "day 4"));
        EXPECT_EQ(platform::verify_file_check(path), FileCheck::Sound);
        EXPECT_EQ(platform::verify_file_check(path + ".bak"), FileCheck::Sound);
    }
}

// A save that fails names what could not be written: the check, where that is what failed.
TEST(FileCheckTest, AFailedSaveNamesThePathThatCouldNotBeWritten) {
    test_support::TempFolder temp;
    const std::string path = temp.file("save.dat");
    ASSERT_TRUE(write_checked(path, "day 1"));
    std::filesystem::remove(temp.file("save.dat.check"));
    temp.make_folder("save.dat.check");
    // Every name a damaged copy of the check could take is taken.
    temp.make_folder("save.dat.check.broken");
    for (int n = 2; n <= 1000; ++n) temp.make_folder("save.dat.check.broken." + std::to_string(n));

    platform::AtomicFileWriter writer(path, platform::Backup::Replace, platform::Check::Write);
    writer.write("day 2", 5);
    EXPECT_FALSE(writer.commit());
    EXPECT_EQ(platform::last_error(), EISDIR);
    EXPECT_EQ(writer.failed_path(), path + ".check");
    EXPECT_EQ(temp.read("save.dat"), "day 1") << "nothing is replaced without its check";

    std::string failed;
    platform::RunBackups backups;
    EXPECT_FALSE(platform::write_file_atomic(path, "day 2", backups, platform::Check::Write, &failed));
    EXPECT_EQ(failed, path + ".check");
    temp.make_folder("folder");
    EXPECT_FALSE(platform::write_file_atomic(temp.file("folder"), "day 2", backups, platform::Check::Write, &failed));
    EXPECT_EQ(failed, temp.file("folder"));
}

// What a check reads is bounded by what a check can hold: a huge file in its place is not read
// whole, and a pipe is not waited on (nor is a device: files_test.cpp). Each is no check, and its file is damaged.
// The check is read in a child process, which must end within the deadline and is measured.
TEST(FileCheckTest, ACheckIsReadWithinItsLimitWhateverLiesInItsPlace) {
    const struct {
        const char* what;
        std::function<void(test_support::TempFolder&)> make;
    } cases[] = {
        {"a pipe", [](test_support::TempFolder& temp) { ASSERT_EQ(::mkfifo(temp.file("f.check").c_str(), 0600), 0); }},
        {"two gibibytes",
         [](test_support::TempFolder& temp) {
             temp.write("f.check", entry_line("contents"));
             std::filesystem::resize_file(temp.file("f.check"), std::uintmax_t{2} << 30);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp;
        temp.write("f", "contents");
        c.make(temp);
        rusage own {};
        ::getrusage(RUSAGE_SELF, &own);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ::_exit(static_cast<int>(platform::verify_file_check(temp.file("f"))));
        int status = 0;
        rusage used {};
        pid_t ended = 0;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((ended = ::wait4(child, &status, WNOHANG, &used)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the check is still being read";
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(FileCheck::Unreadable));
        // Kibibytes: the child starts with what this process holds and reads no more than a check.
        EXPECT_LT(used.ru_maxrss, own.ru_maxrss + 256 * 1024) << "the check was read whole";
    }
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
