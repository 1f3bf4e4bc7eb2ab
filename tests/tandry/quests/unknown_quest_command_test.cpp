// A command nobody runs: the message box the player sees and the log line.
#include <gtest/gtest.h>

#include <string>

#include "platform/message_box.h"
#include "tandry/quests/unknown_quest_command.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace tovek::tandry::quests;

TEST(UnknownQuestCommand, ShowsItsNameUnderTheCaptionOfItsKindAndLogsIt) {
    // Both recorders are in place before the first report, so nothing is shown or logged ahead of
    // them.
    test_support::RecordedMessageBoxes boxes;
    tandry_test::LogCapture log;
    report_unknown_quest_command(QuestCommandKind::action, {"fly", {{"to", "moon"}}});
    // The name holds é as the single byte E9. The message box text must turn it into the UTF-8
    // pair C3 A9, while the log line keeps the byte as it came.
    report_unknown_quest_command(QuestCommandKind::condition, {"caf\xE9_open", {}});
    const auto shown = platform::shown_message_boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Can't find quest action");
    EXPECT_EQ(shown[0].text, "fly");
    EXPECT_EQ(shown[0].buttons, platform::MessageBoxButtons::Ok);
    EXPECT_EQ(shown[1].title, "Can't find quest condition");
    EXPECT_EQ(shown[1].text, "caf\xC3\xA9_open");
    // The search text runs through the closing quote and the line break, so an entry with anything
    // after the name would not match.
    EXPECT_NE(log.text().find("Can't find quest action 'fly'\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("Can't find quest condition 'caf\xE9_open'\n"), std::string::npos) << log.text();
}

}  // namespace
