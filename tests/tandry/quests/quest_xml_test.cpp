// The quest XML: small documents against the objects they build, the writer's exact text with
// and without texts, and documents that read back into the same objects.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_xml_reader.h"
#include "tandry/xml/xml_node.h"
#include "tests/tandry/quests/quest_dump.h"
#include "tests/tandry/quests/quest_test_support.h"

namespace {

using namespace quest_test;

std::string written_xml(const QuestRegistry& registry, bool with_texts) {
    std::ostringstream out;
    registry.write_xml(out, with_texts);
    return out.str();
}

// ---- reading ----

TEST(QuestXmlRead, BuildsEveryObjectOfADocument) {
    QuestRegistry registry;
    // The raw string is split around the byte 0xE9, because escapes are not read inside raw
    // strings. The parenthesis and quote after caf end a C++ literal and are not part of the
    // document, whose holder is "caf" plus that byte.
    ASSERT_TRUE(load_text(registry, R"(<?xml version="1.0" encoding="windows-1251"?>
<!-- a town -->
<quests>
  <q1 header="Welcome" enabled_sub_quests="intro" unknown="x">
    <enable_condition><quest_status name="q0" status="done"/><have_mark mark="m"/></enable_condition>
    <note>ignored</note>
    <sub_quests>
      <intro holder="farmer" header="Hello" extra="1">
        <dialog>
          <phrase talker="farmer" text="Hi there"/>
          <question talker="mayor" text="Ready?">
            <answer text="Yes"><actions><set_detail text="Go on"/></actions></answer>
            <answer><active_if><have_items name="money" count="5"/></active_if></answer>
            <comment/>
          </question>
          <picture/>
        </dialog>
        <actions><next_sub_quest name="deliver"/></actions>
      </intro>
      <deliver holder="caf)"
                                    "\xE9"
                                    R"("/>
    </sub_quests>
  </q1>
</quests>)"));
    // Sub-quests are dumped by name, so deliver precedes intro, and parameters by key, so count
    // precedes name; conditions keep document order. Names the reader does not know, such as the
    // attributes unknown and extra or the elements note, comment and picture, leave no trace. The
    // pending list starts as a copy of the start list, and the 0xE9 byte comes back unchanged.
    EXPECT_EQ(dump_quests(registry), R"(quest q1
  header | Welcome
  detail | 
  enabled 0 status 0
  pending <intro>
  start <intro>
  enable_if quest_status [name=q0] [status=done]
  enable_if have_mark [mark=m]
  sub deliver holder caf)"
                                     "\xE9"
                                     R"(
    header | 
    opened 0
  sub intro holder farmer
    header | Hello
    opened 0
    dialog
      phrase farmer | Hi there
      question mayor | Ready?
        answer | Yes
          do set_detail [text=Go on]
        answer | 
          if have_items [count=5] [name=money]
    do next_sub_quest [name=deliver]
)");
}

TEST(QuestXmlRead, AQuestWithoutChildrenHasNothingAndIsEnabledAtTheFirstCheck) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, "<quests><lonely/></quests>"));
    Quest* quest = registry.find("lonely");
    ASSERT_NE(quest, nullptr);
    EXPECT_TRUE(quest->sub_quests().empty());
    EXPECT_TRUE(quest->enable_conditions().empty());
    EXPECT_TRUE(quest->enabled_sub_quests().empty());
    RecordingQuestsEvents events;
    registry.check_all(events);
    // With no conditions there is nothing to ask, and the quest is enabled at once. This must be
    // the single recorded call: no condition is checked, and no sub-quest is enabled because the
    // start list is empty.
    EXPECT_EQ(events.calls, (std::vector<std::string>{"quest lonely"}));
    EXPECT_TRUE(quest->enabled());
}

struct StartListCase {
    // Pasted as it stands into a double-quoted attribute, so a value must not contain a double
    // quote or markup characters.
    const char* value;
    std::list<std::string> names;
};

// A case prints as its text, not byte by byte (its list's and padding's bytes are never set).
void PrintTo(const StartListCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class QuestXmlStartList : public ::testing::TestWithParam<StartListCase> {};

// A repeated name moves to the end instead of being ignored: "a; b; a" adds a, then b, then a
// again, which leaves b, a. Loading also fills the pending list with the same names, as no check
// has run yet.
TEST_P(QuestXmlStartList, KeepsEachNameOnceAtItsLastPlace) {
    QuestRegistry registry;
    ASSERT_TRUE(
        load_text(registry, std::string("<quests><q enabled_sub_quests=\"") + GetParam().value + "\"/></quests>"));
    EXPECT_EQ(registry.find("q")->enabled_sub_quests(), GetParam().names);
    EXPECT_EQ(registry.find("q")->pending_sub_quests(), GetParam().names);
}

// Names are trimmed at both ends but keep inner blanks, so "  a  ;   b c " gives "a" and "b c". A
// final ';' closes the last name and does not add an empty one, and an empty value gives no names.
INSTANTIATE_TEST_SUITE_P(Values, QuestXmlStartList,
                         ::testing::Values(StartListCase{"a; b; a", {"b", "a"}}, StartListCase{"a;b;", {"a", "b"}},
                                           StartListCase{"  a  ;   b c ", {"a", "b c"}}, StartListCase{"", {}},
                                           StartListCase{"x;x;x", {"x"}}));

TEST(QuestXmlRead, LaterDialogsAndSubQuestsReplaceEarlierOnesWhileActionsAddUp) {
    QuestRegistry registry;
    // The second s replaces the first as a whole, so the holder "first" and the action one
    // disappear. Within one sub-quest the second dialog replaces the first, while both actions
    // elements feed one list: a1, a2, a3. A parameter with an empty value is kept, as [p=] shows,
    // and the child inside a3 is dropped.
    ASSERT_TRUE(load_text(registry, R"(<quests><q>
  <sub_quests><s holder="first"><actions><one/></actions></s></sub_quests>
  <sub_quests>
    <s holder="second">
      <dialog><phrase text="first dialog"/></dialog>
      <actions><a1/><a2 p=""/></actions>
      <dialog><phrase text="second dialog"/><phrase text="more"/></dialog>
      <actions><a3><child/></a3></actions>
    </s>
  </sub_quests>
</q></quests>)"));
    EXPECT_EQ(dump_quests(registry, {true, false}), R"(quest q
  header | 
  start
  sub s holder second
    header | 
    dialog
      phrase  | second dialog
      phrase  | more
    do a1
    do a2 [p=]
    do a3
)");
}

TEST(QuestXmlRead, TheLaterOfTwoQuestsOfOneNameWins) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, R"(<quests><q header="one"/><r/><q header="two"/></quests>)"));
    EXPECT_EQ(registry.items().size(), 2u);
    EXPECT_EQ(registry.find("q")->header(), L"two");
}

TEST(QuestXmlRead, TakesTheFirstTopLevelQuestsElement) {
    QuestRegistry registry;
    // A document may have several top-level elements. The quests element nested inside other does
    // not count, and once a top-level one is found, the content of a further one is not loaded.
    ASSERT_TRUE(load_text(registry,
                          R"(<other><quests><no/></quests></other><quests><yes/></quests><quests><later/></quests>)"));
    EXPECT_NE(registry.find("yes"), nullptr);
    EXPECT_EQ(registry.find("no"), nullptr);
    EXPECT_EQ(registry.find("later"), nullptr);
}

struct RefusedCase {
    const char* label;
    const char* text;  // null: no file at all
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.label; }

class QuestXmlRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(QuestXmlRefused, LeavesTheRegistryUnchanged) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, R"(<quests><kept header="old"/></quests>)"));
    // The status is set by code and not by the document, so the dump would also reveal a load that
    // rebuilt kept from scratch with the same header.
    registry.find("kept")->set_status(QuestStatus::done);
    const std::string before = dump_quests(registry);
    test_support::TempFolder temp;
    const std::string path = GetParam().text ? temp.write("q.xml", GetParam().text) : temp.file("missing.xml");
    EXPECT_FALSE(registry.load(path));
    EXPECT_EQ(dump_quests(registry), before);
}

// no_quests parses but lacks the quests element. syntax_error and cut_short offer a new header for
// kept before the mistake, so a loader that applied quests while parsing would already have
// changed the old one; the document has to parse to its end before the registry is touched.
INSTANTIATE_TEST_SUITE_P(Documents, QuestXmlRefused,
                         ::testing::Values(RefusedCase{"missing", nullptr}, RefusedCase{"empty", ""},
                                           RefusedCase{"no_quests", "<town><kept/></town>"},
                                           RefusedCase{"syntax_error", "<quests><kept header=\"new\"/><new></quests>"},
                                           RefusedCase{"cut_short", "<quests><kept header=\"new\"/><new>"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- writing ----

// Two quests: one with every kind of step, answer and command, one with nothing.
const char* const two_quests = R"(<quests>
  <qb header="Second"/>
  <qa header="Welcome" enabled_sub_quests="intro; deliver">
    <enable_condition><quest_status status="done" name="qb"/></enable_condition>
    <sub_quests>
      <intro holder="farmer" header="Intro">
        <dialog>
          <phrase talker="farmer" text="Hi"/>
          <question talker="farmer" text="Help?">
            <answer text="Bye"/>
            <answer text="Yes">
              <actions><next_sub_quest name="deliver"/><set_detail text="Go"/></actions>
              <dialog><phrase talker="farmer" text="Good"/></dialog>
              <active_if><have_mark mark="m"/></active_if>
            </answer>
            <answer text="Tell"><actions><set_mark mark="x"/></actions></answer>
          </question>
        </dialog>
        <actions><enable_zeda name="location_1"/></actions>
      </intro>
      <deliver header="Deliver"/>
    </sub_quests>
  </qa>
</quests>)";

// Compared character by character, blank lines included. Quests and sub-quests come by name, so qa
// precedes qb and deliver precedes intro, and an answer's parts have the fixed order active_if,
// dialog, actions, whatever order the source had. Empty holder and enabled_sub_quests attributes
// are still written, as is an empty actions element of a sub-quest, while an answer without
// actions gets none. The set_detail text stays, because it is a command parameter and not a
// dialogue text.
const char* const two_quests_without_texts = R"(<quests>

  <!-- //////////////////// qa //////////////////// -->
  <qa enabled_sub_quests="intro; deliver">

    <enable_condition>
      <quest_status name="qb" status="done" />
    </enable_condition>

    <sub_quests>

      <!-- deliver -->
      <deliver holder="">
        <actions>
        </actions>
      </deliver>

      <!-- intro -->
      <intro holder="farmer">
        <dialog>
          <phrase
            talker="farmer"
          />
          <question
            talker="farmer"
          >
            <answer />
            <answer>
              <active_if>
                <have_mark mark="m" />
              </active_if>
              <dialog>
                <phrase
                  talker="farmer"
                />
              </dialog>
              <actions>
                <next_sub_quest name="deliver" />
                <set_detail text="Go" />
              </actions>
            </answer>
            <answer>
              <actions>
                <set_mark mark="x" />
              </actions>
            </answer>
          </question>
        </dialog>
        <actions>
          <enable_zeda name="location_1" />
        </actions>
      </intro>

    </sub_quests>

  </qa>

  <!-- //////////////////// qb //////////////////// -->
  <qb enabled_sub_quests="">

    <enable_condition>
    </enable_condition>

    <sub_quests>

    </sub_quests>

  </qb>


</quests>)";

// Differs from the layout above by the headers and texts alone: header stands first in a quest but
// after holder in a sub-quest, and a phrase or question gets its text on a line of its own after
// talker, while an answer keeps it inside its tag.
const char* const two_quests_with_texts = R"(<quests>

  <!-- //////////////////// qa //////////////////// -->
  <qa header="Welcome" enabled_sub_quests="intro; deliver">

    <enable_condition>
      <quest_status name="qb" status="done" />
    </enable_condition>

    <sub_quests>

      <!-- deliver -->
      <deliver holder="" header="Deliver">
        <actions>
        </actions>
      </deliver>

      <!-- intro -->
      <intro holder="farmer" header="Intro">
        <dialog>
          <phrase
            talker="farmer"
            text="Hi"
          />
          <question
            talker="farmer"
            text="Help?"
          >
            <answer text="Bye" />
            <answer text="Yes">
              <active_if>
                <have_mark mark="m" />
              </active_if>
              <dialog>
                <phrase
                  talker="farmer"
                  text="Good"
                />
              </dialog>
              <actions>
                <next_sub_quest name="deliver" />
                <set_detail text="Go" />
              </actions>
            </answer>
            <answer text="Tell">
              <actions>
                <set_mark mark="x" />
              </actions>
            </answer>
          </question>
        </dialog>
        <actions>
          <enable_zeda name="location_1" />
        </actions>
      </intro>

    </sub_quests>

  </qa>

  <!-- //////////////////// qb //////////////////// -->
  <qb header="Second" enabled_sub_quests="">

    <enable_condition>
    </enable_condition>

    <sub_quests>

    </sub_quests>

  </qb>


</quests>)";

TEST(QuestXmlWrite, PrintsTheFixedLayoutWithoutTexts) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, two_quests));
    EXPECT_EQ(written_xml(registry, false), two_quests_without_texts);
}

TEST(QuestXmlWrite, PrintsHeadersAndTextsWhenAsked) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, two_quests));
    EXPECT_EQ(written_xml(registry, true), two_quests_with_texts);
}

// Not even a quests element is printed. Loading such output would fail, as the "empty" case of
// QuestXmlRefused shows, so an empty registry has no round trip.
TEST(QuestXmlWrite, AnEmptyRegistryPrintsNothing) {
    QuestRegistry registry;
    EXPECT_EQ(written_xml(registry, true), "");
}

TEST(QuestXmlWrite, WhatItPrintsReadsBackIntoTheSameObjects) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, two_quests));
    for (const bool with_texts : {true, false}) {
        QuestRegistry again;
        ASSERT_TRUE(load_text(again, written_xml(registry, with_texts)));
        // Both dumps leave texts out when the document has none, as they would otherwise differ.
        // The three checks below then show that a registry read without texts holds empty strings.
        EXPECT_EQ(dump_quests(again, {with_texts, false}), dump_quests(registry, {with_texts, false}));
        if (!with_texts) {
            EXPECT_EQ(again.find("qa")->header(), L"");
            EXPECT_EQ(again.find("qa")->sub_quest("intro")->dialog()->phrase(0)->text, L"");
            EXPECT_EQ(again.find("qa")->sub_quest("intro")->dialog()->question(1)->answer(1)->text(), L"");
        }
    }
}

class QuestXmlStartListBack : public ::testing::TestWithParam<StartListCase> {};

// The start list is printed joined by "; "; a list ending in an empty name gets its last ';'.
TEST_P(QuestXmlStartListBack, ReadsBackWithEmptyNamesAnywhere) {
    QuestRegistry registry;
    ASSERT_TRUE(
        load_text(registry, std::string("<quests><q enabled_sub_quests=\"") + GetParam().value + "\"/></quests>"));
    // Checking the first reading on its own tells a mistake of the reader from one of the writer.
    ASSERT_EQ(registry.find("q")->enabled_sub_quests(), GetParam().names);
    const std::string text = written_xml(registry, false);
    QuestRegistry again;
    ASSERT_TRUE(load_text(again, text));
    EXPECT_EQ(again.find("q")->enabled_sub_quests(), GetParam().names) << text;
}

// The list a, "" joins to "a; ", where the empty name would be lost on reading, so another ';'
// makes it "a; ;". A single empty name joins to nothing and is written as ";", which keeps it
// apart from the empty list, written as "". An empty name at the front or in the middle needs no
// such help, because a separator already follows it.
INSTANTIATE_TEST_SUITE_P(Values, QuestXmlStartListBack,
                         ::testing::Values(StartListCase{";", {""}}, StartListCase{"a;;b", {"a", "", "b"}},
                                           StartListCase{" ; a", {"", "a"}}, StartListCase{"a; ;", {"a", ""}},
                                           StartListCase{"a; b", {"a", "b"}}));

// The quest is built by hand and not from a document, so the values reach the writer exactly as
// given and the first conversion they meet is the writer's own escaping.
TEST(QuestXmlWrite, ValuesWithMarkupCharactersAndLineBreaksReadBack) {
    QuestRegistry registry;
    auto quest = std::make_shared<Quest>(&registry, "q");
    registry.add(quest);
    quest->set_header(L"Tom & \"Jerry\" <3\nnext line \u00E9");
    auto sub_quest = std::make_shared<SubQuest>(quest.get(), "s");
    sub_quest->set_holder("a&b");
    sub_quest->add_action({"set_detail", {{"text", "1 < 2 & \"quoted\"\nsecond line"}}});
    auto dialog = std::make_shared<QuestDialog>();
    dialog->add_phrase({"x\"y", L"<b>bold</b> & more"});
    sub_quest->set_dialog(dialog);
    quest->add_sub_quest(sub_quest);

    const std::string text = written_xml(registry, true);
    // A line break is written as &cr; because standard XML reading turns a raw one inside an
    // attribute into a blank. That entity is not one of XML's predefined ones, so the writer and
    // the reader must agree on it.
    EXPECT_NE(text.find("text=\"1 &lt; 2 &amp; &quot;quoted&quot;&cr;second line\""), std::string::npos) << text;
    QuestRegistry again;
    ASSERT_TRUE(load_text(again, text));
    EXPECT_EQ(dump_quests(again, {true, false}), dump_quests(registry, {true, false}));
    EXPECT_EQ(again.find("q")->header(), L"Tom & \"Jerry\" <3\nnext line \u00E9");
    std::string detail;
    EXPECT_TRUE(again.find("q")->sub_quest("s")->actions().at(0).get_string("text", detail));
    EXPECT_EQ(detail, "1 < 2 & \"quoted\"\nsecond line");
}

TEST(QuestXmlWrite, ValuesEndingInASlashKeepIt) {
    QuestRegistry registry;
    auto quest = std::make_shared<Quest>(&registry, "q");
    registry.add(quest);
    quest->add_enabled_sub_quest("s/");
    auto sub_quest = std::make_shared<SubQuest>(quest.get(), "s");
    sub_quest->set_holder("home/");
    sub_quest->set_header(L"up/");
    auto question = std::make_shared<QuestDialogQuestion>(sub_quest.get(), QuestDialogPhrase{"t/", L"q/"});
    auto answer = std::make_shared<QuestDialogAnswer>(question.get(), L"yes/");
    answer->add_action({"set_mark", {{"mark", "m/"}}});
    question->add_answer(answer);
    auto dialog = std::make_shared<QuestDialog>();
    dialog->add_question(question);
    sub_quest->set_dialog(dialog);
    quest->add_sub_quest(sub_quest);

    const std::string without_texts = written_xml(registry, false);
    // When the last value ends in a slash, a blank separates the closing quote from '>'; the
    // layout tests, whose values end otherwise, have none there. Without texts, holder is the last
    // attribute of the sub-quest and so the one followed by the blank.
    EXPECT_NE(without_texts.find("<q enabled_sub_quests=\"s/\" >\n"), std::string::npos) << without_texts;
    EXPECT_NE(without_texts.find("<s holder=\"home/\" >\n"), std::string::npos) << without_texts;
    // The two forms end their tags differently: holder="home/" closes the sub-quest's tag without
    // texts and header="up/" closes it with them, so both have to be read back.
    for (const bool with_texts : {false, true}) {
        QuestRegistry again;
        ASSERT_TRUE(load_text(again, written_xml(registry, with_texts)));
        EXPECT_EQ(dump_quests(again, {with_texts, false}), dump_quests(registry, {with_texts, false}));
    }
}

// Quests, sub-quests and commands are named by their elements whatever the names are, and every
// attribute of a command is a parameter.
TEST(QuestXmlRead, TakesElementsAndAttributesOfAnyName) {
    using tovek::tandry::xml::Attribute;
    using tovek::tandry::xml::Node;
    // Names such as "two words" or "<c" cannot stand in XML text, so the tree is put together node
    // by node instead of being parsed.
    const auto node = [](std::string name) {
        auto made = std::make_shared<Node>();
        made->name = std::move(name);
        return made;
    };
    auto quests = node("quests");
    auto quest_element = node("two words");
    auto sub_quests = node("sub_quests");
    auto good = node("s");
    auto actions = node("actions");
    auto command = node("set_mark");
    command->add_attribute(Attribute("mark", L"m"));
    command->add_attribute(Attribute("a b", L"x"));
    command->add_attribute(Attribute(";", L""));
    actions->children = {command, node("bad name"), node("<c")};
    good->children = {actions};
    sub_quests->children = {good, node("x=\"1\"")};
    quest_element->children = {sub_quests};
    quests->children = {quest_element, node("<q")};
    tovek::tandry::xml::XmlNodeReader document;
    document.nodes().push_back(quests);

    QuestRegistry registry;
    ASSERT_TRUE(registry.load(document));
    ASSERT_EQ(registry.items().size(), 2u);
    ASSERT_NE(registry.find("<q"), nullptr);
    const Quest* quest = registry.find("two words");
    ASSERT_NE(quest, nullptr);
    ASSERT_EQ(quest->sub_quests().size(), 2u);
    ASSERT_NE(quest->sub_quest("x=\"1\""), nullptr);
    ASSERT_NE(quest->sub_quest("s"), nullptr);
    // The expected parameters are sorted by key, and ';' comes before 'a' in ASCII, so the order
    // in which the attributes were added does not matter. The wide values come out as narrow
    // strings, the empty one is kept, and commands without attributes have no parameters.
    EXPECT_EQ(quest->sub_quest("s")->actions(),
              (std::vector<QuestCommand>{{"set_mark", {{";", ""}, {"a b", "x"}, {"mark", "m"}}}, {"bad name", {}}, {"<c", {}}}));
}

}  // namespace
