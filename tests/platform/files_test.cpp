/*
 * Runs the platform file layer against a real file system: opening, reading, seeking, path
 * information, wildcard listings, folders, copies, whole-file reads, mappings, case-insensitive
 * lookups and atomic writes. Tests build their files in a TempFolder, make the call, and then look
 * at the result on disk. A refused call shows up as a false, negative or empty result, with the
 * reason in platform::last_error(), which has to be read before another failing call replaces it.
 * Errors that are hard to provoke come from FileSizeLimit and OpenFileLimit objects, scoped in
 * blocks so that the limit ends before the disk is checked. The working directory and the cache of
 * resolved paths belong to the whole process, so the tests that use them save, restore or clear
 * them.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/open_file_limit.h"
#include "tests/support/temp_folder.h"

namespace {

using platform::Access;
using platform::Disposition;
using platform::File;
using platform::SeekOrigin;
using test_support::FileSizeLimit;

// Reads from the file's current position, not from its start, so the caller decides where the text
// begins.
std::string read_all(File& file) {
    std::string text;
    char buffer[7];  // small on purpose: several reads per file
    for (;;) {
        std::int64_t got = file.read(buffer, sizeof buffer);
        // Zero is the end of the file and a negative count is a failure. Both stop the loop, so a
        // failed read reaches the caller as a text that is too short.
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

// Keeps the order of the entries, so comparing the result with a list of names checks the sorting
// of a listing as well as its content.
std::vector<std::string> names_of(const std::vector<platform::DirectoryEntry>& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries) names.push_back(entry.name);
    return names;
}

// ----- open modes --------------------------------------------------------------------------

struct OpenCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* label;
    Access access;
    Disposition disposition;
    // When true, the file holds "old data" before the open.
    bool file_exists;
    bool opens;
    int error;             // when it fails
    const char* content;   // of the file afterwards (nullptr: no file)
};

// A case prints as its label, not byte by byte (its padding is never set).
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

class FileOpenTest : public ::testing::TestWithParam<OpenCase> {};

// Nothing is written through the opened file, so the content afterwards shows what the open itself
// did. In the CreateAlwaysTruncates row the file goes from "old data" to "", while OpenAlwaysKeeps
// leaves "old data" in place.
TEST_P(FileOpenTest, FollowsTheDispositionTable) {
    const OpenCase& c = GetParam();
    test_support::TempFolder temp;
    std::string path = temp.file("file.bin");
    if (c.file_exists) temp.write("file.bin", "old data");

    // Clears what earlier calls left behind, so the code compared below must come from this open.
    platform::set_last_error(0);
    File file = File::open(path, c.access, c.disposition);
    EXPECT_EQ(file.valid(), c.opens);
    if (!c.opens) {
        EXPECT_EQ(platform::last_error(), c.error);
    }
    // Closed before the content is compared. The result is not checked, because in the refused
    // rows there is nothing open and close gives false.
    file.close();

    // A null pointer and "" mean different things here: ReadMissing must leave no file at all,
    // while OpenAlwaysCreates must leave an empty one.
    if (c.content) {
        EXPECT_EQ(temp.read("file.bin"), c.content);
    } else {
        EXPECT_FALSE(temp.exists("file.bin"));
    }
}

// The function at the end turns each label into a test name, so one row can be run alone, for
// example Dispositions/FileOpenTest.FollowsTheDispositionTable/ReadMissing.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, FileOpenTest,
    ::testing::Values(
        OpenCase{"ReadMissing", Access::Read, Disposition::OpenExisting, false, false, ENOENT, nullptr},
        OpenCase{"ReadExisting", Access::Read, Disposition::OpenExisting, true, true, 0, "old data"},
        OpenCase{"OpenAlwaysCreates", Access::Write, Disposition::OpenAlways, false, true, 0, ""},
        OpenCase{"OpenAlwaysKeeps", Access::Write, Disposition::OpenAlways, true, true, 0, "old data"},
        OpenCase{"CreateAlwaysCreates", Access::ReadWrite, Disposition::CreateAlways, false, true, 0, ""},
        OpenCase{"CreateAlwaysTruncates", Access::Write, Disposition::CreateAlways, true, true, 0, ""},
        OpenCase{"CreateNewCreates", Access::ReadWrite, Disposition::CreateNew, false, true, 0, ""},
        OpenCase{"CreateNewRefusesExisting", Access::Write, Disposition::CreateNew, true, false, EEXIST,
                 "old data"},
        OpenCase{"ReadWriteExistingKeeps", Access::ReadWrite, Disposition::OpenExisting, true, true, 0,
                 "old data"}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.label); });

// The first row matters most: the system's own open accepts a folder for reading, so File::open
// has to find out by itself that the path is a folder and answer EISDIR. A plain file used as a
// folder gives ENOTDIR, and an empty path counts as missing.
TEST(FileTest, OpenFailsForFoldersAndMissingFolders) {
    test_support::TempFolder temp;
    temp.make_folder("folder");
    temp.write("plain", "x");
    struct Case {
        std::string path;
        Access access;
        Disposition disposition;
        int error;
    } cases[] = {
        {temp.file("folder"), Access::Read, Disposition::OpenExisting, EISDIR},
        {temp.file("folder"), Access::Write, Disposition::OpenAlways, EISDIR},
        {temp.file("missing/file"), Access::Write, Disposition::OpenAlways, ENOENT},
        {temp.file("plain/file"), Access::Read, Disposition::OpenExisting, ENOTDIR},
        {"", Access::Read, Disposition::OpenExisting, ENOENT},
    };
    for (const Case& c : cases) {
        // The path names the failing row. For the empty path the trace is blank.
        SCOPED_TRACE(c.path);
        File file = File::open(c.path, c.access, c.disposition);
        EXPECT_FALSE(file.valid());
        EXPECT_EQ(platform::last_error(), c.error);
    }
}

TEST(FileTest, BackslashesReachTheSystemAsSlashes) {
    test_support::TempFolder temp;
    temp.write("sub/inner/name.txt", "found");
    // Written without C++ escapes, the input is a\b/c\\d. Each backslash becomes one slash and a
    // doubled one stays doubled, which the system treats as a single separator.
    EXPECT_EQ(platform::to_system_path("a\\b/c\\\\d"), "a/b/c//d");
    std::string windows_form = temp.path() + "\\sub\\inner\\name.txt";
    File file = File::open(windows_form, Access::Read, Disposition::OpenExisting);
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(read_all(file), "found");
}

// ----- reading, writing, seeking -----------------------------------------------------------

TEST(FileTest, ShortReadsAtTheEndAndWritesInTheMiddle) {
    // The position moves with each call: 11 after the first write, 6 after the seek, and 11 again
    // after the read of "world". The read after that therefore finds nothing and gives 0, which is
    // not an error.
    test_support::TempFolder temp;
    File file = File::open(temp.file("f"), Access::ReadWrite, Disposition::CreateNew);
    ASSERT_TRUE(file.valid());
    EXPECT_EQ(file.write("hello world", 11), 11);
    // An empty write succeeds with a count of 0, which must stay distinct from the -1 of a
    // failure.
    EXPECT_EQ(file.write("", 0), 0);
    EXPECT_EQ(file.seek(6, SeekOrigin::Begin), 6);
    char buffer[100] = {};
    EXPECT_EQ(file.read(buffer, sizeof buffer), 5);  // only what is left
    EXPECT_EQ(std::string(buffer, 5), "world");
    EXPECT_EQ(file.read(buffer, sizeof buffer), 0);  // the end
    EXPECT_EQ(file.seek(0, SeekOrigin::Begin), 0);
    EXPECT_EQ(file.write("J", 1), 1);
    // The single byte went over the "h" at position 0, so the length is still 11.
    EXPECT_EQ(file.size(), 11);
    EXPECT_TRUE(file.close());
    EXPECT_EQ(temp.read("f"), "Jello world");
}

// Using a file against its access mode fails with -1 and EBADF, the same code that a file that is
// not open gives.
TEST(FileTest, AccessLimitsReadingAndWriting) {
    test_support::TempFolder temp;
    temp.write("f", "data");
    char buffer[4];
    File reader = File::open(temp.file("f"), Access::Read, Disposition::OpenExisting);
    EXPECT_EQ(reader.write("x", 1), -1);
    EXPECT_EQ(platform::last_error(), EBADF);
    File writer = File::open(temp.file("f"), Access::Write, Disposition::OpenExisting);
    EXPECT_EQ(writer.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(platform::last_error(), EBADF);
    // A default-constructed File holds no descriptor. Counts, size and position come back as -1
    // and flush as false.
    File closed;
    EXPECT_EQ(closed.read(buffer, sizeof buffer), -1);
    EXPECT_EQ(closed.size(), -1);
    EXPECT_EQ(closed.tell(), -1);
    EXPECT_FALSE(closed.flush());
    EXPECT_EQ(platform::last_error(), EBADF);
}

// Each row starts at position 4 of a ten-byte file. From the current position, -5 would land on -1
// and is refused, while -4 lands on 0. From the end, -11 is refused and -10 gives 0. Going past
// the end is allowed: 10 + 5 gives 15.
TEST(FileTest, SeekRefusesPositionsBeforeTheStartAndKeepsThePosition) {
    struct Case {
        std::int64_t offset;
        SeekOrigin origin;
        std::int64_t result;  // -1: refused, the position stays at 4
    } cases[] = {
        {-1, SeekOrigin::Begin, -1},  {3, SeekOrigin::Begin, 3},  {0, SeekOrigin::Begin, 0},
        {-5, SeekOrigin::Current, -1}, {-4, SeekOrigin::Current, 0}, {2, SeekOrigin::Current, 6},
        {-11, SeekOrigin::End, -1},   {-10, SeekOrigin::End, 0},  {5, SeekOrigin::End, 15},
    };
    test_support::TempFolder temp;
    temp.write("ten", "0123456789");
    File file = File::open(temp.file("ten"), Access::Read, Disposition::OpenExisting);
    ASSERT_TRUE(file.valid());
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "offset " << c.offset << " origin " << static_cast<int>(c.origin));
        // Puts the position back, because the row before may have moved it. It is an ASSERT since
        // the expected results below mean nothing from another starting point.
        ASSERT_EQ(file.seek(4, SeekOrigin::Begin), 4);
        EXPECT_EQ(file.seek(c.offset, c.origin), c.result);
        // A refused seek must not move the file, so tell still gives 4.
        EXPECT_EQ(file.tell(), c.result < 0 ? 4 : c.result);
        if (c.result < 0) {
            EXPECT_EQ(platform::last_error(), EINVAL);
        }
    }
}

// The size goes from 10 to 4 and then to 8. The refused -1 must leave those 8 bytes alone, which
// the comparison after the close confirms.
TEST(FileTest, TruncateAndFlush) {
    test_support::TempFolder temp;
    File file = File::open(temp.file("f"), Access::ReadWrite, Disposition::CreateAlways);
    ASSERT_EQ(file.write("0123456789", 10), 10);
    EXPECT_TRUE(file.truncate(4));
    EXPECT_EQ(file.size(), 4);
    EXPECT_TRUE(file.truncate(8));  // grows with zero bytes
    EXPECT_FALSE(file.truncate(-1));
    EXPECT_EQ(platform::last_error(), EINVAL);
    EXPECT_TRUE(file.flush());
    EXPECT_TRUE(file.close());
    // The length of 8 is given because the expected text contains zero bytes; without it the
    // string would end after "0123".
    EXPECT_EQ(temp.read("f"), std::string("0123\0\0\0\0", 8));

    // Truncating needs write access, so a file opened for reading refuses and keeps its 8 bytes.
    File reader = File::open(temp.file("f"), Access::Read, Disposition::OpenExisting);
    EXPECT_FALSE(reader.truncate(0));
    EXPECT_EQ(temp.read("f").size(), 8u);
}

// A write that gets part of its data out returns the count so far and still sets last_error. Here
// 4096 of 10000 bytes fit. The next write starts at the limit, gets nothing out and gives -1.
// Callers must therefore compare the count with what they asked for, not just look for -1.
TEST(FileTest, WriteFailureGivesAShortCountAndTheReason) {
    test_support::TempFolder temp;
    File file = File::open(temp.file("f"), Access::Write, Disposition::CreateNew);
    ASSERT_TRUE(file.valid());
    std::string data(10000, 'x');
    {
        FileSizeLimit limit(4096);
        EXPECT_EQ(file.write(data.data(), data.size()), 4096);
        EXPECT_EQ(platform::last_error(), EFBIG);
        EXPECT_EQ(file.write("y", 1), -1);  // nothing written at all
        EXPECT_EQ(platform::last_error(), EFBIG);
    }
    // Measured after the limit has ended: the bytes that were counted as written are really in the
    // file.
    EXPECT_EQ(file.size(), 4096);
}

// A File from open owns its descriptor and closes it, once. A File from attach borrows one: close
// succeeds and ends the use through that object, but the descriptor stays open for whoever opened
// it.
TEST(FileTest, CloseReportsAndAttachedDescriptorsStayOpen) {
    test_support::TempFolder temp;
    File file = File::open(temp.file("f"), Access::Write, Disposition::CreateNew);
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.valid());
    EXPECT_FALSE(file.close());  // not open any more
    EXPECT_EQ(platform::last_error(), EBADF);

    // Opened with the system call, so that the test and not a File owns the descriptor.
    int fd = ::open(temp.file("f").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    {
        File attached = File::attach(fd);
        ASSERT_TRUE(attached.valid());
        EXPECT_EQ(attached.write("abc", 3), 3);
        EXPECT_TRUE(attached.close());
    }
    // F_GETFD fails on a closed descriptor, which makes it a cheap probe for whether fd is still
    // open.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "the caller still owns the descriptor";
    ::close(fd);
    EXPECT_FALSE(File::attach(-1).valid());
    // Attach checks that the number refers to something open. No file may be opened between the
    // close above and this line, because the system could hand out the same number again.
    EXPECT_FALSE(File::attach(fd).valid());  // closed by now
}

// The same descriptor passes from first to second to third. A File that was moved from must report
// itself invalid, otherwise two objects would close one descriptor.
TEST(FileTest, MovingHandsOverTheDescriptor) {
    test_support::TempFolder temp;
    temp.write("f", "moved");
    File first = File::open(temp.file("f"), Access::Read, Disposition::OpenExisting);
    const int fd = first.descriptor();
    File second(std::move(first));
    EXPECT_FALSE(first.valid());
    EXPECT_EQ(second.descriptor(), fd);
    File third;
    // Move assignment is separate code from the move constructor above, so it gets its own check.
    third = std::move(second);
    EXPECT_FALSE(second.valid());
    // Reading through the last owner shows that neither move closed the descriptor.
    EXPECT_EQ(read_all(third), "moved");
}

// ----- information about paths -------------------------------------------------------------

TEST(FileInfoTest, ModificationTimeKeepsTheFractionOfItsSecond) {
    // The first two cases share a second and differ in the fraction, so a time cut to whole
    // seconds would fail the second one. The last uses 999999999, the largest fraction a second
    // can have.
    test_support::TempFolder temp;
    temp.write("file", "x");
    struct Case {
        std::int64_t seconds, nanoseconds;
    };
    for (const Case c : {Case{1700000000, 0}, Case{1700000000, 250000000}, Case{1700000001, 999999999}}) {
        // utimensat takes the access time first and the modification time second. Both get the
        // same value here.
        const timespec times[2] = {{static_cast<time_t>(c.seconds), static_cast<long>(c.nanoseconds)},
                                   {static_cast<time_t>(c.seconds), static_cast<long>(c.nanoseconds)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, temp.file("file").c_str(), times, 0), 0);
        const auto info = platform::file_info(temp.file("file"));
        ASSERT_TRUE(info);
        EXPECT_EQ(info->modified_time, c.seconds);
        EXPECT_EQ(info->modified_nanoseconds, c.nanoseconds);
    }
}

// file_info describes the path itself, so a link to a folder is a link and not a folder. The
// function is_directory follows the link and says yes to the same path. Code that walks a tree
// needs the first answer, and code that wants to enter a folder needs the second.
TEST(FileInfoTest, DescribesFilesFoldersAndLinks) {
    test_support::TempFolder temp;
    temp.write("file", "12345");
    temp.make_folder("folder");
    ASSERT_EQ(::symlink(temp.file("folder").c_str(), temp.file("link").c_str()), 0);

    auto file = platform::file_info(temp.file("file"));
    ASSERT_TRUE(file);
    EXPECT_FALSE(file->is_directory);
    EXPECT_FALSE(file->is_symlink);
    EXPECT_TRUE(file->is_regular);
    EXPECT_EQ(file->size, 5u);
    EXPECT_FALSE(file->read_only);
    // A loose bound that does not depend on the exact clock: it shows that the time is filled in
    // and counted in seconds.
    EXPECT_GT(file->modified_time, 1500000000);
    EXPECT_GE(file->modified_nanoseconds, 0);
    EXPECT_LT(file->modified_nanoseconds, 1000000000);

    auto folder = platform::file_info(temp.file("folder"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->is_directory);
    EXPECT_FALSE(folder->is_regular);

    auto link = platform::file_info(temp.file("link"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->is_symlink);
    EXPECT_FALSE(link->is_directory);
    EXPECT_FALSE(link->is_regular);

    // A pipe is neither a regular file nor a folder, so the two flags are not opposites and both
    // have to be checked. This one has no writer, so opening it for reading in the normal way
    // would wait.
    ASSERT_EQ(::mkfifo(temp.file("pipe").c_str(), 0600), 0);
    auto pipe = platform::file_info(temp.file("pipe"));
    ASSERT_TRUE(pipe);
    EXPECT_FALSE(pipe->is_regular);
    EXPECT_FALSE(pipe->is_directory);
    EXPECT_TRUE(platform::is_directory(temp.file("link")));  // follows the link

    EXPECT_FALSE(platform::file_info(temp.file("missing")));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_TRUE(platform::exists(temp.file("file")));
    EXPECT_FALSE(platform::exists(temp.file("missing")));
    EXPECT_FALSE(platform::is_directory(temp.file("file")));
    // A false from is_directory carries a reason too: ENOTDIR for something that exists but is not
    // a folder.
    EXPECT_EQ(platform::last_error(), ENOTDIR);
}

TEST(FileInfoTest, ReadOnlyFlagRoundTrips) {
    test_support::TempFolder temp;
    temp.write("file", "x");
    ASSERT_TRUE(platform::set_read_only(temp.file("file"), true));
    EXPECT_TRUE(platform::file_info(temp.file("file"))->read_only);
    // Looks at the mode bits directly, so that the check does not rest on the same layer that set
    // them. The mask 0222 covers the write bits of owner, group and others.
    struct stat st {};
    ::stat(temp.file("file").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0222, 0u) << "nobody may write";
    // Taking the flag off again must give write permission back.
    ASSERT_TRUE(platform::set_read_only(temp.file("file"), false));
    EXPECT_FALSE(platform::file_info(temp.file("file"))->read_only);
    EXPECT_FALSE(platform::set_read_only(temp.file("missing"), true));
    EXPECT_EQ(platform::last_error(), ENOENT);
}

// ----- listing -----------------------------------------------------------------------------

TEST(ListDirectoryTest, WildcardTable) {
    // Matching ignores case, and so does the sorting: "a.png" comes before "B.PNG", although upper
    // case letters come first in byte order. Hidden names are listed, "." and ".." are not.
    test_support::TempFolder temp;
    for (const char* name : {"a.png", "B.PNG", "c.txt", "readme", "name1.txt", "name22.txt", ".hidden",
                             "archive.tar.gz", "x.pngx"})
        temp.write(std::string("d/") + name, "x");
    temp.make_folder("d/Sub");

    // "*.*" also matches names without a dot, such as "readme" and "Sub", and "readme.*" matches
    // plain "readme". Otherwise the whole name must match: "*.png" leaves out "x.pngx", and
    // "name?.txt" takes "name1.txt" but not "name22.txt", because "?" stands for one character.
    struct Case {
        std::string pattern;
        std::vector<std::string> names;
    } cases[] = {
        {"*.png", {"a.png", "B.PNG"}},
        {"*.PnG", {"a.png", "B.PNG"}},
        {"*.*", {".hidden", "a.png", "archive.tar.gz", "B.PNG", "c.txt", "name1.txt", "name22.txt", "readme",
                 "Sub", "x.pngx"}},
        {"*", {".hidden", "a.png", "archive.tar.gz", "B.PNG", "c.txt", "name1.txt", "name22.txt", "readme", "Sub",
               "x.pngx"}},
        {"name?.txt", {"name1.txt"}},
        {"name*.txt", {"name1.txt", "name22.txt"}},
        {"readme.*", {"readme"}},
        {"README", {"readme"}},
        {"*.gz", {"archive.tar.gz"}},
        {"*a*e*", {"archive.tar.gz", "name1.txt", "name22.txt", "readme"}},
        {"?", {}},
        {"sub", {"Sub"}},
        {"*.bmp", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::vector<platform::DirectoryEntry> entries;
        // A pattern that matches nothing, like "*.bmp", is still a success with an empty list.
        // False is kept for folders that cannot be read.
        ASSERT_TRUE(platform::list_directory(temp.file("d/" + c.pattern), entries));
        EXPECT_EQ(names_of(entries), c.names);
    }
}

TEST(ListDirectoryTest, ReportsKindsAndAcceptsBackslashes) {
    test_support::TempFolder temp;
    temp.write("d/file", "x");
    temp.make_folder("d/folder");
    temp.make_folder("outside");
    ASSERT_EQ(::symlink(temp.file("outside").c_str(), temp.file("d/link").c_str()), 0);

    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::list_directory(temp.path() + "\\d\\*.*", entries));
    // Stops the test here on a wrong count, since the lines below index the first three entries.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "file");
    EXPECT_FALSE(entries[0].is_directory);
    EXPECT_EQ(entries[1].name, "folder");
    EXPECT_TRUE(entries[1].is_directory);
    EXPECT_EQ(entries[2].name, "link");
    EXPECT_TRUE(entries[2].is_symlink);
    EXPECT_FALSE(entries[2].is_directory) << "a link is never taken for a folder";

    // A path that ends in a slash has no pattern and lists everything. The vector still holds the
    // three entries from before, so a count of 3 also shows that the call replaces them and does
    // not append.
    ASSERT_TRUE(platform::list_directory(temp.file("d/"), entries));
    EXPECT_EQ(entries.size(), 3u);
}

TEST(ListDirectoryTest, UnreadableFolderGivesFalseAndNoEntries) {
    test_support::TempFolder temp;
    temp.write("file", "x");
    // Starts with two entries, so that the check for an empty list shows that a failed call clears
    // what the caller passed in.
    std::vector<platform::DirectoryEntry> entries(2);
    EXPECT_FALSE(platform::list_directory(temp.file("missing/*.*"), entries));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(platform::list_directory(temp.file("file/*"), entries));
    EXPECT_EQ(platform::last_error(), ENOTDIR);
}

// ----- folders -----------------------------------------------------------------------------

TEST(FolderTest, MakeDirectoriesCreatesEveryLevel) {
    test_support::TempFolder temp;
    // Mixes both separators, doubles one and ends with one; none of these may produce an empty or
    // oddly named folder.
    EXPECT_TRUE(platform::make_directories(temp.path() + "\\a\\b//c\\"));
    EXPECT_TRUE(platform::is_directory(temp.file("a/b/c")));
    EXPECT_TRUE(platform::make_directories(temp.file("a/b/c")));  // all there already
    // A folder that is already there counts as success, so callers need no check beforehand.
    EXPECT_TRUE(platform::make_directory(temp.file("a")));
    EXPECT_TRUE(platform::make_directory(temp.file("a/new")));
    EXPECT_TRUE(platform::is_directory(temp.file("a/new")));

    temp.write("file", "x");
    // Something that exists but is not a folder must fail. The reason is ENOTDIR, where the
    // system's mkdir would report EEXIST.
    EXPECT_FALSE(platform::make_directory(temp.file("file")));
    EXPECT_EQ(platform::last_error(), ENOTDIR);
    EXPECT_FALSE(platform::make_directories(temp.file("file/below")));
    // Creates a single level, unlike make_directories: a missing parent is an error.
    EXPECT_FALSE(platform::make_directory(temp.file("missing/x")));
    EXPECT_EQ(platform::last_error(), ENOENT);
}

// Each function handles one kind: remove_directory wants an empty folder and remove_file a file.
// The order matters, as "full" can go once the file inside it has been removed.
TEST(FolderTest, RemoveFileAndDirectoryRefuseTheWrongKind) {
    test_support::TempFolder temp;
    temp.write("full/file", "x");
    temp.make_folder("empty");
    EXPECT_FALSE(platform::remove_directory(temp.file("full")));
    EXPECT_EQ(platform::last_error(), ENOTEMPTY);
    EXPECT_FALSE(platform::remove_file(temp.file("empty")));
    EXPECT_FALSE(platform::remove_file(temp.file("missing")));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_TRUE(platform::remove_file(temp.file("full/file")));
    EXPECT_TRUE(platform::remove_directory(temp.file("full")));
    EXPECT_TRUE(platform::remove_directory(temp.file("empty")));
    EXPECT_FALSE(temp.exists("full"));
}

// The tree holds the three links that could lead a recursive delete astray: one to a folder, one
// to a file and one to nothing. Each must be removed as a link. The folder link sits one level
// down, so the rule has to hold in the recursion and not just at the top.
TEST(FolderTest, RemoveTreeNeverFollowsLinksOutOfTheTree) {
    test_support::TempFolder temp;
    temp.write("outside/keep.txt", "precious");
    temp.write("outside/nested/keep2.txt", "precious too");
    temp.write("tree/a.txt", "a");
    temp.write("tree/sub/deeper/b.txt", "b");
    temp.make_folder("tree/empty");
    ASSERT_EQ(::symlink(temp.file("outside").c_str(), temp.file("tree/sub/folder_link").c_str()), 0);
    ASSERT_EQ(::symlink(temp.file("outside/keep.txt").c_str(), temp.file("tree/file_link").c_str()), 0);
    ASSERT_EQ(::symlink("missing-target", temp.file("tree/dangling").c_str()), 0);
    // Removing a file needs write permission on its folder, not on the file, so a read-only file
    // must not stop the deletion.
    ASSERT_TRUE(platform::set_read_only(temp.file("tree/a.txt"), true));

    EXPECT_TRUE(platform::remove_tree(temp.path() + "\\tree\\"));
    EXPECT_FALSE(temp.exists("tree"));
    // The outside files are checked at two depths, since following the folder link would have
    // emptied the nested folder as well.
    EXPECT_EQ(temp.read("outside/keep.txt"), "precious");
    EXPECT_EQ(temp.read("outside/nested/keep2.txt"), "precious too");
}

// The path given may itself be a link. Then the link goes and the folder behind it keeps its
// content, while a plain file is refused with ENOTDIR and left in place.
TEST(FolderTest, RemoveTreeOfALinkRemovesOnlyTheLink) {
    test_support::TempFolder temp;
    temp.write("target/file", "stays");
    ASSERT_EQ(::symlink(temp.file("target").c_str(), temp.file("link").c_str()), 0);
    EXPECT_TRUE(platform::remove_tree(temp.file("link")));
    EXPECT_FALSE(temp.exists("link"));
    EXPECT_EQ(temp.read("target/file"), "stays");

    temp.write("plain", "x");
    EXPECT_FALSE(platform::remove_tree(temp.file("plain")));
    EXPECT_EQ(platform::last_error(), ENOTDIR);
    EXPECT_TRUE(temp.exists("plain"));
    EXPECT_FALSE(platform::remove_tree(temp.file("missing")));
    EXPECT_EQ(platform::last_error(), ENOENT);
}

TEST(FolderTest, CurrentDirectoryChanges) {
    test_support::TempFolder temp;
    temp.write("inner/file.txt", "here");
    // The working directory is shared by the whole process, so it is saved here and put back on
    // the last line for the tests that follow.
    const std::string before = platform::current_directory();
    ASSERT_FALSE(before.empty());
    ASSERT_TRUE(platform::set_current_directory(temp.path() + "\\inner"));
    // The system reports the working directory with links resolved. The temporary folder may
    // itself lie behind a link, so the expected path is made canonical too.
    EXPECT_EQ(platform::current_directory(), std::filesystem::canonical(temp.file("inner")).string());
    EXPECT_EQ(temp.read(platform::current_directory() + "/file.txt"), "here");
    EXPECT_FALSE(platform::set_current_directory(temp.file("missing")));
    EXPECT_EQ(platform::last_error(), ENOENT);
    ASSERT_TRUE(platform::set_current_directory(before));
}

// ----- renaming and copying ----------------------------------------------------------------

TEST(CopyTest, RenameReplacesTheTarget) {
    // The target is replaced without asking, unlike copy_file, which takes a flag for it. The
    // second call fails because the source has already moved away.
    test_support::TempFolder temp;
    temp.write("from", "new");
    temp.write("to", "old");
    EXPECT_TRUE(platform::rename_file(temp.file("from"), temp.path() + "\\to"));
    EXPECT_EQ(temp.read("to"), "new");
    EXPECT_FALSE(temp.exists("from"));
    EXPECT_FALSE(platform::rename_file(temp.file("from"), temp.file("to")));
    EXPECT_EQ(platform::last_error(), ENOENT);
}

TEST(CopyTest, CopyHonoursOverwriteAndLeavesNoTemporaryFiles) {
    test_support::TempFolder temp;
    std::string big(200000, '\0');
    // The i / 251 term shifts the pattern, so that blocks do not repeat. Without it the bytes
    // would recur every 256 positions; with it, bytes 4096 apart differ by 16 or 17. A block
    // copied twice or out of place therefore shows up in the comparison.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    temp.write("d/source", big);
    ::chmod(temp.file("d/source").c_str(), 0640);
    temp.write("d/existing", "keep me");

    EXPECT_TRUE(platform::copy_file(temp.file("d/source"), temp.file("d/copy"), false));
    EXPECT_EQ(temp.read("d/copy"), big);
    struct stat st {};
    ::stat(temp.file("d/copy").c_str(), &st);
    // The copy takes over the source's permissions. The mask 07777 drops the file type, which
    // shares the same field.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // Without the overwrite flag an existing target is refused, and its content must be untouched.
    EXPECT_FALSE(platform::copy_file(temp.file("d/source"), temp.file("d/existing"), false));
    EXPECT_EQ(platform::last_error(), EEXIST);
    EXPECT_EQ(temp.read("d/existing"), "keep me");
    EXPECT_TRUE(platform::copy_file(temp.file("d/source"), temp.file("d/existing"), true));
    EXPECT_EQ(temp.read("d/existing"), big);

    EXPECT_FALSE(platform::copy_file(temp.file("d/missing"), temp.file("d/other"), true));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_FALSE(platform::copy_file(temp.file("d/source"), temp.file("nowhere/copy"), true));
    EXPECT_EQ(platform::last_error(), ENOENT);

    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::list_directory(temp.file("d/*"), entries));
    // The listing includes hidden names, so a temporary file left by any of the successful or
    // failed copies above would appear here.
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"copy", "existing", "source"}));
}

// The copy breaks off after 1000 of 10000 bytes. The target must still hold its old text, so data
// may not go into it before the copy is complete, and the partial data must be cleaned up.
TEST(CopyTest, FailedCopyKeepsTheTarget) {
    test_support::TempFolder temp;
    temp.write("source", std::string(10000, 's'));
    temp.write("target", "old target");
    {
        FileSizeLimit limit(1000);
        EXPECT_FALSE(platform::copy_file(temp.file("source"), temp.file("target"), true));
        EXPECT_EQ(platform::last_error(), EFBIG);
    }
    EXPECT_EQ(temp.read("target"), "old target");
    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::list_directory(temp.file("*"), entries));
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"source", "target"}));
}

// ----- whole files -------------------------------------------------------------------------

TEST(ReadFileTest, ReadsEverythingEvenWhenTheSizeIsUnknown) {
    test_support::TempFolder temp;
    temp.write("empty", "");
    // The length of 4 keeps the zero byte in the middle; without it the text would end after "a".
    temp.write("bytes", std::string("a\0b\xff", 4));
    // An optional without a value is not equal to an empty vector, so this also proves that
    // reading an empty file succeeds.
    EXPECT_EQ(platform::read_file(temp.file("empty")), std::vector<std::uint8_t>{});
    EXPECT_EQ(platform::read_file(temp.file("bytes")), (std::vector<std::uint8_t>{'a', 0, 'b', 0xff}));
    EXPECT_FALSE(platform::read_file(temp.file("missing")));
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_FALSE(platform::read_file(temp.path()));
    EXPECT_EQ(platform::last_error(), EISDIR);

    // Files under /proc report a size of 0 but have content.
    auto status = platform::read_file("/proc/self/status");
    ASSERT_TRUE(status);
    std::string text(status->begin(), status->end());
    // The text can be found if the reader goes on to the real end and does not trust the reported
    // size.
    EXPECT_NE(text.find("TracerPid:"), std::string::npos);
}

// A small file of the program's own is read only while it is one: no more than one byte past
// the limit is read, and nothing but a regular file, so no pipe or device is waited on.
TEST(ReadFileTest, SmallFilesAreReadWithinTheirLimitAndOnlyFromRegularFiles) {
    test_support::TempFolder temp;
    temp.write("small", "12 0000abcd\n");
    // The two sides of the limit of 16 used below: 16 bytes are accepted and 17 are refused.
    temp.write("at limit", std::string(16, 'x'));
    temp.write("one past", std::string(17, 'x'));
    temp.write("empty", "");
    temp.make_folder("folder");
    ASSERT_EQ(::mkfifo(temp.file("pipe").c_str(), 0600), 0);
    // Two gibibytes that take no room: a file this size is refused unread.
    temp.write("huge", "");
    std::filesystem::resize_file(temp.file("huge"), std::uintmax_t{2} << 30);
    // Links are followed and the target's kind decides: the link to a regular file is read, the
    // one to the device is refused.
    std::filesystem::create_symlink("/dev/zero", temp.file("link to a device"));
    std::filesystem::create_symlink(temp.file("small"), temp.file("link to a file"));
    // No value in bytes means that the read must fail with the given error. An empty string is a
    // success with nothing in it. A folder gives EINVAL here, like other things that are not
    // regular files, where read_file gives EISDIR.
    const struct {
        const char* name;
        std::optional<std::string> bytes;
        int error;
    } cases[] = {
        {"small", "12 0000abcd\n", 0},
        {"at limit", std::string(16, 'x'), 0},
        {"empty", "", 0},
        {"link to a file", "12 0000abcd\n", 0},
        {"one past", std::nullopt, EFBIG},
        {"huge", std::nullopt, EFBIG},
        {"folder", std::nullopt, EINVAL},
        {"pipe", std::nullopt, EINVAL},
        {"link to a device", std::nullopt, EINVAL},
        {"missing", std::nullopt, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = platform::read_small_file(temp.file(c.name), 16);
        if (c.bytes) {
            ASSERT_TRUE(read);
            EXPECT_EQ(std::string(read->begin(), read->end()), *c.bytes);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(platform::last_error(), c.error);
        }
    }
}

TEST(MappedFileTest, MapsContentAndEmptyFiles) {
    test_support::TempFolder temp;
    temp.write("data", "mapped bytes");
    temp.write("empty", "");

    platform::MappedFile mapping = platform::MappedFile::open(temp.path() + "\\data");
    ASSERT_TRUE(mapping.valid());
    // The length comes from size(), because mapped content has no closing zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapping.data()), mapping.size()), "mapped bytes");

    // The mapping changes owner, and the moved-from object must turn invalid so that the memory is
    // released once.
    platform::MappedFile moved(std::move(mapping));
    EXPECT_FALSE(mapping.valid());
    EXPECT_EQ(moved.size(), 12u);
    EXPECT_EQ(moved.data()[0], 'm');

    // The system refuses to map zero bytes, so an empty file needs its own path in open. It must
    // come out valid with size 0, which keeps it apart from a missing file.
    platform::MappedFile empty = platform::MappedFile::open(temp.file("empty"));
    EXPECT_TRUE(empty.valid());
    EXPECT_EQ(empty.size(), 0u);

    platform::MappedFile missing = platform::MappedFile::open(temp.file("missing"));
    EXPECT_FALSE(missing.valid());
    EXPECT_EQ(platform::last_error(), ENOENT);
    EXPECT_FALSE(platform::MappedFile().valid());

    // Here the object on the left already holds a mapping of 12 bytes, which the assignment has to
    // replace with the empty one.
    moved = std::move(empty);
    EXPECT_TRUE(moved.valid());
    EXPECT_EQ(moved.size(), 0u);
}

// ----- case-insensitive data paths ---------------------------------------------------------

TEST(ResolveDataPathTest, FindsFilesWhateverTheCase) {
    test_support::TempFolder temp;
    temp.write("Data/Images/Title.PNG", "png");
    temp.write("Data/xml/Items.xml", "xml");
    // Drops listings cached by earlier tests, so the lookups below see the files just written.
    platform::forget_resolved_paths();

    const std::string base = temp.path();
    // The result carries the spelling found on disk. Doubled slashes and "." disappear from it,
    // but ".." stays: /data/images/../XML/items.xml becomes /Data/Images/../xml/Items.xml. A name
    // missing at any level, folder or file, gives no result.
    struct Case {
        std::string asked;
        std::optional<std::string> found;
    } cases[] = {
        {base + "/Data/Images/Title.PNG", base + "/Data/Images/Title.PNG"},
        {base + "\\data\\images\\title.png", base + "/Data/Images/Title.PNG"},
        {base + "/DATA/XML/items.XML", base + "/Data/xml/Items.xml"},
        {base + "//data/./xml//ITEMS.xml", base + "/Data/xml/Items.xml"},
        {base + "/data/images/../XML/items.xml", base + "/Data/Images/../xml/Items.xml"},
        {base + "/data/images/missing.png", std::nullopt},
        {base + "/nothing/title.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        auto found = platform::resolve_data_path(c.asked);
        EXPECT_EQ(found, c.found);
        if (!found) {
            EXPECT_EQ(platform::last_error(), ENOENT);
        }
    }
}

TEST(ResolveDataPathTest, RelativePathsStayRelative) {
    test_support::TempFolder temp;
    temp.write("Content/Sounds/Click.OGG", "ogg");
    platform::forget_resolved_paths();
    // A relative path is looked up from the working directory, which is process-wide and so is put
    // back at the end.
    const std::string before = platform::current_directory();
    ASSERT_TRUE(platform::set_current_directory(temp.path()));
    // The answer must stay relative, with no working directory put in front.
    EXPECT_EQ(platform::resolve_data_path("content\\sounds\\click.ogg"), "Content/Sounds/Click.OGG");
    ASSERT_TRUE(platform::set_current_directory(before));
}

TEST(ResolveDataPathTest, CachedListingsAreDroppedOnRequest) {
    test_support::TempFolder temp;
    temp.write("Folder/First.txt", "1");
    platform::forget_resolved_paths();
    // The wrong case forces a search through the folder, and that is what puts its listing into
    // the cache.
    ASSERT_TRUE(platform::resolve_data_path(temp.file("folder/first.txt")));

    temp.write("Folder/Second.txt", "2");  // after the listing was cached
    EXPECT_EQ(platform::resolve_data_path(temp.file("Folder/Second.txt")), temp.file("Folder/Second.txt"))
        << "the exact name never needs the cache";
    // The cached listing is older than the file, so a name in the wrong case is not found although
    // the file exists. Code that adds files has to call forget_resolved_paths before it looks them
    // up this way.
    EXPECT_FALSE(platform::resolve_data_path(temp.file("folder/second.txt")));
    platform::forget_resolved_paths();
    EXPECT_EQ(platform::resolve_data_path(temp.file("folder/second.txt")), temp.file("Folder/Second.txt"));
}

TEST(ResolveDataPathTest, NamesThatFoldAlikeGiveOneStableAnswer) {
    test_support::TempFolder temp;
    // The two names differ only in case and are written in reverse of the expected order, so an
    // answer that followed the order of creation would fail. The name asked for matches neither
    // exactly, which forces the choice between them.
    temp.write("dir/readme.TXT", "b");
    temp.write("dir/README.txt", "a");
    platform::forget_resolved_paths();
    // Byte order: upper case letters come first.
    EXPECT_EQ(platform::resolve_data_path(temp.file("dir/Readme.txt")), temp.file("dir/README.txt"));
}

TEST(ResolveDataPathTest, ThreadsShareTheCache) {
    test_support::TempFolder temp;
    for (int i = 0; i < 8; ++i) temp.write("Shared/File" + std::to_string(i) + ".DAT", "x");
    platform::forget_resolved_paths();
    std::vector<std::thread> threads;
    // Each thread counts in its own element, so the counters need no lock. They are read after all
    // threads have been joined.
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes t while threads run. The
        // rest is captured by reference and outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                // Spreads the threads over different files at the same moment: thread 3 asks for
                // file 1 in round 6, since (3 + 6) % 8 is 1.
                int i = (t + round) % 8;
                auto found = platform::resolve_data_path(temp.file("shared/file" + std::to_string(i) + ".dat"));
                if (found != temp.file("Shared/File" + std::to_string(i) + ".DAT")) ++wrong[t];
                // Clears the cache five times per thread while others are searching it, so a
                // lookup must survive losing its listing halfway.
                if (round % 10 == 0) platform::forget_resolved_paths();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(8, 0));
}

// ----- atomic writes -----------------------------------------------------------------------

std::vector<std::string> folder_names(const test_support::TempFolder& temp, const std::string& folder) {
    std::vector<platform::DirectoryEntry> entries;
    // The result is ignored because a failed listing leaves no entries, and the caller's
    // comparison of names then fails.
    platform::list_directory(temp.file(folder + "/*"), entries);
    return names_of(entries);
}

// One older version is kept. After "first" there is no backup, after "second" the backup holds
// "first", and after the empty write it holds "second". Empty content is an ordinary write and
// must replace the file like any other.
TEST(AtomicWriteTest, KeepsThePreviousVersionAsBak) {
    test_support::TempFolder temp;
    temp.make_folder("d");
    const std::string path = temp.path() + "\\d\\save.dat";

    ASSERT_TRUE(platform::write_file_atomic(path, "first"));
    EXPECT_EQ(temp.read("d/save.dat"), "first");
    EXPECT_EQ(folder_names(temp, "d"), std::vector<std::string>{"save.dat"}) << "no .bak without an old file";

    ASSERT_TRUE(platform::write_file_atomic(path, "second"));
    EXPECT_EQ(temp.read("d/save.dat"), "second");
    EXPECT_EQ(temp.read("d/save.dat.bak"), "first");

    ASSERT_TRUE(platform::write_file_atomic(path, std::string_view("")));
    EXPECT_EQ(temp.read("d/save.dat"), "");
    EXPECT_EQ(temp.read("d/save.dat.bak"), "second");
    EXPECT_EQ(folder_names(temp, "d"), (std::vector<std::string>{"save.dat", "save.dat.bak"}));
}

// The replacement must take over the old file's mode. With default permissions, a private file
// could become readable by others after its first save.
TEST(AtomicWriteTest, ReplacementKeepsThePermissions) {
    test_support::TempFolder temp;
    temp.write("private", "old");
    ::chmod(temp.file("private").c_str(), 0600);
    ASSERT_TRUE(platform::write_file_atomic(temp.file("private"), "new"));
    struct stat st {};
    ::stat(temp.file("private").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(AtomicWriteTest, FailuresLeaveTheOldFileAlone) {
    struct Case {
        const char* label;
        std::string target;       // relative to the temporary folder
        // The limit must be below the 5000 bytes written, as 100 is, for the write to fail.
        rlim_t size_limit;        // 0: none
        int error;
    } cases[] = {
        {"missing folder", "missing/save.dat", 0, ENOENT},
        {"target is a folder", "folder", 0, EISDIR},
        {"write fails", "d/save.dat", 100, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Made anew for each case, so that damage done by one failure cannot hide or cause
        // another.
        test_support::TempFolder temp;
        temp.write("d/save.dat", "old content");
        temp.write("d/save.dat.bak", "older content");
        temp.write("folder/inside", "x");
        const std::string big(5000, 'n');
        bool written;
        {
            // The optional lets one block serve cases with and without a limit. The limit ends
            // with the block, before the checks run, which is why the result is kept in a variable
            // outside.
            std::optional<FileSizeLimit> limit;
            if (c.size_limit) limit.emplace(c.size_limit);
            written = platform::write_file_atomic(temp.file(c.target), big);
        }
        EXPECT_FALSE(written);
        // Read after the limit has ended, so the error code has to outlast the writer's own
        // cleanup.
        EXPECT_EQ(platform::last_error(), c.error);
        EXPECT_EQ(temp.read("d/save.dat"), "old content");
        // The old backup must survive as well: a save that fails may not have moved the current
        // file over it first.
        EXPECT_EQ(temp.read("d/save.dat.bak"), "older content");
        EXPECT_EQ(temp.read("folder/inside"), "x");
        EXPECT_EQ(folder_names(temp, "d"), (std::vector<std::string>{"save.dat", "save.dat.bak"}));
        EXPECT_EQ(folder_names(temp, "folder"), std::vector<std::string>{"inside"});
        // The missing folder must not be created as a side effect.
        EXPECT_FALSE(temp.exists("missing"));
    }
}

TEST(AtomicWriteTest, ReadOnlyFolderRefusesTheWrite) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    test_support::TempFolder temp;
    temp.write("locked/save.dat", "old content");
    // Takes write permission from the folder and not from the file. The save needs to create a
    // file next to the target, so this alone is enough to refuse it.
    ASSERT_EQ(::chmod(temp.file("locked").c_str(), 0555), 0);
    EXPECT_FALSE(platform::write_file_atomic(temp.file("locked/save.dat"), "new"));
    EXPECT_EQ(platform::last_error(), EACCES);
    EXPECT_EQ(temp.read("locked/save.dat"), "old content");
}

// The same refusal as a read-only folder's, made by fault injection so that it also runs
// as root: the temporary file cannot be made, and the old file stays as it was.
TEST(AtomicWriteTest, TemporaryFileThatCannotBeMadeRefusesTheWrite) {
    test_support::TempFolder temp;
    temp.write("locked/save.dat", "old content");
    {
        // While this object lives, opening a file fails with EMFILE, so checks that read the disk
        // have to wait until the block ends.
        test_support::OpenFileLimit limit;
        EXPECT_FALSE(platform::write_file_atomic(temp.file("locked/save.dat"), "new"));
        EXPECT_EQ(platform::last_error(), EMFILE);
        // The constructor cannot return a failure, so ok() reports it, and later calls on the
        // writer give false and do nothing.
        platform::AtomicFileWriter writer(temp.file("locked/save.dat"));
        EXPECT_FALSE(writer.ok());
        EXPECT_FALSE(writer.write("new", 3));
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(temp.read("locked/save.dat"), "old content");
    std::vector<std::string> names;
    // Lists the folder with the standard library, independently of the layer under test.
    for (const auto& entry : std::filesystem::directory_iterator(temp.file("locked")))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"save.dat"}) << "no temporary file is left behind";
}

// A writer ends in one of three ways: commit, abandon, or destruction without either. The first
// replaces the target and keeps the old version as .bak; the other two leave no trace.
TEST(AtomicWriteTest, WriterCommitsPiecesOrAbandonsThem) {
    test_support::TempFolder temp;
    temp.write("f", "old");
    {
        platform::AtomicFileWriter writer(temp.file("f"));
        ASSERT_TRUE(writer.ok());
        EXPECT_TRUE(writer.write("ne", 2));
        EXPECT_TRUE(writer.write("w", 1));
        EXPECT_EQ(temp.read("f"), "old") << "nothing visible before the commit";
        EXPECT_TRUE(writer.commit());
        // A writer serves one commit. Afterwards it takes no more data and a second commit fails,
        // so it cannot replace the file or its backup again.
        EXPECT_FALSE(writer.ok());
        EXPECT_FALSE(writer.commit());
        EXPECT_FALSE(writer.write("x", 1));
    }
    EXPECT_EQ(temp.read("f"), "new");
    EXPECT_EQ(temp.read("f.bak"), "old");

    {
        platform::AtomicFileWriter abandoned(temp.file("f"));
        EXPECT_TRUE(abandoned.write("lost", 4));
        abandoned.abandon();
        EXPECT_FALSE(abandoned.commit());
    }
    {
        // Leaving the block must discard the data as abandon does, which protects the target when
        // a caller returns early.
        platform::AtomicFileWriter forgotten(temp.file("f"));
        EXPECT_TRUE(forgotten.write("lost too", 8));
    }  // destroyed without a commit
    EXPECT_EQ(temp.read("f"), "new");
    // Still the backup from the first block: the two writers without a commit did not touch it.
    EXPECT_EQ(temp.read("f.bak"), "old");
    std::vector<platform::DirectoryEntry> entries;
    ASSERT_TRUE(platform::list_directory(temp.file("*"), entries));
    EXPECT_EQ(names_of(entries), (std::vector<std::string>{"f", "f.bak"}));
}

TEST(AtomicWriteTest, WriterThatFailedOnceNeverCommits) {
    test_support::TempFolder temp;
    temp.write("f", "old");
    // Made before the limit starts, so the writer is in order and the failure comes from the write
    // itself.
    platform::AtomicFileWriter writer(temp.file("f"));
    {
        FileSizeLimit limit(10);
        // The temporary string lives until the end of the whole expression, so its data is valid
        // during the call.
        EXPECT_FALSE(writer.write(std::string(100, 'x').data(), 100));
    }
    EXPECT_FALSE(writer.ok());
    // The limit is gone and one byte would fit, but the writer remembers its failure. Otherwise a
    // commit could put a file with a gap in place of the old one.
    EXPECT_FALSE(writer.write("y", 1));
    EXPECT_FALSE(writer.commit());
    // The refused calls in between keep the first reason, so a caller may check just the commit
    // and still learn why the write failed.
    EXPECT_EQ(platform::last_error(), EFBIG);
    EXPECT_EQ(temp.read("f"), "old");
    EXPECT_FALSE(temp.exists("f.bak"));
}

}  // namespace
