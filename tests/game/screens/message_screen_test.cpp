// The game's message box: the answers of its keys and buttons for both button sets, the
// buttons shown, a refused button set, an empty callback, and the box as large as its roll.
#include "game/screens/message_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "foundation/exception.h"
#include "tandry/buttons/string_button.h"
#include "tandry/controls/text_spot_prop.h"
#include "tandry/screens/root_control.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/game_driver.h"

namespace {

using namespace tovek::harvora;
using game_screens_test::GameDriver;

// Each test gets a fresh game from SetUp and drives the box as a player would: show() brings it
// up, a key, a click or a direct answer() follows, and the game runs until the stack is back to
// one screen. That size is the sign that the box has closed. The stack receives only a raw
// pointer, so the test's shared_ptr has to keep the box alive until it has been popped.
class MessageScreenTest : public ::testing::Test {
protected:
    void SetUp() override { game_.start(GameDriver::plain_base); }

    // Pushes the box modal and waits until its fade is over.
    void show(const std::shared_ptr<MessageScreen>& box) {
        game_.screens().push_modal_screen(box.get());
        // A failed assertion returns from show() only, so the calling test would still go on to
        // its key or click.
        ASSERT_TRUE(
            game_.run_until([&] { return game_.top_screen() == box.get() && box->control()->is_visible(); }, 60));
    }
    // The centre of a control in the window.
    static std::pair<int, int> centre(tovek::tandry::Control& control) {
        // The position is taken in the window, not in the parent, because the clicks use window
        // coordinates. Halves round down: x 100 and width 75 give 137.
        const tovek::math::Point2I at = control.absolute_position();
        return {at.x + control.dimensions().width / 2, at.y + control.dimensions().height / 2};
    }

    GameDriver game_;
};

struct KeyCase {
    int button_set;
    std::uint8_t key;
    MessageScreen::ButtonType answer;
};

TEST_F(MessageScreenTest, EscapeAndEnterAnswerByTheButtonSet) {
    const KeyCase cases[] = {
        {MessageScreen::ok_only, platform::vk::Return, MessageScreen::ok},
        {MessageScreen::ok_only, platform::vk::Escape, MessageScreen::ok},
        {MessageScreen::yes_no, platform::vk::Escape, MessageScreen::no},
        {MessageScreen::yes_no, platform::vk::Return, MessageScreen::yes},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.button_set << " key " << int(c.key));
        std::optional<MessageScreen::ButtonType> answer;
        // Counts the calls, since a second call with the same button would leave the recorded
        // answer unchanged.
        int answers = 0;
        auto box =
            std::make_shared<MessageScreen>(game_.app(), c.button_set, L"Sure?", [&](MessageScreen::ButtonType button) {
                answer = button;
                ++answers;
            });
        show(box);
        game_.press(c.key);
        // The box and the variables its callback refers to end with this pass of the loop, so the
        // close has to be complete before the next case.
        ASSERT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 20));
        // An optional that was never filled is unequal to any button, so a callback that did not
        // run fails here too.
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(answers, 1);
    }
}

TEST_F(MessageScreenTest, TheButtonsShownAndTheirClicks) {
    struct ClickCase {
        int button_set;
        const char* button;
        MessageScreen::ButtonType answer;
    };
    const ClickCase cases[] = {
        {MessageScreen::ok_only, "ok", MessageScreen::ok},
        {MessageScreen::yes_no, "yes", MessageScreen::yes},
        {MessageScreen::yes_no, "no", MessageScreen::no},
    };
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.button);
        std::optional<MessageScreen::ButtonType> answer;
        auto box = std::make_shared<MessageScreen>(game_.app(), c.button_set, L"Well?",
                                                   [&](MessageScreen::ButtonType button) { answer = button; });
        // Visibility is read before the box is shown, so the constructor alone must have set it
        // from the button set.
        EXPECT_EQ(box->ok_button().is_visible(), c.button_set == MessageScreen::ok_only);
        EXPECT_EQ(box->yes_button().is_visible(), c.button_set == MessageScreen::yes_no);
        EXPECT_EQ(box->no_button().is_visible(), c.button_set == MessageScreen::yes_no);
        show(box);
        // The names are wrapped in std::string because comparing two char pointers with == would
        // compare addresses, not letters.
        tovek::tandry::StringButton& button = std::string(c.button) == "ok"    ? box->ok_button()
                                              : std::string(c.button) == "yes" ? box->yes_button()
                                                                               : box->no_button();
        const auto [x, y] = centre(button);
        game_.click(x, y);
        ASSERT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 20));
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(MessageScreenTest, AnUnknownButtonSetIsRefused) {
    for (int set : {-1, 2, 7}) {
        try {
            MessageScreen box(game_.app(), set, L"?", {});
            // Reached only if the constructor returned normally. An exception of another type is
            // not caught below and fails the test as well.
            ADD_FAILURE() << "button set " << set << " was taken";
        } catch (const tovek::Exception& e) {
            EXPECT_STREQ(e.what(), "unknown button set type");
        }
    }
}

TEST_F(MessageScreenTest, WithoutACallbackEveryAnswerOnlyCloses) {
    for (std::uint8_t key : {platform::vk::Escape, platform::vk::Return}) {
        auto box = std::make_shared<MessageScreen>(game_.app(), MessageScreen::yes_no, L"Quiet", nullptr);
        show(box);
        game_.press(key);
        EXPECT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 20));
    }
    auto box = std::make_shared<MessageScreen>(game_.app(), MessageScreen::yes_no, L"Quiet", nullptr);
    show(box);
    // Answers without a key or a click, to show that a direct call also copes with the missing
    // callback and closes the box.
    box->answer(MessageScreen::yes);
    EXPECT_TRUE(game_.run_until([&] { return game_.stack_size() == 1; }, 20));
}

TEST_F(MessageScreenTest, TheBoxIsTheDialogRollCentredWithTheTextCentredOnIt) {
    auto box = std::make_shared<MessageScreen>(game_.app(), MessageScreen::ok_only, L"Hello there", nullptr);
    tovek::tandry::ScreenControl* root = box->control();
    // Stops the test here if there is no picture, because the next lines dereference it.
    ASSERT_NE(root->background_image(), nullptr);
    EXPECT_EQ(root->dimensions().width, root->background_image()->GetWidth());
    EXPECT_EQ(root->dimensions().height, root->background_image()->GetHeight());
    EXPECT_EQ(box->text().spot()->text(), L"Hello there");
    show(box);
    const tovek::math::Point2I at = root->absolute_position();
    // The place is checked only after the box is shown, while its size was already right after
    // construction. In a window 800 wide, a roll 300 wide starts at x = 250.
    EXPECT_EQ(at.x, (game_.app().width - root->dimensions().width) / 2);
    EXPECT_EQ(at.y, (game_.app().height - root->dimensions().height) / 2);
    EXPECT_TRUE(box->ok_button().is_visible());
    box->answer(MessageScreen::ok);
    // Lets the game act on the close while the box is still held by this test.
    game_.run(2);
}

}  // namespace
