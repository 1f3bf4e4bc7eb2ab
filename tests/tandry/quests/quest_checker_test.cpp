// The quest document check: one small document per kind of problem, with the exact text of
// each problem found, and the rules the game adds.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tandry/quests/quest_checker.h"
#include "tandry/quests/quest_registry.h"
#include "tests/tandry/quests/quest_test_support.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace quest_test;

// The checker as a game would set it up: two commands of its own and an item catalogue.
QuestChecker game_checker() {
    // A default checker already knows commands such as quest_status, next_sub_quest and
    // set_detail, along with their required parameters. set_mark, have_mark and add_items are
    // known only through the calls below.
    QuestChecker checker;
    checker.add_action("set_mark", {"mark"});
    checker.add_condition("have_mark", {"mark"});
    // Two checks for one command: the list makes a missing name a problem, and the function looks
    // at the value. The function supplies just the message; the place in front of it comes from
    // the checker, as the 'golden_apple' case shows.
    checker.add_action("add_items", {"name"},
                       [](const QuestCommand& command, const QuestCommandPlace&, std::vector<std::string>& messages) {
                           static const std::set<std::string> catalogue{"money", "lost_key"};
                           std::string name;
                           // get_string comes first, so a command without a name adds no message
                           // here and a bare add_items is reported once, for its missing
                           // parameter. For 'lost_key' count is 1 and nothing is added; for
                           // 'golden_apple' it is 0 and the message follows.
                           if (command.get_string("name", name) && !catalogue.count(name)) {
                               messages.push_back("the catalogue has no item '" + name + "'");
                           }
                       });
    return checker;
}

// Puts the fragment inside the root element, loads it into a fresh registry and returns the
// problem texts in the order the checker gives them. No file is read: 'town_quests.xml' is just
// the document name printed in each text, so the expected strings must repeat it. A fragment that
// fails to load fails the test, but the check still runs, since EXPECT does not stop it.
std::vector<std::string> problem_texts(const std::string& quests) {
    QuestRegistry registry;
    EXPECT_TRUE(load_text(registry, "<quests>" + quests + "</quests>"));
    std::vector<std::string> texts;
    // Before C++23 the temporary checker is destroyed ahead of the loop body, so check has to
    // return its problems by value rather than a reference into the checker.
    for (const QuestProblem& problem : game_checker().check(registry, "town_quests.xml"))
        texts.push_back(problem.text());
    return texts;
}

// label is also the test's name suffix, so it must be unique in the list and made of letters,
// digits and underscores. quests is the content of the root element without the root itself.
// problems is the full expected list in order; an empty one means the document must pass.
struct CheckCase {
    const char* label;
    const char* quests;
    std::vector<std::string> problems;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.label; }

class QuestCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(QuestCheck, ReportsEachProblemWithItsPlace) { EXPECT_EQ(problem_texts(GetParam().quests), GetParam().problems); }

// Place of a problem inside sub-quest 's' of quest 'q'. It is a std::string so that + can join it
// to a literal. Problems of the quest itself, such as those in its enable conditions, have no
// sub-quest part and are spelled out in full.
const std::string at_s = "Quest document 'town_quests.xml', quest 'q', sub-quest 's'";

// A document must give no problems beyond those its case lists, hence the fillers: a bare phrase
// keeps 'has no dialogue steps' away, and the extra bare answer in 'action_used_as_condition'
// keeps the question from having conditional answers only. Answers count from 1 in dialogue paths,
// so the question nested under the second answer is reported in 'dialog/question/answer_2'. 'tour'
// is reported because it disables 's' and not itself, while 'd' passes though its disabling
// command sits two questions deep. Three 'fly' commands in one sub-quest give one problem.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QuestCheck,
    ::testing::Values(
        CheckCase{
            "clean",
            R"(<q enabled_sub_quests="s"><enable_condition><have_mark mark="m"/><quest_status name="q" status="none"/></enable_condition>
                       <sub_quests><s holder="h"><dialog><phrase/><question><answer><active_if><have_mark mark="x"/></active_if>
                       <actions><add_items name="money"/></actions></answer><answer/></question></dialog>
                       <actions><set_mark mark="m"/><next_sub_quest name="s"/><set_detail text=""/><set_quest_status status="done"/>
                       <disable_sub_quest name=""/><enable_sub_quest name="s"/></actions></s></sub_quests></q>)",
            {}},
        CheckCase{"unknown_action",
                  R"(<q><sub_quests><s><dialog><phrase/></dialog><actions><fly/></actions></s></sub_quests></q>)",
                  {at_s + ", command 'fly': unknown action"}},
        CheckCase{"unknown_enable_condition",
                  R"(<q><enable_condition><sky_is_blue/></enable_condition></q>)",
                  {"Quest document 'town_quests.xml', quest 'q', command 'sky_is_blue': unknown condition"}},
        CheckCase{
            "action_used_as_condition",
            R"(<q><sub_quests><s><dialog><question><answer><active_if><set_mark mark="m"/></active_if></answer><answer/></question></dialog></s></sub_quests></q>)",
            {at_s + ", command 'set_mark': unknown condition"}},
        CheckCase{
            "condition_used_as_action",
            R"(<q><sub_quests><s><dialog><question><answer><actions><quest_status name="q" status="done"/></actions></answer></question></dialog></s></sub_quests></q>)",
            {at_s + ", command 'quest_status': unknown action"}},
        CheckCase{
            "missing_builtin_parameters",
            R"(<q><enable_condition><quest_status name="q"/></enable_condition><sub_quests><s><dialog><phrase/></dialog>
                       <actions><next_sub_quest/><set_detail/><set_quest_status/></actions></s></sub_quests></q>)",
            {"Quest document 'town_quests.xml', quest 'q', command 'quest_status': missing the parameter 'status'",
             at_s + ", command 'next_sub_quest': missing the parameter 'name'",
             at_s + ", command 'set_detail': missing the parameter 'text'",
             at_s + ", command 'set_quest_status': missing the parameter 'status'"}},
        CheckCase{"missing_game_parameter",
                  R"(<q><sub_quests><s><dialog><phrase/></dialog><actions><set_mark/></actions></s></sub_quests></q>)",
                  {at_s + ", command 'set_mark': missing the parameter 'mark'"}},
        CheckCase{
            "unknown_quest",
            R"(<q><enable_condition><quest_status name="nope" status="done"/></enable_condition></q>)",
            {"Quest document 'town_quests.xml', quest 'q', command 'quest_status': names the unknown quest 'nope'"}},
        CheckCase{"unknown_sub_quests",
                  R"(<q enabled_sub_quests="s; nope"><sub_quests><s><dialog><phrase/></dialog>
                       <actions><enable_sub_quest name="gone"/><disable_sub_quest name="gone"/><open_next_sub_quest name="gone"/></actions></s></sub_quests></q>)",
                  {"Quest document 'town_quests.xml', quest 'q': the start list names the unknown sub-quest 'nope'",
                   at_s + ", command 'enable_sub_quest': names the unknown sub-quest 'gone'",
                   at_s + ", command 'disable_sub_quest': names the unknown sub-quest 'gone'",
                   at_s + ", command 'open_next_sub_quest': names the unknown sub-quest 'gone'"}},
        CheckCase{"sub_quest_without_dialogue_steps",
                  R"(<q><sub_quests><s/><t><dialog/></t></sub_quests></q>)",
                  {at_s + ": has no dialogue steps",
                   "Quest document 'town_quests.xml', quest 'q', sub-quest 't': has no dialogue steps"}},
        CheckCase{
            "two_questions_in_one_level",
            R"(<q><sub_quests><s><dialog><question><answer><dialog><question><answer/></question><phrase/><question><answer/></question></dialog></answer></question>
                       <question><answer/></question></dialog></s></sub_quests></q>)",
            {at_s + ": the dialogue 'dialog' has 2 questions; they share one text node",
             at_s + ": the dialogue 'dialog/question/answer_1' has 2 questions; they share one text node"}},
        CheckCase{
            "last_question_with_only_conditional_answers",
            R"(<q><sub_quests><s><dialog><phrase/><question><answer><active_if><have_mark mark="a"/></active_if></answer>
                       <answer><active_if><have_mark mark="b"/></active_if><dialog><question/></dialog></answer></question></dialog></s></sub_quests></q>)",
            {at_s + ": the question at the last step of the dialogue 'dialog' has no answer without conditions",
             at_s + ": the question at the last step of the dialogue 'dialog/question/answer_2' has no answer without "
                    "conditions"}},
        CheckCase{
            "opened_sub_quest_that_never_disables_itself",
            R"(<q><sub_quests><s><dialog><phrase/></dialog><actions><open_next_sub_quest name="tour"/></actions></s>
                       <tour><dialog><phrase/></dialog><actions><enable_sub_quest name="s"/><disable_sub_quest name="s"/></actions></tour></sub_quests></q>)",
            {at_s + ", command 'open_next_sub_quest': opens the sub-quest 'tour', which never disables itself"}},
        CheckCase{
            "opened_sub_quests_that_disable_themselves",
            R"(<q><sub_quests><s><dialog><phrase/></dialog><actions><open_next_sub_quest name="a"/><open_next_sub_quest name="b"/>
                       <open_next_sub_quest name="c"/><open_next_sub_quest name="d"/></actions></s>
                       <a><dialog><phrase/></dialog><actions><disable_sub_quest name=""/></actions></a>
                       <b><dialog><phrase/></dialog><actions><set_quest_status status="done"/></actions></b>
                       <c><dialog><phrase/></dialog><actions><next_sub_quest name="s"/></actions></c>
                       <d><dialog><question><answer><dialog><question><answer><actions><disable_sub_quest name="d"/></actions></answer></question></dialog></answer></question></dialog></d>
                     </sub_quests></q>)",
            {}},
        CheckCase{
            "game_rule",
            R"(<q><sub_quests><s><dialog><phrase/></dialog><actions><add_items name="golden_apple"/><add_items name="lost_key"/><add_items/></actions></s></sub_quests></q>)",
            {at_s + ", command 'add_items': the catalogue has no item 'golden_apple'",
             at_s + ", command 'add_items': missing the parameter 'name'"}},
        CheckCase{
            "each_problem_once",
            R"(<q><sub_quests><s><dialog><question><answer><actions><fly/></actions></answer><answer><actions><fly/></actions></answer></question></dialog>
                       <actions><fly/></actions></s></sub_quests></q>)",
            {at_s + ", command 'fly': unknown action"}}),
    [](const auto& info) { return std::string(info.param.label); });

// check_document takes a path, unlike check, which takes a loaded registry. The first three
// documents stop at one problem that names just the document; the fourth loads, so its content is
// checked and the problem carries a place.
TEST(QuestCheckDocument, ADocumentThatCannotBeUsedIsOneProblem) {
    test_support::TempFolder temp;
    const QuestChecker checker;
    const std::string missing = temp.file("missing.xml");
    // Two unclosed elements make this malformed XML, which gives the same text as a file that is
    // not there. The town document after it is well formed and fails only on its root element.
    const std::string broken = temp.write("broken.xml", "<quests><q>");
    const std::string other = temp.write("other.xml", "<town/>");
    const std::string good =
        temp.write("good.xml", "<quests><q><enable_condition><day_delay/></enable_condition></q></quests>");
    const auto texts = [&](const std::string& path) {
        std::vector<std::string> out;
        for (const QuestProblem& problem : checker.check_document(path))
            out.push_back(problem.text());
        return out;
    };
    EXPECT_EQ(texts(missing), std::vector<std::string>{"Quest document '" + missing + "': cannot be read"});
    EXPECT_EQ(texts(broken), std::vector<std::string>{"Quest document '" + broken + "': cannot be read"});
    EXPECT_EQ(texts(other), std::vector<std::string>{"Quest document '" + other + "': has no 'quests' element"});
    EXPECT_EQ(texts(good), std::vector<std::string>{"Quest document '" + good +
                                                    "', quest 'q', command 'day_delay': unknown condition"});
    // The fields are document, quest, sub-quest, command and message. The sub-quest is empty
    // because an enable condition belongs to the quest, and text() then leaves that part out, as
    // the text compared above shows.
    const QuestProblem expected{good, "q", "", "day_delay", "unknown condition"};
    EXPECT_EQ(checker.check_document(good), std::vector<QuestProblem>{expected});
}

// The command in the document has no parameters, so each required one is reported. 'installed' is
// named in both calls but gives one message, which makes two in all and not three.
TEST(QuestCheckDocument, AddingACommandTwiceAddsToItsRequirements) {
    QuestChecker checker;
    checker.add_action("set_ridges", {"installed"});
    checker.add_action("set_ridges", {"installed", "not_installed"});
    QuestRegistry registry;
    ASSERT_TRUE(load_text(
        registry,
        R"(<quests><q><sub_quests><s><dialog><phrase/></dialog><actions><set_ridges/></actions></s></sub_quests></q></quests>)"));
    std::vector<std::string> messages;
    for (const QuestProblem& problem : checker.check(registry, "f"))
        messages.push_back(problem.message);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"missing the parameter 'installed'", "missing the parameter 'not_installed'"}));
}

TEST(QuestCheckDocument, ProblemsGoToTheLogOneLineEach) {
    // The capture has to exist before the problems are logged, since the searches below read what
    // it collected.
    tandry_test::LogCapture log;
    log_quest_problems({QuestProblem{"f.xml", "q", "s", "fly", "unknown action"},
                        QuestProblem{"f.xml", "", "", "", "cannot be read"}});
    // find accepts whatever the log writes in front of the text, while the newline in the searched
    // string requires the line to end right after the message. The second problem, with empty
    // quest, sub-quest and command, must shrink to document and message.
    EXPECT_NE(log.text().find("Quest document 'f.xml', quest 'q', sub-quest 's', command 'fly': unknown action\n"),
              std::string::npos)
        << log.text();
    EXPECT_NE(log.text().find("Quest document 'f.xml': cannot be read\n"), std::string::npos) << log.text();
}

}  // namespace
