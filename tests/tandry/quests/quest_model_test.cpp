// The quest model: command parameters, the built-in actions and condition against a recording
// listener, enabling a quest, answers inside nested dialogues and the dialogue visitor.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tests/tandry/quests/quest_test_support.h"

namespace {

using namespace quest_test;

// ---- parameters ----

struct IntCase {
    // Raw parameter text, handed to the command exactly as a quest document would carry it.
    const char* text;
    int value;
};

// A case prints as its text and value, not byte by byte (its padding is never set).
void PrintTo(const IntCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.value; }

// Each IntCase becomes one test of `get_int`, so a failing text is reported by itself and does not
// hide the others.
class QuestCommandInt : public ::testing::TestWithParam<IntCase> {};

// `get_int` answers whether the parameter exists, not whether its text is a number: "abc" still
// returns true and yields 0. Callers therefore can't use the return value to detect bad text.
TEST_P(QuestCommandInt, ReadsSignAndLeadingDigitsAndSaturates) {
    const QuestCommand command{"c", {{"count", GetParam().text}}};
    // 123 is not an expected value in the table, so a getter that returned true without writing
    // its output would fail every case.
    int value = 123;
    EXPECT_TRUE(command.get_int("count", value));
    EXPECT_EQ(value, GetParam().value);
}

// Reading stops at the first character that is not a digit: "12abc" gives 12, while " 5" stops at
// the blank and gives 0. The limits are symmetric: both "-2147483648" and longer negative texts
// end at -2147483647, one above the smallest 32-bit value, as if the magnitude were capped at
// 2147483647 before the sign is applied.
INSTANTIATE_TEST_SUITE_P(Texts, QuestCommandInt,
                         ::testing::Values(IntCase{"42", 42}, IntCase{"-7", -7}, IntCase{"+5", 5}, IntCase{"12abc", 12},
                                           IntCase{"abc", 0}, IntCase{"", 0}, IntCase{"-", 0}, IntCase{" 5", 0},
                                           IntCase{"2147483647", 2147483647}, IntCase{"2147483648", 2147483647},
                                           IntCase{"99999999999999999999", 2147483647},
                                           IntCase{"-2147483648", -2147483647},
                                           IntCase{"-99999999999999999999", -2147483647}));

// The outputs are filled beforehand with values a careless getter would overwrite. Callers can
// thus put a default in the variable, call the getter and ignore the result when the parameter is
// optional.
TEST(QuestCommand, GettersAnswerPresenceAndLeaveTheOutputOfAMissingParameter) {
    const QuestCommand command{"c", {{"flag", "true"}, {"other", "True"}, {"empty", ""}}};
    std::string text = "kept";
    int number = 9;
    bool flag = true;
    EXPECT_FALSE(command.get_string("missing", text));
    EXPECT_FALSE(command.get_int("missing", number));
    EXPECT_FALSE(command.get_bool("missing", flag));
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 9);
    EXPECT_TRUE(flag);

    // A parameter with an empty text counts as present, so the getter returns true and replaces
    // "kept" with the empty string. Absence and emptiness are different answers, which the
    // sub-quest actions rely on as well.
    EXPECT_TRUE(command.get_string("empty", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(command.get_bool("flag", flag));
    EXPECT_TRUE(flag);
    // The return value says the parameter is there; the value says how it reads. "True" with a
    // capital letter is not the word "true" and gives false, and since `flag` was true just
    // before, the getter must have written it.
    EXPECT_TRUE(command.get_bool("other", flag));
    EXPECT_FALSE(flag);
}

// Each inequality changes one thing against `a`: the name, a parameter's value, or the set of
// parameters. The last one adds a parameter with an empty text, which is still enough to make the
// commands differ.
TEST(QuestCommand, EqualWithTheSameNameAndParameters) {
    const QuestCommand a{"set_mark", {{"mark", "x"}}};
    EXPECT_EQ(a, (QuestCommand{"set_mark", {{"mark", "x"}}}));
    EXPECT_NE(a, (QuestCommand{"reset_mark", {{"mark", "x"}}}));
    EXPECT_NE(a, (QuestCommand{"set_mark", {{"mark", "y"}}}));
    EXPECT_NE(a, (QuestCommand{"set_mark", {{"mark", "x"}, {"more", ""}}}));
}

// ---- built-in actions ----

// A quest "q" with the sub-quests "a" (the one that runs) and "b".
struct TwoSubQuests {
    // The sub-quests are made without a quest and get their owner from `add_sub_quest`. The raw
    // pointers are looked up afterwards by name, so they point at what the quest really holds.
    TwoSubQuests() {
        quest = std::make_shared<Quest>(&registry, "q");
        registry.add(quest);
        quest->add_sub_quest(std::make_shared<SubQuest>(nullptr, "a"));
        quest->add_sub_quest(std::make_shared<SubQuest>(nullptr, "b"));
        running = quest->sub_quest("a");
        other = quest->sub_quest("b");
    }
    // The quest is built with this object's address, so a fixture must stay where it was
    // constructed and not be copied or moved.
    QuestRegistry registry;
    std::shared_ptr<Quest> quest;
    // Borrowed pointers: the fixture keeps no shared pointer to the sub-quests, so they stay valid
    // through the quest's ownership alone.
    SubQuest* running = nullptr;
    SubQuest* other = nullptr;
};

// One action together with everything it may touch: the listener calls, the quest's status and
// detail, and whether the other sub-quest is opened. Filling in all of them makes an unexpected
// side effect fail the case too.
struct ActionCase {
    const char* label;
    QuestCommand command;
    // The complete list of listener calls in order. An empty list means the listener must hear
    // nothing, not that the calls are unchecked.
    std::vector<std::string> calls;
    QuestStatus status;  // starting from none, except where the case starts done
    std::wstring detail;
    // Expected `opened()` of sub-quest "b" after the run. In the table it is true just for
    // "open_next" with a name the quest knows.
    bool other_opened;
    // Kept last with a default so that cases may leave it out. It is set where the quest must
    // start as done, because a case expecting none from a quest that is already none would prove
    // nothing.
    bool start_done = false;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const ActionCase& c, std::ostream* os) { *os << c.label; }

class BuiltinAction : public ::testing::TestWithParam<ActionCase> {};

// The action is added to sub-quest "a" and run from there, so "a" is the running sub-quest that an
// empty name or a finished quest refers to. A new fixture for each case keeps status and opened
// marks from leaking between cases.
TEST_P(BuiltinAction, TellsTheListenerAndChangesTheQuest) {
    const ActionCase& c = GetParam();
    TwoSubQuests fixture;
    // A non-empty detail shows the difference between an action that leaves the detail alone and
    // one that clears it.
    fixture.quest->set_detail(L"before");
    if (c.start_done)
        fixture.quest->set_status(QuestStatus::done);
    fixture.running->add_action(c.command);
    RecordingQuestsEvents events;
    fixture.running->run_actions(events);
    EXPECT_EQ(events.calls, c.calls);
    EXPECT_EQ(fixture.quest->status(), c.status);
    EXPECT_EQ(fixture.quest->detail(), c.detail);
    EXPECT_EQ(fixture.other->opened(), c.other_opened);
    // Holds for the whole table: opening concerns the target of "open_next_sub_quest", not the
    // sub-quest that runs the action.
    EXPECT_FALSE(fixture.running->opened());
}

// Three kinds of name behave differently. A missing name makes the action do nothing. An unknown
// name "zz" enables nothing, yet the "next" actions still disable "a". An empty name in
// "disable_sub_quest" means the running sub-quest, hence "disable q/a". For the status, "done"
// also disables the running sub-quest, "none" resets a done quest silently, and another word such
// as "finished" leaves done in place. The byte 0xE9 in a detail becomes the wide character U+00E9.
// A name that is not built in goes to the listener as a game action.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltinAction,
    ::testing::Values(
        ActionCase{
            "enable", {"enable_sub_quest", {{"name", "b"}}}, {"enable q/b"}, QuestStatus::none, L"before", false},
        ActionCase{"enable_unknown", {"enable_sub_quest", {{"name", "zz"}}}, {}, QuestStatus::none, L"before", false},
        ActionCase{"enable_without_name", {"enable_sub_quest", {}}, {}, QuestStatus::none, L"before", false},
        ActionCase{
            "disable", {"disable_sub_quest", {{"name", "b"}}}, {"disable q/b"}, QuestStatus::none, L"before", false},
        ActionCase{"disable_empty_is_running",
                   {"disable_sub_quest", {{"name", ""}}},
                   {"disable q/a"},
                   QuestStatus::none,
                   L"before",
                   false},
        ActionCase{"disable_without_name", {"disable_sub_quest", {}}, {}, QuestStatus::none, L"before", false},
        ActionCase{"next",
                   {"next_sub_quest", {{"name", "b"}}},
                   {"enable q/b", "disable q/a"},
                   QuestStatus::none,
                   L"before",
                   false},
        ActionCase{"next_unknown_still_disables",
                   {"next_sub_quest", {{"name", "zz"}}},
                   {"disable q/a"},
                   QuestStatus::none,
                   L"before",
                   false},
        ActionCase{"next_without_name", {"next_sub_quest", {}}, {}, QuestStatus::none, L"before", false},
        ActionCase{"open_next",
                   {"open_next_sub_quest", {{"name", "b"}}},
                   {"enable q/b", "disable q/a"},
                   QuestStatus::none,
                   L"before",
                   true},
        ActionCase{"open_next_unknown",
                   {"open_next_sub_quest", {{"name", "zz"}}},
                   {"disable q/a"},
                   QuestStatus::none,
                   L"before",
                   false},
        ActionCase{
            "detail", {"set_detail", {{"text", "Bring 5 daisies"}}}, {}, QuestStatus::none, L"Bring 5 daisies", false},
        ActionCase{
            "detail_code_page", {"set_detail", {{"text", "caf\xE9"}}}, {}, QuestStatus::none, L"caf\u00E9", false},
        ActionCase{"detail_without_text", {"set_detail", {}}, {}, QuestStatus::none, L"before", false},
        ActionCase{"done_disables_running",
                   {"set_quest_status", {{"status", "done"}}},
                   {"disable q/a"},
                   QuestStatus::done,
                   L"before",
                   false},
        ActionCase{"none_disables_nothing",
                   {"set_quest_status", {{"status", "none"}}},
                   {},
                   QuestStatus::none,
                   L"before",
                   false,
                   true},
        ActionCase{"other_status_word",
                   {"set_quest_status", {{"status", "finished"}}},
                   {},
                   QuestStatus::done,
                   L"before",
                   false,
                   true},
        ActionCase{"status_without_word", {"set_quest_status", {}}, {}, QuestStatus::none, L"before", false},
        ActionCase{"game_action",
                   {"add_items", {{"name", "money"}}},
                   {"action add_items"},
                   QuestStatus::none,
                   L"before",
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

// Setting the status to done disables "a" in the middle of its own list, but the run goes on: "b"
// is still enabled and "add_items" still reaches the listener. Built-in and game actions share one
// sequence, so the listener hears them in the order they were added.
TEST(BuiltinActions, RunInOrderWithoutStopping) {
    TwoSubQuests fixture;
    fixture.running->add_action({"set_mark", {{"mark", "m"}}});
    fixture.running->add_action({"set_quest_status", {{"status", "done"}}});
    fixture.running->add_action({"enable_sub_quest", {{"name", "b"}}});
    fixture.running->add_action({"add_items", {}});
    RecordingQuestsEvents events;
    fixture.running->run_actions(events);
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"action set_mark", "disable q/a", "enable q/b", "action add_items"}));
}

// The order is enable, mark as opened, disable. A listener told that "b" is enabled still sees it
// unopened, and by the time it hears that "a" is disabled, "b" is already opened. Moving the mark
// to either side of the two calls would change what listeners see.
TEST(BuiltinActions, OpenNextMarksTheTargetBetweenItsAnnouncementAndTheDisabling) {
    // The overrides replace the recording, because this test samples state during the calls and
    // doesn't compare the list of calls.
    struct Watcher : RecordingQuestsEvents {
        void on_sub_quest_enabled(SubQuest* sub_quest) override { opened_at_enable = sub_quest->opened(); }
        void on_sub_quest_disabled(SubQuest*) override { opened_at_disable = target->opened(); }
        SubQuest* target = nullptr;
        // Both flags start at the opposite of the expected value, so a callback that is never
        // called fails the test as well.
        bool opened_at_enable = true;
        bool opened_at_disable = false;
    };
    TwoSubQuests fixture;
    Watcher events;
    // Must be set before the actions run, since the disabling callback reads through this pointer.
    events.target = fixture.other;
    fixture.running->add_action({"open_next_sub_quest", {{"name", "b"}}});
    fixture.running->run_actions(events);
    EXPECT_FALSE(events.opened_at_enable);
    EXPECT_TRUE(events.opened_at_disable);
}

TEST(BuiltinActions, TheRunningSubQuestIsLookedUpAgainByName) {
    TwoSubQuests fixture;
    // A sub-quest its quest does not hold under its name disables nothing.
    SubQuest stray(fixture.quest.get(), "stray");
    // The empty name stands for the running sub-quest, here "stray". The quest finds none under
    // that name because it was never added, so the listener hears nothing.
    stray.add_action({"disable_sub_quest", {{"name", ""}}});
    // Here the two halves part: "b" is known to the quest and gets enabled, while disabling
    // "stray" finds nothing. That leaves "enable q/b" as the single call.
    stray.add_action({"next_sub_quest", {{"name", "b"}}});
    RecordingQuestsEvents events;
    stray.run_actions(events);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"enable q/b"}));
}

// ---- the built-in condition ----

struct StatusCase {
    const char* label;
    // Parameters are given as a map so that a case can leave one out completely, which is not the
    // same as giving it an empty text.
    std::map<std::string, std::string> params;
    bool result;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.label; }

class QuestStatusCondition : public ::testing::TestWithParam<StatusCase> {};

// The condition is checked twice, first directly on the quest and then through
// `quest_condition_holds`. The condition is evaluated on "q" but may name another quest, which is
// looked up through the registry both share.
TEST_P(QuestStatusCondition, IsDecidedWithoutTheListener) {
    QuestRegistry registry;
    auto open = std::make_shared<Quest>(&registry, "q");
    auto finished = std::make_shared<Quest>(&registry, "r");
    finished->set_status(QuestStatus::done);
    registry.add(open);
    registry.add(finished);

    const QuestCommand command{"quest_status", GetParam().params};
    // Starting from the opposite of the expected answer shows that `builtin_condition` wrote its
    // output even when the condition is false.
    bool result = !GetParam().result;
    // The return value means "this condition is built in", separate from whether it holds. It is
    // true even for an unknown quest or a missing parameter, so such commands do not fall through
    // to the listener.
    EXPECT_TRUE(open->builtin_condition(command, result));
    EXPECT_EQ(result, GetParam().result);

    RecordingQuestsEvents events;
    // The listener is prepared to say true. In the cases that expect false, asking it would give
    // the wrong result, and the empty call list shows that it was not asked in the others either.
    events.answers["quest_status"] = true;
    EXPECT_EQ(quest_condition_holds(open.get(), events, command), GetParam().result);
    EXPECT_TRUE(events.calls.empty());
}

// An unknown quest is false even for "none", so a quest that does not exist is not treated as one
// not yet done. Leaving out the name or the status is false as well. The word must match exactly:
// "r" is done, yet "Done" with a capital letter does not hold.
INSTANTIATE_TEST_SUITE_P(Table, QuestStatusCondition,
                         ::testing::Values(StatusCase{"other_done", {{"name", "r"}, {"status", "done"}}, true},
                                           StatusCase{"other_none", {{"name", "r"}, {"status", "none"}}, false},
                                           StatusCase{"itself_none", {{"name", "q"}, {"status", "none"}}, true},
                                           StatusCase{"itself_done", {{"name", "q"}, {"status", "done"}}, false},
                                           StatusCase{"unknown_quest", {{"name", "zz"}, {"status", "none"}}, false},
                                           StatusCase{"without_status", {{"name", "q"}}, false},
                                           StatusCase{"without_name", {{"status", "none"}}, false},
                                           StatusCase{"other_word", {{"name", "r"}, {"status", "Done"}}, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// For a name that is not built in, `builtin_condition` returns false and leaves the output
// untouched, and `quest_condition_holds` then takes the listener's answer. The plain
// `QuestsEvents` base answers false, so a listener that does not handle a condition keeps it from
// holding.
TEST(QuestCondition, OtherNamesAreNotBuiltInAndGoToTheListener) {
    QuestRegistry registry;
    Quest quest(&registry, "q");
    bool result = true;
    EXPECT_FALSE(quest.builtin_condition({"have_mark", {{"mark", "m"}}}, result));
    EXPECT_TRUE(result);
    RecordingQuestsEvents events;
    events.answers["have_mark"] = true;
    EXPECT_TRUE(quest_condition_holds(&quest, events, {"have_mark", {}}));
    QuestsEvents silent;
    EXPECT_FALSE(quest_condition_holds(&quest, silent, {"have_mark", {}}));
    // One entry although the condition was evaluated three times: the direct call on the quest did
    // not reach the listener, and the last one went to `silent`.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"condition have_mark"}));
}

// ---- enabling ----

TEST(QuestEnable, WithoutConditionsAnnouncesOnceWithTheExistingStartSubQuests) {
    QuestRegistry registry;
    auto quest = std::make_shared<Quest>(&registry, "q");
    registry.add(quest);
    quest->add_sub_quest(std::make_shared<SubQuest>(nullptr, "a"));
    quest->add_sub_quest(std::make_shared<SubQuest>(nullptr, "c"));
    // The start list is deliberately in another order than the sub-quests and names one that does
    // not exist. The announcements follow the start list, "c" before "a", and "missing" is passed
    // over without ending the loop.
    quest->add_enabled_sub_quest("c");
    quest->add_enabled_sub_quest("missing");
    quest->add_enabled_sub_quest("a");

    // Records through the base class and also samples `enabled()` inside the callbacks, since the
    // final state alone can't show when the flag was set.
    struct Watcher : RecordingQuestsEvents {
        void on_quest_enabled(Quest* quest) override {
            RecordingQuestsEvents::on_quest_enabled(quest);
            // Or-ing with the old value keeps an early true from being overwritten by a later
            // callback.
            enabled_while_told = enabled_while_told || quest->enabled();
        }
        void on_sub_quest_enabled(SubQuest* sub_quest) override {
            RecordingQuestsEvents::on_sub_quest_enabled(sub_quest);
            enabled_while_told = enabled_while_told || sub_quest->quest()->enabled();
        }
        bool enabled_while_told = false;
    } events;
    quest->check_enable(events);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"quest q", "enable q/c", "enable q/a"}));
    // The quest counts as enabled only after the announcements. A listener that asks during a
    // callback still sees it as not enabled.
    EXPECT_FALSE(events.enabled_while_told);
    EXPECT_TRUE(quest->enabled());
    EXPECT_TRUE(quest->pending_sub_quests().empty());
    // Announcing uses up the pending list, including the name that was not found, but the start
    // list stays as it was written. The two must remain separate because the saved state stores
    // both.
    EXPECT_EQ(quest->enabled_sub_quests(), (std::list<std::string>{"c", "missing", "a"}));

    // Enabling happens once. Neither a direct check nor a check of the whole registry repeats the
    // three calls.
    quest->check_enable(events);
    registry.check_all(events);
    EXPECT_EQ(events.calls.size(), 3u);
}

// Conditions are joined by "and" and asked in the order they were added. With "second" false,
// "third" is not asked although it would say true.
TEST(QuestEnable, StopsAtTheFirstFalseCondition) {
    QuestRegistry registry;
    auto quest = std::make_shared<Quest>(&registry, "q");
    registry.add(quest);
    quest->add_enable_condition({"first", {}});
    quest->add_enable_condition({"second", {}});
    quest->add_enable_condition({"third", {}});
    RecordingQuestsEvents events;
    events.answers = {{"first", true}, {"second", false}, {"third", true}};
    quest->check_enable(events);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"condition first", "condition second"}));
    EXPECT_FALSE(quest->enabled());

    // Nothing is remembered from the failed attempt: the second check starts again at "first",
    // which is why it appears in the list once more.
    events.calls.clear();
    events.answers["second"] = true;
    quest->check_enable(events);
    EXPECT_EQ(events.calls,
              (std::vector<std::string>{"condition first", "condition second", "condition third", "quest q"}));
    EXPECT_TRUE(quest->enabled());
}

// No quest "gone" is registered, so the condition is false even though it asks for "none". It also
// ends the check, so "never_asked" does not reach the listener and the call list stays empty.
TEST(QuestEnable, AnUndecidableQuestStatusHoldsTheQuestBack) {
    QuestRegistry registry;
    auto quest = std::make_shared<Quest>(&registry, "q");
    registry.add(quest);
    quest->add_enable_condition({"quest_status", {{"name", "gone"}, {"status", "none"}}});
    quest->add_enable_condition({"never_asked", {}});
    RecordingQuestsEvents events;
    registry.check_all(events);
    EXPECT_TRUE(events.calls.empty());
    EXPECT_FALSE(quest->enabled());
}

// ---- answers ----

const char* const nested_document = R"(<quests>
  <q enabled_sub_quests="a">
    <sub_quests>
      <a holder="farmer">
        <dialog>
          <question text="Outer?">
            <answer text="Open">
              <dialog>
                <phrase text="Inside"/>
                <question text="Inner?">
                  <answer text="Go">
                    <active_if><quest_status name="q" status="none"/><have_mark mark="m"/></active_if>
                    <actions><next_sub_quest name="b"/><set_mark mark="m2"/></actions>
                  </answer>
                  <answer text="Free"/>
                  <answer text="Never"><active_if><unheard/></active_if></answer>
                </question>
              </dialog>
            </answer>
          </question>
        </dialog>
      </a>
      <b holder="miller"/>
    </sub_quests>
  </q>
</quests>)";

// Walks from the sub-quest's dialogue through the first answer into the dialogue nested there.
// Answers inside have no sub-quest of their own, so their conditions and actions must work on "a",
// which holds the outermost dialogue.
TEST(QuestAnswers, InANestedDialogueBelongToTheOutermostSubQuest) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, nested_document));
    Quest* quest = registry.find("q");
    ASSERT_NE(quest, nullptr);
    SubQuest* a = quest->sub_quest("a");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->dialog(), nullptr);
    QuestDialogQuestion* outer = a->dialog()->question(0);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(outer->answer(0), nullptr);
    QuestDialog* nested = outer->answer(0)->dialog();
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->size(), 2u);
    // Step positions count phrases and questions together. The phrase "Inside" is step 0, so the
    // question is step 1.
    QuestDialogQuestion* inner = nested->question(1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->sub_quest(), a);
    ASSERT_EQ(inner->answer_count(), 3u);

    const QuestDialogAnswer& go = *inner->answer(0);
    RecordingQuestsEvents events;
    // The status condition comes first and holds without the listener, so "have_mark" is the one
    // call recorded. The recording listener has no answer for it yet, which counts as false.
    EXPECT_FALSE(go.is_active(events));
    EXPECT_EQ(events.calls, (std::vector<std::string>{"condition have_mark"}));
    events.answers["have_mark"] = true;
    EXPECT_TRUE(go.is_active(events));
    // Now the first condition fails. "have_mark" would still say true, but it is not asked, so the
    // call list stays empty.
    quest->set_status(QuestStatus::done);
    events.calls.clear();
    EXPECT_FALSE(go.is_active(events));
    EXPECT_TRUE(events.calls.empty());

    events.calls.clear();
    // Running the actions does not check the conditions: the answer is inactive at this point, and
    // its actions run all the same. Callers have to ask `is_active` first. "disable q/a" shows
    // that the running sub-quest is the outer one.
    go.run_actions(events);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"enable q/b", "disable q/a", "action set_mark"}));

    events.calls.clear();
    // An answer without conditions is active, and finding that out asks the listener nothing.
    EXPECT_TRUE(inner->answer(1)->is_active(events));
    EXPECT_TRUE(events.calls.empty());
    QuestsEvents silent;
    EXPECT_FALSE(inner->answer(2)->is_active(silent));
}

// ---- the dialogue ----

TEST(QuestDialog, VisitsOneStepAndNothingPastTheLast) {
    // Collects phrases and questions in one list, so that their relative order is checked too.
    struct Steps : QuestDialogEvents {
        void on_phrase(const QuestDialogPhrase& phrase) override { seen.push_back(L"phrase " + phrase.text); }
        void on_question(const QuestDialogQuestion& question) override {
            seen.push_back(L"question " + question.phrase().text);
        }
        std::vector<std::wstring> seen;
    } steps;
    QuestDialog dialog;
    QuestDialogPhrase phrase{"farmer", L"hello"};
    dialog.add_phrase(phrase);
    // Changing the local phrase after adding it must not reach the dialogue, which keeps its own
    // copy: the visit below still shows "hello".
    phrase.text = L"changed";
    dialog.add_question(std::make_shared<QuestDialogQuestion>(nullptr, QuestDialogPhrase{"farmer", L"ready?"}));
    // With two steps the loop visits positions 0 to 3. Positions 2 and 3 lie past the end and must
    // add nothing, so a caller can detect the end of a dialogue by a visit without a callback.
    for (std::size_t i = 0; i <= dialog.size() + 1; ++i)
        dialog.visit(steps, i);
    EXPECT_EQ(steps.seen, (std::vector<std::wstring>{L"phrase hello", L"question ready?"}));
    // The accessors check kind as well as range: step 1 is a question and so has no phrase, step 0
    // is a phrase and so has no question, and position 2 is past the end.
    EXPECT_EQ(dialog.phrase(1), nullptr);
    EXPECT_EQ(dialog.question(0), nullptr);
    EXPECT_EQ(dialog.question(2), nullptr);
}

// ---- the document's order ----

std::vector<std::string> paths_of(const std::set<SubQuest*, DocumentOrder>& sub_quests) {
    std::vector<std::string> paths;
    // The set iterates in the order of `DocumentOrder`, so the resulting list shows the
    // comparator's order and not that of insertion.
    for (const SubQuest* sub_quest : sub_quests) paths.push_back(sub_quest->quest()->name() + "/" + sub_quest->name());
    return paths;
}

// Quests and sub-quests count up in the order they were taken, as the document lists them,
// whatever their names and whatever the order of their addresses.
TEST(QuestDocumentOrder, FollowsTheDocumentNotTheNamesNorTheAddresses) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry,
                          "<quests><q_z><sub_quests><zeta/><alpha/><mid/></sub_quests></q_z>"
                          "<q_a><sub_quests><beta/></sub_quests></q_a></quests>"));
    // The names are chosen so that sorting them gives another result: "q_z" is listed before
    // "q_a", and "zeta" before "alpha".
    Quest& listed_first = *registry.find("q_z");
    Quest& listed_second = *registry.find("q_a");
    EXPECT_LT(listed_first.place(), listed_second.place());
    EXPECT_LT(listed_first.sub_quest("zeta")->place(), listed_first.sub_quest("alpha")->place());
    EXPECT_LT(listed_first.sub_quest("alpha")->place(), listed_first.sub_quest("mid")->place());
    const std::vector<std::string> document{"q_z/zeta", "q_z/alpha", "q_z/mid", "q_a/beta"};
    // Inserted in exactly the reverse of the document, so the expected list can't come from
    // insertion order. Places are compared across quests as well: "beta" comes last because its
    // quest is listed second.
    std::set<SubQuest*, DocumentOrder> offered{listed_second.sub_quest("beta"), listed_first.sub_quest("mid"), listed_first.sub_quest("alpha"),
                                               listed_first.sub_quest("zeta")};
    EXPECT_EQ(paths_of(offered), document);

    // Sub-quests made in one order and taken by their quest in the other: the taking counts.
    auto quest = std::make_shared<Quest>(&registry, "made");
    registry.add(quest);
    auto second = std::make_shared<SubQuest>(quest.get(), "second");
    auto first = std::make_shared<SubQuest>(quest.get(), "first");
    quest->add_sub_quest(second);
    quest->add_sub_quest(first);
    EXPECT_EQ(paths_of({first.get(), second.get()}), (std::vector<std::string>{"made/second", "made/first"}));
}

}  // namespace
