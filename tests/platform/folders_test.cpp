/*
 * Checks the paths the platform reports for the running executable and for the user's folders
 * against values worked out independently. The folder tests set environment variables first and
 * query the platform afterwards, so the order within each test matters. The program name is state
 * shared by the whole process, and the test that changes it also puts it back.
 */
#include "platform/folders.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"

namespace {

using test_support::ScopedEnv;

TEST(FoldersTest, ExecutableLocation) {
    // Resolves the Linux link to the running binary, so the expected path holds no symbolic links.
    const std::string expected = std::filesystem::canonical("/proc/self/exe").string();
    EXPECT_EQ(platform::executable_path(), expected);
    EXPECT_EQ(platform::executable_folder(), std::filesystem::path(expected).parent_path().string());
    EXPECT_EQ(platform::executable_name(), "test_platform");
}

// The platform's own lines to the player begin with the name the program gives itself.
TEST(FoldersTest, TheProgramNameIsTheGivenOneElseTheExecutables) {
    EXPECT_EQ(platform::program_name(), "test_platform");
    platform::set_program_name("Harvora");
    EXPECT_EQ(platform::program_name(), "Harvora");
    // An empty name brings back the executable's own, which also keeps the override from reaching
    // later tests.
    platform::set_program_name("");
    EXPECT_EQ(platform::program_name(), "test_platform");
}

TEST(FoldersTest, UserFoldersFollowTheEnvironment) {
    using std::nullopt;
    // Without XDG_RUNTIME_DIR the runtime folder is the user's own, inside the temporary one.
    const std::string own = "/harvora-" + std::to_string(::getuid());
    // Rows are filled by position: six inputs, then five expected folders. An input of nullopt
    // means no variable, while "" means one present but empty.
    struct Case {
        const char* label;
        std::optional<std::string> home, data, config, cache, tmp, runtime;
        std::string data_home, config_home, cache_home, temp_folder, runtime_folder;
    } cases[] = {
        {"all set", "/home/u", "/x/data/", "/x/config", "/x/cache", "/x/tmp//", "/run/user/7",
         "/x/data", "/x/config", "/x/cache", "/x/tmp", "/run/user/7"},
        {"defaults", "/home/u", nullopt, nullopt, nullopt, nullopt, nullopt,
         "/home/u/.local/share", "/home/u/.config", "/home/u/.cache", "/tmp", "/tmp" + own},
        {"empty values count as unset", "/home/u/", "", "", "", "", "",
         "/home/u/.local/share", "/home/u/.config", "/home/u/.cache", "/tmp", "/tmp" + own},
        {"relative values are ignored", "/home/u", "data", "./config", "cache", "tmp", "run",
         "/home/u/.local/share", "/home/u/.config", "/home/u/.cache", "/tmp", "/tmp" + own},
        {"runtime falls back to a folder of its own in the temporary folder", "/root", nullopt, nullopt, nullopt,
         "/var/tmp", nullopt, "/root/.local/share", "/root/.config", "/root/.cache", "/var/tmp", "/var/tmp" + own},
        {"temporary folder at the root", "/root", nullopt, nullopt, nullopt, "/", nullopt,
         "/root/.local/share", "/root/.config", "/root/.cache", "/", own},
        {"home at the root", "/", nullopt, nullopt, nullopt, nullopt, nullopt,
         "/.local/share", "/.config", "/.cache", "/tmp", "/tmp" + own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every variable is given in every case, so the tester's own environment cannot decide a
        // result.
        ScopedEnv environment{{"HOME", c.home},         {"XDG_DATA_HOME", c.data},
                                        {"XDG_CONFIG_HOME", c.config}, {"XDG_CACHE_HOME", c.cache},
                                        {"TMPDIR", c.tmp},
                                        {"XDG_RUNTIME_DIR", c.runtime}};
        EXPECT_EQ(platform::data_home(), c.data_home);
        EXPECT_EQ(platform::config_home(), c.config_home);
        EXPECT_EQ(platform::cache_home(), c.cache_home);
        EXPECT_EQ(platform::temp_folder(), c.temp_folder);
        EXPECT_EQ(platform::runtime_folder(), c.runtime_folder);
    }
}

TEST(FoldersTest, HomeComesFromTheUserDatabaseWithoutHOME) {
    // XDG_DATA_HOME must go too, or its value could answer without the home folder being looked
    // up.
    ScopedEnv environment{{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}};
    const std::string data = platform::data_home();
    // Stops here on an empty result, because front() on an empty string is undefined.
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front(), '/');
    // The suffix is 13 characters long: "/root/.local/share" has 18, so the comparison starts at
    // 5. The size test comes first because a shorter string would wrap the unsigned subtraction
    // and make compare throw.
    EXPECT_TRUE(data.size() >= 13 && data.compare(data.size() - 13, 13, "/.local/share") == 0) << data;
}

}  // namespace
