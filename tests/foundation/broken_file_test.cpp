// Damaged files moved aside: the first copy becomes ".broken", later ones take the next free
// number, an earlier copy is never replaced, and a file that cannot be moved stays.
#include "foundation/broken_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

TEST(MoveAside, EveryDamagedCopyIsKeptUnderTheNextFreeName) {
    struct Case {
        const char* name;
        std::vector<std::string> earlier;  // copies lying beside the file before
        const char* expected;
    };
    const Case cases[] = {
        {"first", {}, "users.id.broken"},
        {"second", {"users.id.broken"}, "users.id.broken.2"},
        {"third", {"users.id.broken", "users.id.broken.2"}, "users.id.broken.3"},
        {"gap", {"users.id.broken", "users.id.broken.3"}, "users.id.broken.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempFolder temp;
        const std::string file = temp.write("users.id", "damaged");
        for (const std::string& earlier : c.earlier) temp.write(earlier, "earlier " + earlier);

        EXPECT_EQ(tovek::move_aside(file), temp.file(c.expected));
        EXPECT_FALSE(temp.exists("users.id"));
        EXPECT_EQ(temp.read(c.expected), "damaged");
        for (const std::string& earlier : c.earlier) EXPECT_EQ(temp.read(earlier), "earlier " + earlier);
    }
}

TEST(MoveAside, AFileThatCannotBeMovedStaysWhereItIs) {
    test_support::TempFolder temp;
    EXPECT_EQ(tovek::move_aside(temp.file("missing.dat")), "");
    EXPECT_FALSE(temp.exists("missing.dat.broken"));

    if (::geteuid() == 0) return;  // permissions do not stop the superuser
    const std::string file = temp.write("locked/user.dat", "damaged");
    ::chmod(temp.file("locked").c_str(), S_IRUSR | S_IXUSR);
    EXPECT_EQ(tovek::move_aside(file), "");
    ::chmod(temp.file("locked").c_str(), S_IRWXU);
    EXPECT_EQ(temp.read("locked/user.dat"), "damaged");
    EXPECT_FALSE(temp.exists("locked/user.dat.broken"));
}

}  // namespace
