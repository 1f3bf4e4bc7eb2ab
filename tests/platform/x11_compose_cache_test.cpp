/*
 * Runs platform::compose_cache_folder() against a table of environments and checks both the path
 * it returns and what it leaves on disk. Each case builds its own home and cache paths in a fresh
 * temporary folder, sets the environment to match and only then makes the call.
 */
#include "platform/x11_compose_cache.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace {

using test_support::ScopedEnv;

// Xlib is pointed at a cache folder of the program's own only when the user has chosen none.
TEST(ComposeCacheTest, TheProgramsOwnFolderOnlyWhenTheUserChoseNone) {
    struct Case {
        const char* label;
        std::optional<std::string> chosen;  // XCOMPOSECACHE
        bool home_cache;                    // ~/.compose-cache exists
        // XDG_CACHE_HOME then names a regular file, so no folder can be created beneath it.
        bool cache_home_is_a_file;
        bool own_folder;
    } cases[] = {
        {"nothing chosen: the program's own folder, made", std::nullopt, false, false, true},
        {"an empty choice counts as none", "", false, false, true},
        {"the variable names the user's folder", "/somewhere", false, false, false},
        {"Xlib's folder in the home is used by Xlib itself", std::nullopt, true, false, false},
        {"a cache folder that cannot be made leaves Xlib to itself", std::nullopt, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test_support::TempFolder temp("compose-cache");
        const std::string home = temp.path() + "/home";
        const std::string cache = temp.path() + "/cache";
        std::filesystem::create_directories(home);
        if (c.home_cache) std::filesystem::create_directories(home + "/.compose-cache");
        // The unnamed stream closes at the end of the statement, so the file is on disk before the
        // call.
        if (c.cache_home_is_a_file) std::ofstream(cache) << "not a folder";
        ScopedEnv environment{{"HOME", home}, {"XDG_CACHE_HOME", cache}, {"XCOMPOSECACHE", c.chosen}};
        const std::string folder = platform::compose_cache_folder();
        if (c.own_folder) {
            EXPECT_EQ(folder, cache + "/harvora/x11-compose");
            EXPECT_TRUE(std::filesystem::is_directory(folder));
        } else {
            // An empty string is the answer for no folder. The next check shows that not even the
            // parent folder was made; exists() is also false, without throwing, when cache is a
            // regular file.
            EXPECT_EQ(folder, "");
            EXPECT_FALSE(std::filesystem::exists(cache + "/harvora"));
        }
    }
}

}  // namespace
