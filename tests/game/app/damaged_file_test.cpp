// The box about a damaged file names it, and where it was kept, as the system names them.
#include "game/base/damaged_file.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/message_box.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(DamagedFileTest, TheBoxAndTheLogNameTheFileWithTheSystemsSeparators) {
    test_support::TempFolder folder("harvora-damaged");
    folder.write("profiles/0/adventure.game", "not a game");
    test_support::RecordedMessageBoxes boxes;
    // The game keeps its folders with backslashes; the platform turns them at the system call.
    const std::string kept = tovek::harvora::report_damaged_file(folder.path() + "\\profiles\\0/adventure.game",
                                                                 "cut short");
    EXPECT_TRUE(platform::exists(kept)) << "kept beside it";
    ASSERT_EQ(platform::shown_message_boxes().size(), 1u);
    const std::string text = platform::shown_message_boxes()[0].text;
    EXPECT_NE(text.find("\"" + folder.path() + "/profiles/0/adventure.game\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"" + folder.path() + "/profiles/0/adventure.game.broken\""), std::string::npos) << text;
    EXPECT_EQ(text.find('\\'), std::string::npos) << text;
}

}  // namespace
