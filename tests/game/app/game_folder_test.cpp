// Where the program finds its game folder: beside itself (a build or an unpacked folder), or,
// installed, at the installed game folder relative to its own folder.
#include "game/base/game_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

using tovek::harvora::game_folder_of;
using tovek::harvora::installed_game_folder;

TEST(GameFolder, BesideTheProgramFirstThenTheInstalledFolder) {
    EXPECT_STREQ(installed_game_folder(), "../share/harvora");
    const struct {
        const char* what;
        std::vector<std::string> marked;  // the folders that hold play.url
        const char* expected;             // relative to the temporary folder
    } cases[] = {
        {"a build's game folder", {"bin"}, "bin"},
        {"an installed program", {"share/harvora"}, "share/harvora"},
        {"both: the program's own folder wins", {"bin", "share/harvora"}, "bin"},
        {"neither: the program's folder, which the installation check refuses", {}, "bin"},
        {"another program's game folder is not taken", {"share/other"}, "bin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempFolder temp("game-folder");
        temp.make_folder("bin");
        for (const std::string& folder : c.marked) temp.write(folder + "/play.url", "[InternetShortcut]\r\nURL=\r\n");
        EXPECT_EQ(game_folder_of(temp.path() + "/bin"), temp.path() + "/" + c.expected);
    }
}

TEST(GameFolder, AFolderNamedWithDotsFindsTheSameInstalledFolder) {
    test_support::TempFolder temp("game-folder-dots");
    temp.make_folder("bin");
    temp.make_folder("lib");
    temp.write("share/harvora/play.url", "");
    EXPECT_EQ(game_folder_of(temp.path() + "/lib/../bin"), temp.path() + "/share/harvora");
    EXPECT_EQ(game_folder_of(""), "");
}

}  // namespace
