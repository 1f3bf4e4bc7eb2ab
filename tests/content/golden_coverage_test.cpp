// The golden frames of the game's screens on the shipped content: every screen of the table
// has one, taken by the test that names it; the screens and their goldens are listed on the
// output. A table whose golden is missing, or not taken by its test, or a stray picture of the
// script's goldens, fails and names the screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "tests/content/golden_screens.h"
#include "tests/support/picture_files.h"
#include "tests/support/temp_folder.h"

namespace content_test {

namespace fs = std::filesystem;

TEST(golden_coverage, EveryScreenHasAGoldenFrame) {
    const std::vector<ScreenGoldens> table = golden_screens();
    for (const ScreenGoldens& screen : table) {
        std::cout << screen.screen << ":";
        for (const GoldenPicture& golden : screen.goldens)
            std::cout << " " << golden.picture;
        std::cout << "\n";
    }
    EXPECT_GE(table.size(), 25u);
    EXPECT_EQ(golden_coverage_faults(table, HARVORA_TEST_FIXTURES, HARVORA_SOURCE_ROOT), std::vector<std::string>{});
}

TEST(golden_coverage, AMissingGoldenFailsNamingItsScreen) {
    // The real table over a copy of the pictures, one of the script's goldens taken away.
    test_support::TempFolder copy("harvora-golden-coverage");
    for (const char* folder : {"content/screens", "game/screens", "game/controls"}) {
        fs::create_directories(fs::path(copy.path()) / folder);
        fs::copy(fs::path(HARVORA_TEST_FIXTURES) / folder, fs::path(copy.path()) / folder, fs::copy_options::recursive);
    }
    ASSERT_EQ(golden_coverage_faults(golden_screens(), copy.path(), HARVORA_SOURCE_ROOT), std::vector<std::string>{});
    fs::remove(fs::path(copy.path()) / "content/screens/message_game_fin.png");
    EXPECT_EQ(golden_coverage_faults(golden_screens(), copy.path(), HARVORA_SOURCE_ROOT),
              (std::vector<std::string>{"game end: content/screens/message_game_fin.png is missing",
                                        "game end: no golden frame"}));
}

TEST(golden_coverage, AGoldenNoTestTakesAndAStrayPictureAreFound) {
    test_support::TempFolder fixtures("harvora-golden-coverage");
    test_support::TempFolder sources("harvora-golden-sources");
    displaytest::Picture picture;
    picture.width = 2;
    picture.height = 2;
    picture.argb.assign(4, 0xFF336699u);
    fs::create_directories(fixtures.file("content/screens"));
    for (const char* name : {"shown", "untaken", "stray"})
        ASSERT_TRUE(displaytest::WritePng(fixtures.file(std::string("content/screens/") + name + ".png"), picture));
    sources.write("script.h", "golden(\"shown\", ready);\n// untaken\n");
    const std::vector<ScreenGoldens> table = {
        {"shown screen", {{"content/screens/shown", "script.h"}, {"content/screens/gone", "script.h"}}},
        {"untaken screen", {{"content/screens/untaken", "script.h"}}},
        {"unlisted screen", {}},
    };
    EXPECT_EQ(golden_coverage_faults(table, fixtures.path(), sources.path()),
              (std::vector<std::string>{
                  "content/screens/stray.png shows no screen of the table",
                  "shown screen: content/screens/gone.png is missing",
                  "unlisted screen: no golden frame",
                  "untaken screen: content/screens/untaken.png is taken by no test in script.h",
                  "untaken screen: no golden frame",
              }));
}

}  // namespace content_test
