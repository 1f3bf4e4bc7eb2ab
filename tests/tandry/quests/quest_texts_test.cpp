// Quest texts in the language document: the paths of every kind of text, reading them into a
// registry, and writing them back.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_texts.h"
#include "tandry/xml/xml_node.h"
#include "tests/tandry/quests/quest_dump.h"
#include "tests/tandry/quests/quest_test_support.h"

namespace {

using namespace quest_test;
using tovek::tandry::xml::XmlNodeReader;

// A dialogue of a phrase, a question whose first answer opens a nested dialogue (a phrase and a
// question), a phrase and a second question.
const char* const texts_document = R"(<quests>
  <q1 header="doc header">
    <sub_quests>
      <s header="doc sub">
        <dialog>
          <phrase text="doc phrase"/>
          <question text="doc question">
            <answer text="doc answer">
              <dialog>
                <phrase/>
                <question><answer/></question>
              </dialog>
            </answer>
            <answer/>
          </question>
          <phrase/>
          <question><answer/></question>
        </dialog>
      </s>
      <plain/>
    </sub_quests>
  </q1>
</quests>)";

using TextOf = std::function<std::wstring(const QuestRegistry&)>;

// Dereferences the quest, the sub-quest and the dialogue without a check, so call it only on a
// registry that holds the texts_document tree. The dialogue comes back const, yet the questions
// and answers reached through it can still be changed, which the writing tests rely on.
const QuestDialog& dialog_of(const QuestRegistry& registry) { return *registry.find("q1")->sub_quest("s")->dialog(); }

struct PathCase {
    const char* label;
    const char* path;  // below the prefix
    const char* attribute;
    TextOf text;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class QuestTextPaths : public ::testing::TestWithParam<PathCase> {};

// Every text the language document gives lands where its path says, under the town prefix
// and under an empty one.
TEST_P(QuestTextPaths, TakeTheirTextFromTheNodeOfThePath) {
    // The empty prefix is a case of its own because the path must then start at "quests" with no
    // slash before it: "quests/q1", not "/quests/q1".
    for (const std::string prefix : {"root/quests/location_1", ""}) {
        QuestRegistry registry;
        ASSERT_TRUE(load_text(registry, texts_document));
        XmlNodeReader language;
        const std::string full = prefix.empty() ? GetParam().path : prefix + "/" + GetParam().path;
        // The language document starts empty and receives this single attribute, so a reader that
        // looks anywhere else finds no text, and the object keeps what texts_document gave it.
        language.set_attribute(full, GetParam().attribute, L"from language");
        ASSERT_TRUE(read_quest_texts(language, prefix, registry));
        EXPECT_EQ(GetParam().text(registry), L"from language") << full;
    }
}

// Getters count from 0 over all steps of a dialogue, paths from 1: phrase(2) is the third step,
// after a phrase and a question, so its node is phrase_3 although it is the second phrase.
// Question nodes carry no number, hence question(1) and question(3) both expect the text of
// dialog/question.
INSTANTIATE_TEST_SUITE_P(
    Table, QuestTextPaths,
    ::testing::Values(
        PathCase{"quest_header", "quests/q1", "header", [](const QuestRegistry& r) { return r.find("q1")->header(); }},
        PathCase{"sub_quest_header", "quests/q1/sub_quests/s", "header",
                 [](const QuestRegistry& r) { return r.find("q1")->sub_quest("s")->header(); }},
        PathCase{"first_phrase", "quests/q1/sub_quests/s/dialog/phrase_1", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).phrase(0)->text; }},
        PathCase{"phrase_numbers_count_questions", "quests/q1/sub_quests/s/dialog/phrase_3", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).phrase(2)->text; }},
        PathCase{"question", "quests/q1/sub_quests/s/dialog/question", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).question(1)->phrase().text; }},
        PathCase{"second_question_shares_the_node", "quests/q1/sub_quests/s/dialog/question", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).question(3)->phrase().text; }},
        PathCase{"second_answer", "quests/q1/sub_quests/s/dialog/question/answer_2", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).question(1)->answer(1)->text(); }},
        PathCase{"nested_phrase_under_the_answer", "quests/q1/sub_quests/s/dialog/question/answer_1/phrase_1", "text",
                 [](const QuestRegistry& r) { return dialog_of(r).question(1)->answer(0)->dialog()->phrase(0)->text; }},
        PathCase{"nested_question_under_the_answer", "quests/q1/sub_quests/s/dialog/question/answer_1/question", "text",
                 [](const QuestRegistry& r) {
                     // The nested dialogue adds no "dialog" part to the path: its steps hang
                     // straight from answer_1. The inner question(1) is the nested question,
                     // behind the phrase at step 0.
                     return dialog_of(r).question(1)->answer(0)->dialog()->question(1)->phrase().text;
                 }},
        PathCase{"nested_answer", "quests/q1/sub_quests/s/dialog/question/answer_1/question/answer_1", "text",
                 [](const QuestRegistry& r) {
                     return dialog_of(r).question(1)->answer(0)->dialog()->question(1)->answer(0)->text();
                 }}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(QuestTextPaths, AreBuiltFromNamesAndStepNumbers) {
    EXPECT_EQ(quest_text_path("root/quests/location_1", "q1"), "root/quests/location_1/quests/q1");
    EXPECT_EQ(quest_text_path("", "q1"), "quests/q1");
    EXPECT_EQ(sub_quest_text_path("quests/q1", "s"), "quests/q1/sub_quests/s");
    EXPECT_EQ(dialog_text_path("quests/q1/sub_quests/s"), "quests/q1/sub_quests/s/dialog");
    // Step indexes are zero-based and the path number is the index plus one, in plain decimal
    // without padding: 0 gives phrase_1 and 11 gives phrase_12.
    EXPECT_EQ(phrase_text_path("d", 0), "d/phrase_1");
    EXPECT_EQ(phrase_text_path("d", 11), "d/phrase_12");
    EXPECT_EQ(question_text_path("d"), "d/question");
    EXPECT_EQ(answer_text_path("d/question", 1), "d/question/answer_2");
}

TEST(QuestTexts, AMissingTextLeavesTheTextOfTheDocument) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    XmlNodeReader language;
    // This creates the node of the first phrase, but with an attribute other than "text". The
    // phrase thus covers a node that lacks its text, the headers cover nodes without attributes,
    // and the answer covers a node that does not exist.
    language.set_attribute("root/quests/location_1/quests/q1/sub_quests/s/dialog/phrase_1", "other", L"x");
    ASSERT_TRUE(read_quest_texts(language, "root/quests/location_1", registry));
    EXPECT_EQ(registry.find("q1")->header(), L"doc header");
    EXPECT_EQ(registry.find("q1")->sub_quest("s")->header(), L"doc sub");
    EXPECT_EQ(dialog_of(registry).phrase(0)->text, L"doc phrase");
    EXPECT_EQ(dialog_of(registry).question(1)->answer(0)->text(), L"doc answer");
}

TEST(QuestTexts, AnUnreadableDocumentChangesNothing) {
    test_support::TempFolder temp;
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    const std::string before = dump_quests(registry);
    EXPECT_FALSE(read_quest_texts(temp.file("missing.xml"), "root", registry));
    // Cut off inside a tag, this file fails during parsing, whereas the one before it does not
    // exist. Both must return false with no quest touched.
    EXPECT_FALSE(read_quest_texts(temp.write("broken.xml", "<root><quests header=\"x\"><q1"), "root", registry));
    EXPECT_EQ(dump_quests(registry), before);
}

// ---- writing ----

TEST(QuestTexts, WrittenTextsReadBackIntoARegistryWithoutThem) {
    test_support::TempFolder temp;
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    // texts_document gives this answer no text. Setting one at the deepest level, with a character
    // outside ASCII, shows that nested paths and the file's encoding both survive the round trip.
    dialog_of(registry).question(1)->answer(0)->dialog()->question(1)->answer(0)->set_text(L"nested answer \u00E9");
    const std::string path = temp.file("en.xml");
    ASSERT_TRUE(write_quest_texts(path, "root/quests/location_1", registry));

    QuestRegistry bare;
    std::ostringstream without_texts;
    // Writing without texts yields the same quests, steps and answers with the headers and texts
    // left out, so a text found in bare later must have come from the language document.
    registry.write_xml(without_texts, false);
    ASSERT_TRUE(load_text(bare, without_texts.str()));
    ASSERT_TRUE(read_quest_texts(path, "root/quests/location_1", bare));
    // The two questions of the dialogue share one node, their answers too: the first one's
    // texts stand there.
    dialog_of(registry).question(3)->phrase().text = dialog_of(registry).question(1)->phrase().text;
    dialog_of(registry).question(3)->answer(0)->set_text(dialog_of(registry).question(1)->answer(0)->text());
    // The first flag puts texts into the dump. The second is off to leave out run-time state such
    // as enabled, pending and opened.
    EXPECT_EQ(dump_quests(bare, {true, false}), dump_quests(registry, {true, false}));
}

TEST(QuestTexts, WritingTwiceGivesTheSameDocumentAndKeepsTheRest) {
    test_support::TempFolder temp;
    const std::string path = temp.write(
        "en.xml", R"(<root><app title="Game"/><quests><location_1 stale="x"><old/></location_1></quests></root>)");
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    ASSERT_TRUE(write_quest_texts(path, "root/quests/location_1", registry));
    const std::string first = temp.read("en.xml");
    ASSERT_TRUE(write_quest_texts(path, "root/quests/location_1", registry));
    EXPECT_EQ(temp.read("en.xml"), first);

    XmlNodeReader document(path);
    std::wstring value;
    EXPECT_TRUE(document.get_attribute("root/app", "title", value));
    // The town's node is replaced as a whole: its old attribute and its old child are gone, while
    // root/app outside the prefix stays.
    EXPECT_FALSE(document.get_attribute("root/quests/location_1", "stale", value));
    EXPECT_EQ(document.find_node("root/quests/location_1/old"), nullptr);
    // The sub-quest plain has no header in the quest document, yet its node is written with an
    // empty header attribute, so get_attribute succeeds and yields an empty string.
    EXPECT_TRUE(document.get_attribute("root/quests/location_1/quests/q1/sub_quests/plain", "header", value));
    EXPECT_EQ(value, L"");
}

TEST(QuestTexts, WritingAgainUnderAnEmptyPrefixReplacesTheTexts) {
    test_support::TempFolder temp;
    const std::string path = temp.file("texts.xml");
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    // temp.file only names a path, so this first write creates the document and the second one
    // meets it. With no prefix there is no town node to replace; the top-level quests node has to
    // take the new texts instead.
    ASSERT_TRUE(write_quest_texts(path, "", registry));
    registry.find("q1")->set_header(L"changed");
    ASSERT_TRUE(write_quest_texts(path, "", registry));
    XmlNodeReader document(path);
    std::wstring header;
    EXPECT_TRUE(document.get_attribute("quests/q1", "header", header));
    EXPECT_EQ(header, L"changed");
}

// Unlike a missing file, which a write creates, a file that exists but does not parse makes the
// write fail. Overwriting it would lose content outside the town, such as the app element, so it
// must stay the same byte for byte.
TEST(QuestTexts, ADocumentThatCannotBeReadIsNotOverwritten) {
    test_support::TempFolder temp;
    const std::string damaged = "<root><app title=\"Game\"/><quests><location_1></root>";
    const std::string path = temp.write("en.xml", damaged);
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, texts_document));
    EXPECT_FALSE(write_quest_texts(path, "root/quests/location_1", registry));
    EXPECT_EQ(temp.read("en.xml"), damaged);
}

}  // namespace
