// Path strings, splitting, folder utilities and the writable-location search.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "foundation/file.h"
#include "foundation/path.h"
#include "foundation/writable_location.h"
#include "tests/foundation/foundation_test_support.h"
#include "tests/support/temp_folder.h"

namespace {

using foundation_test::read_file;
using foundation_test::ScopedEnv;
using tovek::io::File;
using tovek::io::mode_in;
using tovek::io::mode_out;
using tovek::io::mode_trunc;

// One input path with the parts expected from it. The folder is given without its trailing
// separator, the extension with its leading dot, and a missing part is an empty string.
struct SplitCase {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
};

// GoogleTest prints a parameter through this operator when a case fails; without it the message
// would show raw bytes instead of the path.
std::ostream& operator<<(std::ostream& out, const SplitCase& c) { return out << '"' << c.path << '"'; }

class SplitPathTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitPathTest, SplitsFolderNameAndExtension) {
    const SplitCase& c = GetParam();
    const tovek::SplitPath parts = tovek::split_path(c.path);
    EXPECT_EQ(parts.folder.view(), c.folder);
    EXPECT_EQ(parts.name.view(), c.name);
    EXPECT_EQ(parts.extension.view(), c.extension);
}

// The extension starts at the last dot after the last separator, and both slash kinds separate. So
// "archive.tar.gz" gives ".gz", while the dot in "a\\b.c/d" belongs to the folder. A leading dot
// leaves the name empty, and "/x.log" yields an empty folder, so the root slash is not kept.
INSTANTIATE_TEST_SUITE_P(Paths, SplitPathTest,
                         ::testing::Values(SplitCase{"archive.tar.gz", "", "archive.tar", ".gz"},
                                           SplitCase{".hidden", "", "", ".hidden"},
                                           SplitCase{"dir/name", "dir", "name", ""},
                                           SplitCase{"name.", "", "name", "."},
                                           SplitCase{"a\\b.c/d", "a\\b.c", "d", ""},
                                           SplitCase{"a/b\\c.txt", "a/b", "c", ".txt"},
                                           SplitCase{"/x.log", "", "x", ".log"},
                                           SplitCase{"", "", "", ""}));

TEST(PathBuffer, BuildsEditsAndSearchesText) {
    // The length argument takes only the first two characters, "ab". Adding "/def", then "g" from
    // the one-character range, then the backslash makes eight characters, which puts the last
    // separator at index 7.
    tovek::PathBuffer path("abc", 2);
    path.append("/def").append(tovek::StringRange("ghi", 1)).append('\\');
    EXPECT_STREQ(path.c_str(), "ab/defg\\");
    EXPECT_EQ(path.find_last_of("/\\"), 7);
    EXPECT_EQ(path.find_last_of("z"), -1);
    // A count that runs past the end is cut to what is left, so everything from index 2 goes.
    path.erase(2, 100);
    EXPECT_STREQ(path.c_str(), "ab");
    path.erase(0, 1);
    EXPECT_STREQ(path.c_str(), "b");
    EXPECT_TRUE(path.valid());
    EXPECT_TRUE(tovek::StringRange(static_cast<const char*>(nullptr)).empty());
}

TEST(PathBuffer, APathTooLongToRepresentTurnsInvalidInsteadOfBeingCut) {
    tovek::PathBuffer path(std::string(tovek::PathBuffer::max_length - 1, 'a'));
    EXPECT_TRUE(path.valid());
    // The two characters together pass the limit. The append is dropped whole: the length stays at
    // max_length - 1, without even the "b", and the buffer is marked invalid.
    path.append("bc");
    EXPECT_FALSE(path.valid());
    EXPECT_EQ(path.length(), tovek::PathBuffer::max_length - 1);
    File file;
    // Functions that take a path must report failure for one this long, not work on a shortened
    // path that names some other file.
    EXPECT_FALSE(tovek::open_in_writable_location(file, std::string(5000, 'a') + ".log", mode_out));
    EXPECT_FALSE(tovek::create_file_directories(std::string(5000, 'a') + "/x"));
}

TEST(Paths, ModuleNamesComeFromTheModulePath) {
    EXPECT_EQ(tovek::module_name_with_suffix(".log.ini"), "foundation_test.log.ini");
    tovek::PathBuffer module;
    // The return value is the length of the module path, which is what gets compared here.
    EXPECT_EQ(tovek::module_file_path(module), foundation_test::sandbox().module_path().size());
    EXPECT_EQ(tovek::app_data_path(), foundation_test::sandbox().data());
}

TEST(CreateFileDirectories, CreatesTheFoldersOfAFilePath) {
    test_support::TempFolder temp;
    // Backslashes separate folders here too. The last component is taken as the file name, so a/b
    // is made but c.txt is not.
    EXPECT_TRUE(tovek::create_file_directories(temp.path() + "\\a\\b\\c.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.file("a/b")));
    EXPECT_FALSE(temp.exists("a/b/c.txt"));
    // Empty and "." components are skipped over, but d is really created before ".." steps back
    // out of it, although the file itself would sit in a/b.
    EXPECT_TRUE(tovek::create_file_directories(temp.path() + "/a//b/./d/../e.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.file("a/b/d")));
    // With no folder part there is nothing to create, and that counts as success.
    EXPECT_TRUE(tovek::create_file_directories("c.txt"));
    // A regular file standing where a folder is needed makes the call fail.
    temp.write("plain", "");
    EXPECT_FALSE(tovek::create_file_directories(temp.path() + "/plain/sub/x.txt"));
}

TEST(CreateFileDirectories, KeepsTheServerPartOfANetworkPath) {
    test_support::TempFolder temp;
    // "//tmp-root/..." names the server "//tmp-root": copied, not created; the rest is made.
    const std::string path = temp.path();
    // The path must be absolute, because putting one more slash in front is what gives the double
    // slash of a network path.
    ASSERT_EQ(path.front(), '/');
    EXPECT_TRUE(tovek::create_file_directories("/" + path + "/share/x/y.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(temp.file("share/x")));
    EXPECT_TRUE(tovek::create_file_directories("//server"));
}

TEST(DeleteTree, RemovesEverythingButNeverFollowsLinksOutOfTheTree) {
    test_support::TempFolder temp;
    const std::string outside = temp.write("outside/keep.txt", "precious");
    temp.write("tree/a.txt", "a");
    temp.write("tree/sub/deeper/b.txt", "b");
    // On POSIX, removing a file depends on the permissions of its folder, so a read-only file must
    // not stop the deletion.
    const std::string locked = temp.write("tree/sub/locked.txt", "c");
    ::chmod(locked.c_str(), 0444);
    // One link leads to a folder and one to a file, both outside the tree. The links must go while
    // their targets stay, which the final read of keep.txt proves.
    std::filesystem::create_directory_symlink(temp.file("outside"), temp.file("tree/sub/link"));
    std::filesystem::create_symlink(outside, temp.file("tree/file-link"));
    EXPECT_TRUE(tovek::delete_tree(temp.file("tree/")));
    EXPECT_FALSE(temp.exists("tree"));
    EXPECT_EQ(read_file(outside), "precious");
}

TEST(DeleteTree, RefusesALinkedRootAndMissingFolders) {
    test_support::TempFolder temp;
    temp.write("real/x.txt", "x");
    std::filesystem::create_directory_symlink(temp.file("real"), temp.file("link"));
    // A root that is itself a link is refused outright, unlike links found inside the tree, which
    // are removed.
    EXPECT_FALSE(tovek::delete_tree(temp.file("link")));
    EXPECT_TRUE(temp.exists("real/x.txt"));
    EXPECT_FALSE(tovek::delete_tree(temp.file("missing")));
    EXPECT_FALSE(tovek::delete_tree(""));
}

TEST(FileUtilities, CopyMoveDeleteAndExists) {
    test_support::TempFolder temp;
    const std::string source = temp.write("s.txt", "data");
    // Missing target folders are made on the way. The last argument decides about an existing
    // target: 0 refuses and leaves it unchanged, 1 overwrites it.
    EXPECT_TRUE(tovek::copy_file_create_dirs(source, temp.file("c/d/copy.txt"), 0));
    EXPECT_EQ(read_file(temp.file("c/d/copy.txt")), "data");
    temp.write("c/d/other.txt", "old");
    EXPECT_FALSE(tovek::copy_file_create_dirs(source, temp.file("c/d/other.txt"), 0));
    EXPECT_EQ(read_file(temp.file("c/d/other.txt")), "old");
    EXPECT_TRUE(tovek::copy_file_create_dirs(source, temp.file("c/d/other.txt"), 1));
    EXPECT_EQ(read_file(temp.file("c/d/other.txt")), "data");

    // Like the copy, a move creates the missing folders of its target.
    EXPECT_TRUE(tovek::move_file(temp.file("c/d/copy.txt"), temp.file("m/n/moved.txt")));
    EXPECT_FALSE(tovek::file_exists(temp.file("c/d/copy.txt")));
    EXPECT_TRUE(tovek::file_exists(temp.file("m/n/moved.txt")));
    // A move never replaces an existing file.
    EXPECT_FALSE(tovek::move_file(source, temp.file("m/n/moved.txt")));
    EXPECT_TRUE(tovek::file_exists(source));

    EXPECT_TRUE(tovek::delete_file(source));
    // Deleting a file that is already gone reports false, not success.
    EXPECT_FALSE(tovek::delete_file(source));
    EXPECT_FALSE(tovek::file_exists(source));
}

TEST(WritableLocation, NumbersAreWrittenInBase36) {
    // Digits above 9 are lower-case letters. 101 is 2 * 36 + 29, and digit 29 is "t", hence "2t".
    const std::pair<unsigned, const char*> cases[] = {{1, "1"}, {9, "9"}, {10, "a"}, {35, "z"}, {36, "10"}, {101, "2t"}};
    for (const auto& [number, text] : cases) EXPECT_EQ(tovek::to_base36(number), text) << number;
}

TEST(WritableLocation, WritingKeepsThePreviousFileAsPrev) {
    test_support::TempFolder temp;
    // Opening x.log for writing shifts "current" into x.prev.log, replacing "older", and starts an
    // empty x.log. Only one earlier generation is kept.
    temp.write("x.log", "current");
    temp.write("x.prev.log", "older");
    File file;
    ASSERT_TRUE(tovek::open_in_writable_location(file, temp.file("x.log"), mode_out | mode_trunc));
    EXPECT_EQ(file.path(), temp.file("x.log"));
    EXPECT_TRUE(file.close());
    EXPECT_EQ(read_file(temp.file("x.prev.log")), "current");
    EXPECT_EQ(read_file(temp.file("x.log")), "");
    EXPECT_FALSE(tovek::open_in_writable_location(file, temp.file("y.log"), 0));  // no such mode
    // The refused open left the object closed, so it can be used again. Once y.log is open, a
    // further open is refused until close is called.
    ASSERT_TRUE(tovek::open_in_writable_location(file, temp.file("y.log"), mode_out));
    EXPECT_FALSE(tovek::open_in_writable_location(file, temp.file("z.log"), mode_out));  // already open
}

// x.log cannot be made (a folder of that name stays, its ".prev" place is a full folder):
// the numbered names follow, up to x_2t.log.
TEST(WritableLocation, NumberedNamesFollowWhenTheFileCannotBeCreated) {
    test_support::TempFolder temp;
    temp.make_folder("x.log");
    // The file inside keeps this folder from being empty, so it cannot simply be removed to make
    // room for the old x.log.
    temp.write("x.prev.log/keep", "");
    // Folders take the numbers 1 to 100, that is x_1.log to x_2s.log, which leaves 101, written
    // "2t", as the first free name.
    for (unsigned n = 1; n < 101; ++n) temp.make_folder("x_" + tovek::to_base36(n) + ".log");
    foundation_test::LogCapture capture;
    File file;
    ASSERT_TRUE(tovek::open_in_writable_location(file, temp.file("x.log"), mode_out | mode_trunc));
    EXPECT_EQ(file.path(), temp.file("x_2t.log"));
    const std::string log = capture.text();
    std::size_t retries = 0;
    for (std::size_t at = log.find("can't create unique file, trying again"); at != std::string::npos;
         at = log.find("can't create unique file, trying again", at + 1)) {
        ++retries;
    }
    // One message is expected for each of the 100 numbered folders; the blocked x.log adds no
    // further one.
    EXPECT_EQ(retries, 100u);
}

TEST(WritableLocation, APlainNameIsWrittenUnderTheApplicationData) {
    const std::string data = foundation_test::sandbox().data();
    // Each pass has its own File, gone before the next pass opens the same name. The second pass
    // therefore moves the finished "one" to the .prev file and writes "two" in its place.
    for (int run = 0; run < 2; ++run) {
        File file;
        ASSERT_TRUE(tovek::open_in_writable_location(file, "plain-name.dat", mode_out | mode_trunc));
        // A name without a folder gets a subfolder of the application data, called after the file
        // without its extension.
        EXPECT_EQ(file.path(), data + "/plain-name/plain-name.dat");
        EXPECT_EQ(file.write(run == 0 ? "one" : "two", 3), 3);
    }
    EXPECT_EQ(read_file(data + "/plain-name/plain-name.prev.dat"), "one");
}

TEST(WritableLocation, WithoutApplicationDataTheTemporaryFolderServes) {
    test_support::TempFolder temp;
    // No folder can be created below a regular file, so the application data location fails and
    // the search moves on to TMPDIR. There the file lies directly in the folder, with no subfolder
    // of its own.
    const std::string blocked = temp.write("blocked", "a file where the data folder should be");
    ScopedEnv data("XDG_DATA_HOME", blocked);
    ScopedEnv tmp("TMPDIR", temp.make_folder("tmp"));
    File file;
    ASSERT_TRUE(tovek::open_in_writable_location(file, "fallback.log", mode_out));
    EXPECT_EQ(file.path(), temp.file("tmp/fallback.log"));
}

TEST(WritableLocation, ReadingLooksInTheModuleFolderThenBesideTheLog) {
    test_support::TempFolder temp;
    // The module path is shared by the whole process, so the last line sets the sandbox value
    // again for the other tests.
    tovek::set_module_path(temp.file("bin/prog"));
    ScopedEnv data("XDG_DATA_HOME", temp.make_folder("data"));
    ScopedEnv tmp("TMPDIR", temp.make_folder("tmp"));
    // Writing may fall back to the temporary folder, reading may not, so this file must not be
    // found.
    temp.write("tmp/prog.log.ini", "never read from the temporary folder");
    File file;
    EXPECT_FALSE(tovek::open_in_writable_location(file, "prog.log.ini", mode_in));

    // The subfolder is "prog", not "prog.log": the same one a log named prog.log is written to.
    temp.write("data/prog/prog.log.ini", "beside the log");
    ASSERT_TRUE(tovek::open_in_writable_location(file, "prog.log.ini", mode_in));
    EXPECT_EQ(file.path(), temp.file("data/prog/prog.log.ini"));
    file.close();

    // Both candidates exist now, and the one in the module folder wins.
    temp.write("bin/prog.log.ini", "beside the program");
    ASSERT_TRUE(tovek::open_in_writable_location(file, "prog.log.ini", mode_in));
    EXPECT_EQ(file.path(), temp.file("bin/prog.log.ini"));
    file.close();

    // With a folder of its own, a file is read there or not at all.
    EXPECT_FALSE(tovek::open_in_writable_location(file, temp.file("elsewhere/prog.log.ini"), mode_in));
    // A failed read must not leave a newly created folder behind.
    EXPECT_FALSE(temp.exists("elsewhere"));
    tovek::set_module_path(foundation_test::sandbox().module_path());
}

}  // namespace
