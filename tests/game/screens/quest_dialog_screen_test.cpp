// The quest dialogue against a recording listener: a one-step dialogue, the arrows, the
// answer stack on "buttons_down_line", a nested page and the return to its parent with the
// answers tested again, the sub-quest's actions run once on finishing, and the sub-quests with
// nothing to show or no answer to give.
#include "game/screens/quest_dialog_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/display/Graphics.h"
#include "framework/display/MemoryImage.h"
#include "tandry/buttons/string_button.h"
#include "tandry/buttons/string_push_button.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_command.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/screens/root_control.h"
#include "tandry/spots/text_spot.h"
#include "tests/game/screens/readme_keys.h"
#include "tests/game/screens/shipped_game_screens.h"

namespace {

using namespace tovek::harvora;
using tovek::tandry::quests::QuestCommand;
using tovek::tandry::quests::QuestDialog;
using tovek::tandry::quests::QuestDialogAnswer;
using tovek::tandry::quests::QuestDialogPhrase;
using tovek::tandry::quests::QuestDialogQuestion;

// Records the actions it is given and grants the conditions named in `granted`.
class RecordingQuestListener : public tovek::tandry::quests::QuestsEvents {
public:
    // Only the name is kept, in call order, so a test that compares the whole vector checks which
    // actions ran, their order and that none ran twice.
    void on_action(const QuestCommand& command) override { actions.push_back(command.name); }
    bool check_condition(const QuestCommand& command) override {
        ++checks;
        // A name that is absent fails its condition. Tests turn a condition on by inserting its
        // name, which also works while a dialogue is already open.
        return granted.count(command.name) != 0;
    }
    std::vector<std::string> actions;
    std::set<std::string> granted;
    int checks = 0;
};

QuestCommand named_command(const std::string& name) { return QuestCommand{name, {}}; }

// One sub-quest whose own action is "finish_talk": finding that name in `listener_.actions` is how
// the tests see that the talk was finished rather than merely closed. A test builds its dialogue
// first, then opens the screen and clicks through its pages.
class QuestDialogTest : public screens_test::ShippedGameScreens {
protected:
    QuestDialogTest()
        : quest_(nullptr, "q_test"), sub_quest_(std::make_shared<tovek::tandry::quests::SubQuest>(&quest_, "talk")) {
        quest_.add_sub_quest(sub_quest_);
        sub_quest_->add_action(named_command("finish_talk"));
    }

    // A dialogue of the sub-quest, made empty.
    QuestDialog& dialog() {
        // Made on first use, so after `set_dialog(nullptr)` the next call starts a fresh dialogue
        // instead of adding to the old one.
        if (!sub_quest_->dialog())
            sub_quest_->set_dialog(std::make_shared<QuestDialog>());
        return *sub_quest_->dialog();
    }
    static void add_phrase(QuestDialog& to, const std::wstring& text) {
        to.add_phrase(QuestDialogPhrase{"farmer", text});
    }
    // A question whose answers are given as (text, condition or empty, action or empty).
    struct AnswerSpec {
        std::wstring text;
        std::string condition;
        std::string action;
    };
    // The question is returned so that a test can reach an answer by its place in `answers` and
    // hang a nested dialogue on it. Questions of nested dialogues belong to the same sub-quest.
    std::shared_ptr<QuestDialogQuestion> add_question(QuestDialog& to, const std::wstring& text,
                                                      const std::vector<AnswerSpec>& answers) {
        auto question = std::make_shared<QuestDialogQuestion>(sub_quest_.get(), QuestDialogPhrase{"farmer", text});
        for (const AnswerSpec& spec : answers) {
            auto answer = std::make_shared<QuestDialogAnswer>(question.get(), spec.text);
            // An empty string means no condition at all. Added as a command, it would be a
            // condition that the listener refuses, as its name is not in `granted`.
            if (!spec.condition.empty())
                answer->add_condition(named_command(spec.condition));
            if (!spec.action.empty())
                answer->add_action(named_command(spec.action));
            question->add_answer(answer);
        }
        to.add_question(question);
        return question;
    }

    // Replacing `screen_` destroys the screen of an earlier call, so that one must have left the
    // stack before this is called again.
    QuestDialogScreen& open() {
        screen_ = std::make_unique<QuestDialogScreen>(app(), *sub_quest_, listener_);
        show_modal(*screen_);
        return *screen_;
    }
    // Not a plain query: it runs three updates first, so a requested close has time to happen, and
    // a false result means the screen outlived them.
    bool closed() {
        update(3);
        return only_first_screen();
    }
    void click_on(tovek::tandry::Control& control) {
        click_centre(control);
        // Past the double-click time, so the next click is a click of its own.
        update(60);
    }
    // Whether the control's own drawing leaves any pixel on a clear picture of its size.
    static bool draws_something(tovek::tandry::Control& control) {
        // The control is drawn alone on its own canvas, so nothing behind it on the screen can be
        // taken for its pixels.
        Lumo::MemoryImage canvas;
        canvas.CreateEmpty(control.dimensions().width, control.dimensions().height);
        Lumo::Graphics graphics(&canvas);
        control.on_draw(graphics);
        const std::uint32_t* bits = canvas.GetBits();
        const std::size_t count = static_cast<std::size_t>(canvas.GetWidth()) * canvas.GetHeight();
        // The whole 32-bit value is tested, so a pixel with nothing but alpha set counts as drawn
        // too.
        return std::any_of(bits, bits + count, [](std::uint32_t pixel) { return pixel != 0; });
    }
    static std::vector<std::wstring> labels(QuestDialogScreen::DialogPage& page) {
        std::vector<std::wstring> out;
        // Buttons of another type are passed over, so the result can be shorter than
        // `step_buttons()`.
        for (const auto& button : page.step_buttons())
            if (auto* answer = dynamic_cast<tovek::tandry::StringPushButton*>(button.get()))
                out.push_back(answer->label());
        return out;
    }

    // Declared before `sub_quest_`, whose construction takes its address.
    tovek::tandry::quests::Quest quest_;
    std::shared_ptr<tovek::tandry::quests::SubQuest> sub_quest_;
    RecordingQuestListener listener_;
    // Declared last and so destroyed first, while the sub-quest and the listener it was given by
    // reference still exist.
    std::unique_ptr<QuestDialogScreen> screen_;
};

TEST_F(QuestDialogTest, AOneStepDialogueShowsNoArrowsAndItsOkFinishes) {
    add_phrase(dialog(), L"Hello, neighbour!");
    QuestDialogScreen& screen = open();
    QuestDialogScreen::DialogPage& page = *screen.root_page();
    EXPECT_FALSE(page.next_button().is_visible());
    EXPECT_FALSE(page.prev_button().is_visible());
    EXPECT_EQ(page.text().text(), L"Hello, neighbour!");
    ASSERT_EQ(page.step_buttons().size(), 1u);
    EXPECT_TRUE(page.step_buttons()[0]->is_visible());
    EXPECT_NE(page.talker().image(), nullptr);
    // Opening the dialogue must run nothing; the sub-quest's action waits for the click on the
    // button.
    EXPECT_TRUE(listener_.actions.empty());
    click_on(*page.step_buttons()[0]);
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener_.actions, std::vector<std::string>{"finish_talk"});
    EXPECT_TRUE(screen.finished());
}

// The rows are one continuous walk, 0, 1, 2, 1, 0: each starts from the page the row before it
// left, so they cannot be reordered or run alone. Walking back from the last page must hide the
// button again.
TEST_F(QuestDialogTest, TheArrowsWalkTheStepsAndOkWaitsForTheLast) {
    add_phrase(dialog(), L"one");
    add_phrase(dialog(), L"two");
    add_phrase(dialog(), L"three");
    QuestDialogScreen::DialogPage& page = *open().root_page();
    const struct {
        const char* move;
        int index;
        const wchar_t* text;
        bool prev_enabled;
        bool next_enabled;
        bool ok_visible;
    } steps[] = {
        {"start", 0, L"one", false, true, false}, {"next", 1, L"two", true, true, false},
        {"next", 2, L"three", true, false, true}, {"prev", 1, L"two", true, true, false},
        {"prev", 0, L"one", false, true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.move + std::string(" to ") + std::to_string(step.index));
        if (std::string(step.move) == "next")
            click_on(page.next_button());
        else if (std::string(step.move) == "prev")
            click_on(page.prev_button());
        EXPECT_EQ(page.index(), step.index);
        EXPECT_EQ(page.text().text(), step.text);
        // With several steps both arrows stay visible on every page and only their enabled state
        // changes, unlike the one-step dialogue, where both are hidden.
        EXPECT_TRUE(page.next_button().is_visible());
        EXPECT_TRUE(page.prev_button().is_visible());
        EXPECT_EQ(page.prev_button().is_enabled(), step.prev_enabled);
        EXPECT_EQ(page.next_button().is_enabled(), step.next_enabled);
        // An arrow with no page to turn to shows nothing: none back on the first page, none on
        // on the last.
        EXPECT_EQ(draws_something(page.prev_button()), step.prev_enabled);
        EXPECT_EQ(draws_something(page.next_button()), step.next_enabled);
        ASSERT_EQ(page.step_buttons().size(), 1u);
        // The button is there on every page, and its visibility alone tells the last step from the
        // others.
        EXPECT_EQ(page.step_buttons()[0]->is_visible(), step.ok_visible);
    }
    EXPECT_TRUE(listener_.actions.empty());
}

TEST_F(QuestDialogTest, TheAnswerStackEndsOnTheButtonsDownLine) {
    // The shipped "buttons_down_line" of root/quest_dialog: the stack's centre and its bottom.
    const tovek::math::Point2I line(471, 432);
    for (int granted = 0; granted <= 3; ++granted) {
        SCOPED_TRACE(granted);
        // Drops the question of the pass before; otherwise `dialog()` would return the same
        // dialogue and the new question would be added after the old one.
        sub_quest_->set_dialog(nullptr);
        add_question(dialog(), L"Well?",
                     {{L"first", "c1", ""}, {L"always", "", ""}, {L"second", "c2", ""}, {L"third", "c3", ""}});
        listener_.granted.clear();
        // Grants c1 up to the pass number: none in pass 0, c1 and c2 in pass 2.
        for (int n = 1; n <= granted; ++n)
            // Appended: GCC 12 at -O3 takes `"c" + std::string&&` for an oversized copy (a false
            // alarm of -Wstringop-overflow in its string code).
            listener_.granted.insert(std::string("c").append(std::to_string(n)));
        QuestDialogScreen& screen = open();
        QuestDialogScreen::DialogPage& page = *screen.root_page();
        // Answers keep the order they were given in, whichever are granted. "first" stands before
        // the unconditional "always", so it goes to the front and the others to the end; pass 2
        // expects first, always, second.
        std::vector<std::wstring> expected = {L"always"};
        if (granted >= 1)
            expected.insert(expected.begin(), L"first");
        if (granted >= 2)
            expected.push_back(L"second");
        if (granted >= 3)
            expected.push_back(L"third");
        EXPECT_EQ(labels(page), expected);
        // -1 means no button seen yet, so the topmost one may start anywhere. After that `y` is
        // the bottom of the last button, where the next must begin without gap or overlap.
        int y = -1;
        for (const auto& button : page.step_buttons()) {
            const tovek::math::Point2I at = button->position();
            const tovek::math::Dimensions2I size = button->dimensions();
            EXPECT_GT(size.height, 0);
            // The half is rounded down: a button 101 wide would have its left edge at 471 - 50 =
            // 421.
            EXPECT_EQ(at.x, line.x - size.width / 2);
            if (y >= 0) {
                EXPECT_EQ(at.y, y);
            }
            y = at.y + size.height;
        }
        // The stack grows upwards from a fixed bottom: two buttons of height h would start at 432
        // - 2h and 432 - h. An empty stack fails here too, as `y` would still be -1.
        EXPECT_EQ(y, line.y);
        // Leaves without choosing an answer. The assertion after it stops the test if the screen
        // is still on the stack, before the next pass would replace it.
        screen.leave();
        ASSERT_TRUE(closed());
    }
}

TEST_F(QuestDialogTest, ANestedPageReturnsToItsParentWithTheAnswersTestedAgain) {
    add_phrase(dialog(), L"Hello");
    auto question =
        add_question(dialog(), L"Help me?", {{L"Tell me more", "", "asked"}, {L"Now I can", "told", "accept"}});
    auto nested = std::make_shared<QuestDialog>();
    add_phrase(*nested, L"It is a long story.");
    add_question(*nested, L"Understood?", {{L"Yes", "", "understood"}});
    // Index 0 is "Tell me more", the first answer in the list above; the other one has no nested
    // dialogue and so ends the talk.
    question->answer(0)->set_dialog(nested);
    QuestDialogScreen& screen = open();
    QuestDialogScreen::DialogPage& root = *screen.root_page();
    click_on(root.next_button());
    EXPECT_EQ(labels(root), std::vector<std::wstring>{L"Tell me more"});

    click_on(*root.step_buttons()[0]);
    // The answer's own action runs although it opens a nested page, and "finish_talk" must not be
    // there yet.
    EXPECT_EQ(listener_.actions, std::vector<std::string>{"asked"});
    QuestDialogScreen::DialogPage* child = root.child();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(screen.current_page(), child);
    EXPECT_EQ(child->parent(), &root);
    EXPECT_FALSE(root.text().is_visible());
    EXPECT_FALSE(root.next_button().is_visible());
    EXPECT_EQ(child->text().text(), L"It is a long story.");
    EXPECT_TRUE(child->next_button().is_visible());
    click_on(child->next_button());
    ASSERT_EQ(labels(*child), std::vector<std::wstring>{L"Yes"});

    // Granted only now, after the parent's buttons were made, so the second answer can appear
    // there only if its condition is tested again on the return.
    listener_.granted.insert("told");
    click_on(*child->step_buttons()[0]);
    EXPECT_EQ(listener_.actions, (std::vector<std::string>{"asked", "understood"}));
    EXPECT_EQ(screen.current_page(), &root);
    // The child page is hidden but still exists after the return, as its text is read here.
    EXPECT_FALSE(child->text().is_visible());
    EXPECT_TRUE(root.text().is_visible());
    // The parent comes back at its question, not at its first phrase "Hello".
    EXPECT_EQ(root.text().text(), L"Help me?");
    EXPECT_EQ(labels(root), (std::vector<std::wstring>{L"Tell me more", L"Now I can"}));
    // The arrows stay hidden after the return.
    EXPECT_FALSE(root.next_button().is_visible());
    EXPECT_FALSE(root.prev_button().is_visible());
    EXPECT_FALSE(screen.finished());

    // Index 1 exists only since the answers were tested again. The answer's action comes before
    // the sub-quest's in the list below.
    click_on(*root.step_buttons()[1]);
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener_.actions, (std::vector<std::string>{"asked", "understood", "accept", "finish_talk"}));
}

// A nested dialogue that ends in a phrase closes the whole screen with its button, whereas one
// that ends in an answered question goes back to the parent page.
TEST_F(QuestDialogTest, TheOkOfANestedLastPhraseFinishesTheScreen) {
    auto question = add_question(dialog(), L"Ready?", {{L"Explain", "", ""}});
    auto nested = std::make_shared<QuestDialog>();
    add_phrase(*nested, L"Done.");
    question->answer(0)->set_dialog(nested);
    QuestDialogScreen& screen = open();
    click_on(*screen.root_page()->step_buttons()[0]);
    QuestDialogScreen::DialogPage* child = screen.root_page()->child();
    ASSERT_NE(child, nullptr);
    ASSERT_EQ(child->step_buttons().size(), 1u);
    EXPECT_TRUE(child->step_buttons()[0]->is_visible());
    click_on(*child->step_buttons()[0]);
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener_.actions, std::vector<std::string>{"finish_talk"});
}

TEST_F(QuestDialogTest, AnAnswerWithAnEmptyNestedDialogueActsAsOneWithout) {
    auto question = add_question(dialog(), L"Ready?", {{L"Go", "", "go"}});
    question->answer(0)->set_dialog(std::make_shared<QuestDialog>());
    QuestDialogScreen& screen = open();
    click_on(*screen.root_page()->step_buttons()[0]);
    // A nested dialogue without steps makes no child page, so the answer finishes the talk at
    // once, its own action first.
    EXPECT_EQ(screen.root_page()->child(), nullptr);
    EXPECT_TRUE(closed());
    EXPECT_EQ(listener_.actions, (std::vector<std::string>{"go", "finish_talk"}));
}

TEST_F(QuestDialogTest, EscapeAndEnterDoNothingWhileAnAnswerIsOffered) {
    add_question(dialog(), L"Ready?", {{L"Go", "", ""}});
    open();
    for (std::uint8_t key : {platform::vk::Escape, platform::vk::Return}) {
        game_.press(key);
        EXPECT_FALSE(closed());
    }
    // The answer still works after both keys, so they neither closed the screen nor left it stuck.
    click_on(*screen_->root_page()->step_buttons()[0]);
    EXPECT_TRUE(closed());
}

TEST_F(QuestDialogTest, AQuestionWithoutAnyAnswerIsLeftByEscapeWithoutActions) {
    // "have_items" is never granted here, so the only answer is withheld and its "pay" cannot run.
    add_question(dialog(), L"Have you brought them?", {{L"Here they are.", "have_items", "pay"}});
    QuestDialogScreen& screen = open();
    EXPECT_TRUE(screen.root_page()->step_buttons().empty());
    EXPECT_TRUE(screen.root_page()->has_no_answer());
    // Return goes first because Escape closes the screen, after which there would be nothing left
    // to test.
    game_.press(platform::vk::Return);
    EXPECT_FALSE(closed());
    game_.press(platform::vk::Escape);
    EXPECT_TRUE(closed());
    EXPECT_TRUE(listener_.actions.empty());
    EXPECT_FALSE(screen.finished());
    // Also fails when the README's row for this key no longer matches, word for word, what was
    // just seen.
    readme_keys::expect_readme_row(readme_keys::escape_in_a_dialogue);
}

TEST_F(QuestDialogTest, ASubQuestWithNothingToShowFinishesAtOnce) {
    const struct {
        const char* what;
        bool with_dialog;
    } cases[] = {{"no dialogue", false}, {"no steps", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The listener is shared by both cases, so the first one's "finish_talk" would otherwise
        // be counted in the second.
        listener_.actions.clear();
        sub_quest_->set_dialog(c.with_dialog ? std::make_shared<QuestDialog>() : nullptr);
        // Built by hand instead of with `open()`, so the state between making the screen and
        // pushing it can be looked at.
        screen_ = std::make_unique<QuestDialogScreen>(app(), *sub_quest_, listener_);
        EXPECT_EQ(screen_->root_page(), nullptr);
        // Nothing runs before the screen is on the stack.
        EXPECT_TRUE(listener_.actions.empty());
        screens().push_modal_screen(screen_.get());
        EXPECT_TRUE(closed());
        EXPECT_EQ(listener_.actions, std::vector<std::string>{"finish_talk"});
        // Five more updates must not run the action a second time.
        update(5);
        EXPECT_EQ(listener_.actions.size(), 1u);
    }
}

TEST_F(QuestDialogTest, LooksAsItsGoldenPicture) {
    add_phrase(dialog(), L"Hello, neighbour! The field is yours if you want it.");
    add_question(dialog(), L"Would you grow camomiles for the village?",
                 {{L"Gladly!", "", ""}, {L"Maybe later.", "", ""}});
    QuestDialogScreen& screen = open();
    // Turns to the question, so the picture shows the last step with both answers stacked.
    click_on(screen.root_page()->next_button());
    // Takes the pointer off the arrow just clicked, so the picture does not depend on where the
    // click left it.
    game_.move_mouse(10, 10);
    update(5);
    expect_golden("quest_dialog");
}

}  // namespace
