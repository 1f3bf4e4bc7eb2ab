// Message boxes without a display: recorded, written to standard error, answered by the
// script or by the first button.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/message_box_buttons.h"
#include "platform/video.h"

namespace {

using namespace platform;

// Each test starts with a headless video, no scripted answers, an empty record and recording
// switched on, because that state lives outside the fixture object and would carry over from one
// test to the next. A box takes the next pushed answer if it has that button, and otherwise its
// default button answers.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Stops a video that an earlier test may have left running, so that the start below begins
        // from a stopped state.
        stop_video();
        ASSERT_TRUE(start_video(Backend::Headless));
        clear_message_box_answers();
        clear_shown_message_boxes();
        record_message_boxes(true);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when the ASSERT_TRUE in SetUp fails, so these calls may
        // also run with no video started.
        record_message_boxes(false);
        clear_message_box_answers();
        clear_shown_message_boxes();
        stop_video();
    }
};

TEST_F(MessageBoxes, FirstButtonAnswersWithoutAScript) {
    struct Case {
        MessageBoxButtons buttons;
        MessageBoxResult first;
    };
    const Case cases[] = {
        {MessageBoxButtons::Ok, MessageBoxResult::Ok},
        {MessageBoxButtons::OkCancel, MessageBoxResult::Ok},
        {MessageBoxButtons::YesNo, MessageBoxResult::Yes},
        {MessageBoxButtons::YesNoCancel, MessageBoxResult::Yes},
        {MessageBoxButtons::RetryCancel, MessageBoxResult::Retry},
        {MessageBoxButtons::AbortRetryIgnore, MessageBoxResult::Abort},
    };
    // This overload names no default button, so the first button of each set has to answer.
    for (const Case& c : cases) EXPECT_EQ(show_message_box("t", "x", c.buttons), c.first) << static_cast<int>(c.buttons);
    // Pins the numbers, which comparing enumerators by name cannot do. They matter wherever an
    // answer travels as a plain integer, as in the SDL test whose hook casts a process's exit
    // status to MessageBoxResult.
    EXPECT_EQ(static_cast<int>(MessageBoxResult::Yes), 6) << "the system's own answer codes";
    EXPECT_EQ(static_cast<int>(MessageBoxResult::Cancel), 2);
}

TEST_F(MessageBoxes, TheDefaultButtonAnswersWithoutAScript) {
    struct Case {
        MessageBoxButtons buttons;
        int default_button;
        MessageBoxResult expected;
    };
    // default_button counts from zero: for AbortRetryIgnore, 1 gives Retry and 2 gives Ignore. An
    // index with no button behind it, such as 2 for YesNo or -1 for Ok, gives the first button.
    const Case cases[] = {
        {MessageBoxButtons::AbortRetryIgnore, 1, MessageBoxResult::Retry},
        {MessageBoxButtons::AbortRetryIgnore, 2, MessageBoxResult::Ignore},
        {MessageBoxButtons::YesNoCancel, 2, MessageBoxResult::Cancel},
        {MessageBoxButtons::YesNo, 1, MessageBoxResult::No},
        {MessageBoxButtons::RetryCancel, 0, MessageBoxResult::Retry},
        {MessageBoxButtons::YesNo, 2, MessageBoxResult::Yes},   // no third button: the first
        {MessageBoxButtons::Ok, -1, MessageBoxResult::Ok},
    };
    // The capture covers the loop and the scripted box after it, so err holds the output of all
    // eight boxes.
    testing::internal::CaptureStderr();
    for (const Case& c : cases) {
        MessageBoxRequest request{std::string("Assertion failed!"), std::string("x"), c.buttons,
                                  MessageBoxIcon::None, c.default_button};
        EXPECT_EQ(show_message_box(request), c.expected) << static_cast<int>(c.buttons) << " " << c.default_button;
    }
    // A scripted answer the box cannot give falls back to the default button too.
    push_message_box_answer(MessageBoxResult::Yes);
    MessageBoxRequest request;
    request.buttons = MessageBoxButtons::AbortRetryIgnore;
    request.default_button = 1;
    // Yes is not among Abort, Retry and Ignore, so button 1, Retry, answers in its place.
    EXPECT_EQ(show_message_box(request), MessageBoxResult::Retry);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("answered: Retry"), std::string::npos) << err;
}

TEST_F(MessageBoxes, ScriptAnswersInOrder) {
    push_message_box_answer(MessageBoxResult::No);
    push_message_box_answer(MessageBoxResult::Cancel);
    EXPECT_EQ(show_message_box("Save?", "Save the farm?", MessageBoxButtons::YesNoCancel), MessageBoxResult::No);
    EXPECT_EQ(show_message_box("Save?", "Again?", MessageBoxButtons::YesNoCancel), MessageBoxResult::Cancel);
    // Both pushed answers are taken by now. An empty script is no error: the box falls back to its
    // first button, Yes.
    EXPECT_EQ(show_message_box("Save?", "Script used up", MessageBoxButtons::YesNoCancel), MessageBoxResult::Yes);
}

TEST_F(MessageBoxes, AScriptedAnswerTheBoxCannotGiveFallsBackToTheFirstButton) {
    push_message_box_answer(MessageBoxResult::Retry);
    testing::internal::CaptureStderr();
    EXPECT_EQ(show_message_box("Quit", "Really?", MessageBoxButtons::YesNo), MessageBoxResult::Yes);
    const std::string err = testing::internal::GetCapturedStderr();
    // The refused answer is reported on standard error, so a mistake in a script shows up in the
    // log instead of passing silently as Yes.
    EXPECT_NE(err.find("not a button"), std::string::npos) << err;
}

TEST_F(MessageBoxes, EveryBoxIsRecordedAndWrittenToStandardError) {
    testing::internal::CaptureStderr();
    // One box goes through the request overload and the next through the argument overload; both
    // must end up in the same record, in the order shown.
    show_message_box(MessageBoxRequest{"Error", "Some files are corrupt.", MessageBoxButtons::Ok, MessageBoxIcon::Error, 0});
    show_message_box("Question", "Go on?", MessageBoxButtons::OkCancel, MessageBoxIcon::Question);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Error"), std::string::npos);
    EXPECT_NE(err.find("Some files are corrupt."), std::string::npos);
    EXPECT_NE(err.find("answered: OK"), std::string::npos) << err;
    const auto shown = shown_message_boxes();
    // ASSERT rather than EXPECT, because the lines below index both entries and must not run on a
    // shorter list.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_EQ(shown[0].icon, MessageBoxIcon::Error);
    EXPECT_EQ(shown[1].text, "Go on?");
    EXPECT_EQ(shown[1].buttons, MessageBoxButtons::OkCancel);
    clear_shown_message_boxes();
    EXPECT_TRUE(shown_message_boxes().empty());
}

TEST_F(MessageBoxes, NothingIsKeptUnlessATestAsksForTheRecord) {
    // Undoes what SetUp switched on. Boxes are still written to standard error; only the record
    // stops growing.
    record_message_boxes(false);
    testing::internal::CaptureStderr();
    show_message_box("Kept?", "No.", MessageBoxButtons::Ok, MessageBoxIcon::None);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Kept?"), std::string::npos) << "still shown";
    EXPECT_TRUE(shown_message_boxes().empty());
    record_message_boxes(true);
    show_message_box("Kept?", "Yes.", MessageBoxButtons::Ok, MessageBoxIcon::None);
    // Exactly one entry: switching the record back on does not bring in the box shown while it was
    // off.
    ASSERT_EQ(shown_message_boxes().size(), 1u);
    EXPECT_EQ(shown_message_boxes()[0].text, "Yes.");
}

TEST_F(MessageBoxes, BoxesFromManyThreadsEachTakeOneAnswer) {
    constexpr int threads = 8;
    // Even i pushes Yes and odd i pushes No, so eight pushes make four of each. All are queued
    // before a thread starts, so no box can find the script empty while others are still being
    // added.
    for (int i = 0; i < threads; ++i) push_message_box_answer(i % 2 ? MessageBoxResult::No : MessageBoxResult::Yes);
    testing::internal::CaptureStderr();
    std::vector<std::thread> workers;
    // Sized before the threads start: each one writes only its own element and the vector never
    // reallocates, so the answers need no lock.
    std::vector<MessageBoxResult> answers(threads);
    for (int i = 0; i < threads; ++i)
        workers.emplace_back([i, &answers] { answers[i] = show_message_box("t", "x", MessageBoxButtons::YesNo); });
    // Joining makes every write to answers visible here, and a std::thread destroyed while still
    // joinable would end the process.
    for (auto& t : workers) t.join();
    testing::internal::GetCapturedStderr();
    int yes = 0;
    int no = 0;
    for (const auto a : answers) (a == MessageBoxResult::Yes ? yes : no)++;
    // Which thread gets which answer depends on scheduling, so only the totals are checked.
    EXPECT_EQ(yes, threads / 2);
    EXPECT_EQ(no, threads / 2);
    // The record is shared by the threads as well and must hold one entry for each box.
    EXPECT_EQ(shown_message_boxes().size(), static_cast<std::size_t>(threads));
}

}  // namespace

namespace {

// Works on plain strings, so it needs neither the fixture nor a video.
TEST(MessageBoxText, LongLinesBreakAtSpacesThenSeparatorsThenTheLimit) {
    struct Case {
        const char* what;
        const char* text;
        std::size_t columns;
        const char* wrapped;
    };
    // With 9 columns "one two three" breaks at the space after "one two", and the newline replaces
    // that space. With 12 columns the path breaks after "/home/ann/", 10 characters, and the
    // separator stays on the upper line. Ten letters at 4 columns have no place to break and split
    // 4, 4 and 2. The accented letters take two bytes each, so 2 columns hold 4 bytes.
    const Case cases[] = {
        {"short lines stay", "one two\nthree", 10, "one two\nthree"},
        {"at the last space, which goes", "one two three", 9, "one two\nthree"},
        {"a path after its last separator", "/home/ann/data/x.game", 12, "/home/ann/\ndata/x.game"},
        {"backslashes are separators too", "data\\Tovek\\Harvora", 12, "data\\Tovek\\\nHarvora"},
        {"a run with neither at the limit", "abcdefghij", 4, "abcd\nefgh\nij"},
        {"characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
        {"the text's own empty lines stay", "a\n\nb", 5, "a\n\nb"},
        {"a line of exactly the width stays", "abcd", 4, "abcd"},
        {"no width leaves the text", "abc def", 0, "abc def"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::detail::wrap_message_text(c.text, c.columns), c.wrapped) << c.what;
}

}  // namespace
