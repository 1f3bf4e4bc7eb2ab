/*
 * Runs the path helpers over tables in which each row is one call and its exact result.
 * ResolveRelativePath joins a path to a base folder, and the other helpers split off the file
 * name, the folder or a trailing separator. Both slash kinds are accepted, also mixed within one
 * path. The functions work on text alone, so the folders named here need not exist.
 */
#include "framework/base/PathUtils.h"

#include <gtest/gtest.h>

namespace {

// Leading "." and ".." components are worked off against the base: "../../x/y" in "/a/b/c" drops
// c, then b, and gives "/a/x/y". The inner ".." of "a/../b" stays as written. A path with its own
// drive ignores the base, while a rooted one without a drive takes over the base's drive.
TEST(ResolveRelativePathTest, Table) {
    const struct {
        const char* path;
        const char* base;
        const char* expected;
    } cases[] = {
        {"..\\data\\x.txt", "C:\\game\\bin", "C:\\game\\data\\x.txt"},
        {"D:\\x", "C:\\game", "D:\\x"},
        {"D:", "C:\\game", "D:"},
        {"\\x\\y", "C:\\a", "C:\\x\\y"},
        {"a/../b", "/base", "/base/a/../b"},
        {"x", "C:\\a\\", "C:\\a\\x"},
        {"./././x", "/base/", "/base/x"},
        {"../../x/y", "/a/b/c", "/a/x/y"},
        {"../x", "/a/b", "/a/x"},
        {"..\\..\\x", "\\a", "\\x"},                    // the root has no parent
        {"../../../x", "/a", "/x"},
        {"../x", "../up", "../x"},                      // ".." cuts the component "up"
        {"../x", "..", "../../x"},                      // a ".." component is kept and added to
        {"x/y", "", "x/y"},                             // no base folder
        {"/abs/file", "/base", "/abs/file"},
        {"a/b", "C:\\base", "C:\\base\\a\\b"},          // the base's backslash wins
        {"a\\b", "/base", "\\base\\a\\b"},              // so does the path's
        {"../x", "C:", "C:../x"},                      // a bare drive has no folder to resolve in
        {"", "/base", "/base/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::ResolveRelativePath(c.path, c.base), c.expected) << c.path << " against " << c.base;
}

// The extension starts at the last dot of the last component, so "c.tar.gz" loses just ".gz" and
// the dot in the folder "dir.old" does not count. A name that starts with its single dot is all
// extension and becomes empty.
TEST(GetPathFileNameTest, Table) {
    const struct {
        const char* path;
        bool withoutExtension;
        const char* expected;
    } cases[] = {
        {"dir\\file.txt", false, "file.txt"}, {"dir\\file.txt", true, "file"}, {"dir.old\\file", true, "file"},
        {"file.txt", true, "file"},           {"file.txt", false, "file.txt"}, {"a/b\\c.tar.gz", true, "c.tar"},
        {"a\\b/c", false, "c"},               {"dir\\", false, ""},            {"", true, ""},
        {".hidden", true, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::GetPathFileName(c.path, c.withoutExtension), c.expected) << c.path << ' ' << c.withoutExtension;
}

// Without the separator, "/x" and a bare "c.txt" both give an empty folder; asking for the
// separator tells the root from no folder.
TEST(GetPathDirectoryTest, Table) {
    const struct {
        const char* path;
        bool withSeparator;
        const char* expected;
    } cases[] = {
        {"a/b\\c.txt", false, "a/b"}, {"a/b\\c.txt", true, "a/b\\"}, {"c.txt", false, ""}, {"c.txt", true, ""},
        {"a\\b/c", false, "a\\b"},    {"/x", false, ""},             {"/x", true, "/"},     {"", false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Lumo::GetPathDirectory(c.path, c.withSeparator), c.expected) << c.path << ' ' << c.withSeparator;
}

// At most one separator goes, so a doubled one leaves one behind and "/" becomes empty.
TEST(RemoveTrailingSlashTest, Table) {
    const struct {
        const char* path;
        const char* expected;
    } cases[] = {
        {"a\\\\", "a\\"}, {"a/", "a"}, {"a", "a"}, {"", ""}, {"/", ""}, {"a/b", "a/b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Lumo::RemoveTrailingSlash(c.path), c.expected) << c.path;
}

}  // namespace
