/*
 * Exercises path helpers on a real temporary folder: existence checks, folder creation, tree
 * deletion, modification times and the working folder. Paths may use slashes or backslashes, and
 * searches may hold wildcards, so a tree is often built with one notation and addressed with the
 * other. Much of the checking guards deletion: links, names holding a backslash and paths holding
 * a zero byte must not lead to removing something else. Tests that change the working folder save
 * it first and restore it before they check the results, since it belongs to the whole process.
 */
#include "framework/base/FileUtils.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Sets access and modification time together to whole seconds, the unit the helper under test
// returns; the nanoseconds stay zero from the initialiser. With AT_SYMLINK_NOFOLLOW a link's own
// time changes, not its target's.
bool SetModifiedTime(const std::string& path, std::int64_t seconds) {
    timespec times[2] = {};
    times[0].tv_sec = static_cast<time_t>(seconds);
    times[1].tv_sec = static_cast<time_t>(seconds);
    return ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

TEST(FileExistsTest, FilesFoldersAndPatterns) {
    test_support::TempFolder temp;
    temp.write("dir/a.txt", "a");
    temp.write("dir/B.TXT", "b");
    fs::create_directories(temp.file("dir/sub"));
    const std::string dir = temp.path() + "\\dir";
    // A pattern counts as existing when at least one entry matches it, so *.txt is found and *.png
    // is not. A missing folder or an empty path gives false.
    const struct {
        std::string path;
        bool exists;
    } cases[] = {
        {dir + "\\a.txt", true},  {dir + "/sub", true},         {dir, true},
        {dir + "\\c.txt", false}, {dir + "\\*.txt", true},      {dir + "\\*.png", false},
        {dir + "\\?.txt", true},  {temp.file("missing/*.*"), false}, {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::FileExists(c.path), c.exists) << c.path;
}

// Levels that exist already are kept, both separators may be mixed, and a trailing one adds no
// level.
TEST(CreateFolderPathTest, CreatesEveryLevel) {
    test_support::TempFolder temp;
    fs::create_directories(temp.file("have"));
    Lumo::CreateFolderPath(temp.path() + "\\have\\a/b\\c");
    EXPECT_TRUE(fs::is_directory(temp.file("have/a/b/c")));
    Lumo::CreateFolderPath(temp.path() + "/x/y/");
    EXPECT_TRUE(fs::is_directory(temp.file("x/y")));
    // A file in the way stops the levels below it and nothing else breaks.
    temp.write("file", "f");
    Lumo::CreateFolderPath(temp.path() + "/file/z");
    EXPECT_TRUE(fs::is_regular_file(temp.file("file")));
    EXPECT_FALSE(fs::exists(temp.file("file/z")));
}

TEST(DeleteFolderTreeTest, RemovesEverything) {
    test_support::TempFolder temp;
    temp.write("tree/a.txt", "a");
    temp.write("tree/sub/b.txt", "b");
    temp.write("tree/sub/deeper/c.txt", "c");
    fs::create_directories(temp.file("tree/empty"));
    EXPECT_TRUE(Lumo::DeleteFolderTree(temp.path() + "\\tree"));
    EXPECT_FALSE(fs::exists(temp.file("tree")));
    temp.write("tree2/a", "a");
    EXPECT_TRUE(Lumo::DeleteFolderTree(temp.path() + "/tree2/"));
    EXPECT_FALSE(fs::exists(temp.file("tree2")));
}

TEST(DeleteFolderTreeTest, RefusesShortNamesAndMissingFolders) {
    test_support::TempFolder temp;
    EXPECT_FALSE(Lumo::DeleteFolderTree("x"));
    EXPECT_FALSE(Lumo::DeleteFolderTree(""));
    EXPECT_FALSE(Lumo::DeleteFolderTree(temp.file("missing")));
    EXPECT_TRUE(fs::exists(temp.path()));
}

// A std::string may hold a zero byte, while a C call stops reading there. Passed on unchecked, the
// name would shrink to the existing folder tree, and DeleteFolderTree would remove it although the
// caller named something else.
TEST(FileUtilsTest, PathsWithAZeroByteNameNothing) {
    test_support::TempFolder temp;
    temp.write("tree/a.txt", "a");
    const std::string cut = temp.file("tree") + std::string(1, '\0') + "/other";
    EXPECT_FALSE(Lumo::FileExists(cut));
    EXPECT_EQ(Lumo::GetFileModifiedTime(cut), 0);
    EXPECT_FALSE(Lumo::DeleteFolderTree(cut));
    EXPECT_TRUE(fs::exists(temp.file("tree/a.txt")));
    Lumo::CreateFolderPath(temp.file("made") + std::string(1, '\0') + "/x");
    EXPECT_FALSE(fs::exists(temp.file("made")));
}

// On POSIX systems removing a file depends on the folder's permissions, not the file's, so the
// read-only file stays because the helper itself respects the mode. One refusal makes the result
// false but does not stop the siblings from going; the folders above the kept file remain.
TEST(DeleteFolderTreeTest, ReadOnlyFileStaysAndTheRestGoes) {
    test_support::TempFolder temp;
    temp.write("tree/a.txt", "a");
    temp.write("tree/sub/b.txt", "b");
    const std::string locked = temp.write("tree/sub/locked.txt", "keep");
    ASSERT_EQ(::chmod(locked.c_str(), 0444), 0);
    EXPECT_FALSE(Lumo::DeleteFolderTree(temp.file("tree")));
    EXPECT_TRUE(fs::exists(locked));
    EXPECT_FALSE(fs::exists(temp.file("tree/a.txt")));
    EXPECT_FALSE(fs::exists(temp.file("tree/sub/b.txt")));
    EXPECT_TRUE(fs::is_directory(temp.file("tree/sub")));
}

TEST(DeleteFolderTreeTest, LinksAreRemovedNotFollowed) {
    test_support::TempFolder temp;
    const std::string outsideFile = temp.write("outside/keep.txt", "keep");
    temp.write("tree/a.txt", "a");
    fs::create_directory_symlink(temp.file("outside"), temp.file("tree/folder_link"));
    fs::create_symlink(outsideFile, temp.file("tree/file_link"));
    fs::create_directory_symlink(temp.file("outside"), temp.file("top_link"));

    EXPECT_TRUE(Lumo::DeleteFolderTree(temp.file("tree")));
    // symlink_status looks at the entry itself; plain exists would follow a link and miss one left
    // dangling.
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.file("tree"))));
    EXPECT_TRUE(fs::exists(outsideFile));

    // A link named as the folder goes; what it points to stays.
    EXPECT_TRUE(Lumo::DeleteFolderTree(temp.file("top_link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(temp.file("top_link"))));
    EXPECT_TRUE(fs::exists(outsideFile));
}

// A name may hold a backslash on this system, but a path in the program's form turns every
// backslash into a separator: "..\outside" inside the tree would name the folder beside it.
TEST(DeleteFolderTreeTest, NamesHoldingABackslashNeverReachOutOfTheTree) {
    test_support::TempFolder temp;
    const std::string victim = temp.write("outside/victim.txt", "keep");
    const std::string nested = temp.write("outside/deeper/also.txt", "keep");
    temp.write("tree/a.txt", "a");
    temp.write("tree/sub/b.txt", "b");
    const fs::path tree = temp.file("tree");
    // Here the backslashes are ordinary characters, so each of these is a single name inside the
    // tree. Turned into separators, the file would lead from tree to outside/victim.txt, and the
    // folder from tree/sub up two levels to outside.
    const fs::path strangeFile = tree / "..\\outside\\victim.txt";
    const fs::path strangeFolder = tree / "sub" / "..\\..\\outside";
    { std::ofstream(strangeFile) << "x"; }
    fs::create_directory(strangeFolder);
    ASSERT_TRUE(fs::is_regular_file(strangeFile));
    ASSERT_TRUE(fs::is_directory(strangeFolder));

    // Both passes use the same tree. The second meets only what the first left behind and must
    // refuse it again, so the result is false both times.
    for (const std::string& name : {temp.path() + "\\tree", temp.file("tree") + "/"}) {
        EXPECT_FALSE(Lumo::DeleteFolderTree(name)) << name;
        EXPECT_TRUE(fs::exists(victim)) << name;
        EXPECT_TRUE(fs::exists(nested)) << name;
        // What can be named goes; the names that cannot stay where they are.
        EXPECT_FALSE(fs::exists(tree / "a.txt")) << name;
        EXPECT_FALSE(fs::exists(tree / "sub" / "b.txt")) << name;
        EXPECT_TRUE(fs::exists(strangeFile)) << name;
        EXPECT_TRUE(fs::is_directory(strangeFolder)) << name;
    }
}

TEST(GetFileModifiedTimeTest, SecondsSince1970) {
    test_support::TempFolder temp;
    const std::string a = temp.write("d/a.txt", "a");
    const std::string b = temp.write("d/b.txt", "b");
    ASSERT_TRUE(SetModifiedTime(a, 1000000000));
    ASSERT_TRUE(SetModifiedTime(b, 1700000000));
    // Set after the files, because creating entries in a folder changes the folder's own time.
    ASSERT_TRUE(SetModifiedTime(temp.file("d"), 1234567890));
    const struct {
        std::string path;
        std::int64_t seconds;
    } cases[] = {
        {a, 1000000000},
        {temp.path() + "\\d\\b.txt", 1700000000},
        {temp.file("d"), 1234567890},
        {temp.file("d/*.txt"), 1000000000},  // the first match by name
        {temp.file("d/missing.txt"), 0},
        {temp.file("d/*.png"), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::GetFileModifiedTime(c.path), c.seconds) << c.path;
}

// A match whose name holds a backslash cannot be named as a path ("a\b.txt" would be the
// file b.txt in the folder a), so a search passes over it.
TEST(GetFileModifiedTimeTest, MatchesNamedWithABackslashArePassedOver) {
    test_support::TempFolder temp;
    const std::string inner = temp.write("d/a/b.txt", "inner");
    const std::string plain = temp.write("d/c.txt", "plain");
    const std::string strange = (fs::path(temp.file("d")) / "a\\b.txt").string();
    { std::ofstream(strange) << "strange"; }
    // Three different times show which file answered: 1100000000 would mean the name was split at
    // its backslash, 1300000000 that the odd name itself was used. That name sorts before c.txt,
    // so it is really passed over and not merely second.
    ASSERT_TRUE(SetModifiedTime(inner, 1100000000));
    ASSERT_TRUE(SetModifiedTime(plain, 1200000000));
    ASSERT_TRUE(SetModifiedTime(strange, 1300000000));
    EXPECT_EQ(Lumo::GetFileModifiedTime(temp.file("d/*.txt")), 1200000000);
    EXPECT_TRUE(Lumo::FileExists(temp.file("d/*.txt")));
    fs::remove(plain);
    EXPECT_EQ(Lumo::GetFileModifiedTime(temp.file("d/*.txt")), 0);
    EXPECT_FALSE(Lumo::FileExists(temp.file("d/*.txt")));
}

TEST(CurrentFolderTest, AbsolutePathsFollowTheWorkingFolder) {
    test_support::TempFolder temp;
    fs::create_directories(temp.file("work/inner"));
    const fs::path previous = fs::current_path();
    fs::current_path(temp.file("work/inner"));
    const std::string current = Lumo::GetCurrentFolder();
    // Asked from the system, not built from the temp path, which may contain links that the
    // working folder resolves.
    const std::string expected = fs::current_path().string();
    const std::string absoluteX = Lumo::MakeAbsolutePath("x/y.txt");
    const std::string parentX = Lumo::MakeAbsolutePath("../x.txt");
    const std::string rooted = Lumo::MakeAbsolutePath("/etc/z");
    fs::current_path(previous);
    EXPECT_EQ(current, expected);
    EXPECT_EQ(absoluteX, expected + "/x/y.txt");
    EXPECT_EQ(parentX, fs::path(expected).parent_path().string() + "/x.txt");
    EXPECT_EQ(rooted, "/etc/z");
}

// Paths far longer than the old 256- and 260-character buffers keep every character.
TEST(FileUtilsTest, LongPathsAreNotCut) {
    test_support::TempFolder temp;
    std::string relative;
    // Eight levels of 41 characters, separator included, give 328 before the temp path is added.
    // Each level has its own letter, a to h.
    for (int level = 0; level < 8; ++level) relative += "\\" + std::string(40, static_cast<char>('a' + level));
    const std::string deep = temp.path() + relative;
    ASSERT_GT(deep.size(), 330u);
    Lumo::CreateFolderPath(deep);
    const std::string deepOnDisk = temp.path() + [&] {
        std::string slashed = relative;
        for (char& c : slashed)
            if (c == '\\') c = '/';
        return slashed;
    }();
    ASSERT_TRUE(fs::is_directory(deepOnDisk));
    // The path handed to write is relative to the temp folder, so the root and the separator after
    // it are cut off.
    const std::string file = temp.write(deepOnDisk.substr(temp.path().size() + 1) + "/f.txt", "x");
    ASSERT_TRUE(SetModifiedTime(file, 1500000000));
    EXPECT_TRUE(Lumo::FileExists(deep + "\\f.txt"));
    EXPECT_TRUE(Lumo::FileExists(deep + "\\*.txt"));
    EXPECT_EQ(Lumo::GetFileModifiedTime(deep + "\\f.txt"), 1500000000);

    const fs::path previous = fs::current_path();
    fs::current_path(deepOnDisk);
    const std::string current = Lumo::GetCurrentFolder();
    const std::string absolute = Lumo::MakeAbsolutePath("../x.txt");
    fs::current_path(previous);
    EXPECT_EQ(current, fs::canonical(deepOnDisk).string());
    EXPECT_EQ(absolute, fs::path(current).parent_path().string() + "/x.txt");

    // The first level is the letter a forty times, so deleting it takes the seven levels below
    // with it.
    EXPECT_TRUE(Lumo::DeleteFolderTree(temp.path() + "\\a" + std::string(39, 'a')));
    EXPECT_FALSE(fs::exists(temp.file(std::string(40, 'a'))));
}

// A removed working folder has no path to report, so a relative name cannot be completed. The
// result is empty, not a guess such as /x, and a caller has to allow for that.
TEST(CurrentFolderTest, RemovedWorkingFolderGivesEmptyPaths) {
    test_support::TempFolder temp;
    fs::create_directories(temp.file("gone"));
    const fs::path previous = fs::current_path();
    fs::current_path(temp.file("gone"));
    fs::remove(temp.file("gone"));
    const std::string current = Lumo::GetCurrentFolder();
    const std::string absolute = Lumo::MakeAbsolutePath("x");
    fs::current_path(previous);
    EXPECT_EQ(current, "");
    EXPECT_EQ(absolute, "");
}

}  // namespace
