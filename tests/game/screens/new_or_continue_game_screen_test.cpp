// The new-or-continue question: each answer pops the screen before it is told, a new game
// needs a yes to its confirmation, and the session's dialog is this screen.
#include "game/screens/new_or_continue_game_screen.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/screens/message_screen.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;

// The tests call the screen's handlers directly and then use update() to let queued pushes and
// pops take effect. The callback built in open() writes each result and whether a pop was pending
// at that moment into two vectors, which the tests compare as a whole. The returned shared_ptr
// must be kept until the screen has left the stack, because only a raw pointer is pushed.
class NewOrContinueGameScreenTest : public screens_test::ShippedGameScreens {
protected:
    std::shared_ptr<NewOrContinueGameScreen> open() {
        auto screen = std::make_shared<NewOrContinueGameScreen>(app(), [this](int result) {
            results_.push_back(result);
            // The pop was queued before the answer came.
            popped_first_.push_back(screens().has_pop_request());
        });
        screens().push_modal_screen(screen.get());
        update();
        return screen;
    }
    // Keeps every result in order, so an answer told twice shows up as a second element.
    std::vector<int> results_;
    // Runs parallel to results_: entry i belongs to answer i.
    std::vector<bool> popped_first_;
};

TEST_F(NewOrContinueGameScreenTest, ContinueReturnAndEscapeAnswerAtOnce) {
    const struct {
        const char* what;
        void (NewOrContinueGameScreen::*act)();
        int result;
    } cases[] = {
        {"continue", &NewOrContinueGameScreen::on_continue_game, NewOrContinueGameScreen::continue_game},
        {"return", &NewOrContinueGameScreen::on_return, NewOrContinueGameScreen::go_back},
        {"escape", &NewOrContinueGameScreen::on_escape, NewOrContinueGameScreen::go_back},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // One fixture serves the whole loop, so the records of the previous case have to go first.
        results_.clear();
        popped_first_.clear();
        auto screen = open();
        ((*screen).*c.act)();
        EXPECT_EQ(results_, std::vector<int>{c.result});
        EXPECT_EQ(popped_first_, std::vector<bool>{true});
        // The handler only queued the pop; this update carries it out, before the screen is
        // released at the end of the pass.
        update();
        EXPECT_FALSE(screens().contains(screen.get()));
    }
}

TEST_F(NewOrContinueGameScreenTest, ANewGameNeedsAYes) {
    auto screen = open();
    // The no has to come first, as the yes closes the screen and ends the exchange.
    for (const MessageScreen::ButtonType answer : {MessageScreen::no, MessageScreen::yes}) {
        screen->on_new_game();
        update();
        // The screen owns its confirmation and drops it during the update after the answer, so
        // this pointer must not be used beyond that point.
        auto* question = dynamic_cast<MessageScreen*>(screen->confirmation());
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(screens().top_screen(), question);
        question->answer(answer);
        EXPECT_TRUE(results_.empty()) << "only recorded while the question is on top";
        update();
        EXPECT_EQ(screen->confirmation(), nullptr) << "released when the screen is on top again";
        if (answer == MessageScreen::no) {
            EXPECT_TRUE(results_.empty());
            EXPECT_EQ(screens().top_screen(), screen.get()) << "a no leaves the question open";
        }
    }
    // A single element proves that the earlier no reported nothing, not even later.
    EXPECT_EQ(results_, std::vector<int>{NewOrContinueGameScreen::new_game});
    EXPECT_FALSE(screens().contains(screen.get()));
}

TEST_F(NewOrContinueGameScreenTest, TheSessionAsksWithThisScreen) {
    int told = -1;
    auto screen = session().screens().new_or_continue(app(), [&](int result) { told = result; });
    auto* question = dynamic_cast<NewOrContinueGameScreen*>(screen.get());
    ASSERT_NE(question, nullptr);
    // The screen was never pushed, yet the answer still reaches the callback that was handed to
    // the session.
    question->on_return();
    EXPECT_EQ(told, NewOrContinueGameScreen::go_back);
}

}  // namespace

namespace {

class NewOrContinueGameScreenFrame : public screens_test::ShippedGameScreens {};

TEST_F(NewOrContinueGameScreenFrame, LooksAsItsGoldenPicture) {
    auto screen = std::make_shared<NewOrContinueGameScreen>(app(), [](int) {});
    screens().push_modal_screen(screen.get());
    // The picture is compared after these updates, not as the screen first appears.
    update(40);
    expect_golden("new_or_continue_game");
}

}  // namespace
