// The saved state of a town's quests: records against hand-written bytes (old and current
// versions, count markers), damaged records, the merge of a reloaded document with the saved
// state, and the all-quests-done test.
#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>

#include "foundation/object_stream.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/quest_state.h"
#include "tests/tandry/quests/quest_dump.h"
#include "tests/tandry/quests/quest_test_support.h"
#include "tests/tandry/support/tandry_test_support.h"

namespace {

using namespace quest_test;
using tovek::io::IStream;
using tovek::io::OStream;

// The tests compare whole byte strings made here, so a change to the order or width of a stored
// field shows up at once.
std::string registry_bytes(const QuestRegistry& registry) {
    return written([&](OStream& out) { write_quest_registry(out, registry); });
}

// Reads the bytes into the registry; whether the stream stayed good.
bool read_registry(const std::string& bytes, QuestRegistry& registry, int mask = 0) {
    std::stringbuf buffer(bytes);
    IStream in(&buffer);
    // With a mask of 0 a damaged record leaves its mark in the stream's state instead of throwing,
    // so the caller gets false. Passing another mask selects which states throw.
    in.exceptions(mask);
    read_quest_registry(in, registry);
    return in.good();
}

// A buffer that cannot tell how many bytes are left, as a stream over a pipe.
class UnseekableBuf : public std::streambuf {
public:
    // No seeking function is overridden, and the default of `std::streambuf` reports failure, so a
    // reader can't learn the remaining length from it.
    explicit UnseekableBuf(std::string bytes) : bytes_(std::move(bytes)) {
        // The get area points into the member, not the parameter, because the parameter is gone
        // when the constructor returns.
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

// A registry record of one quest "q" with empty texts, not enabled, status none, up to its
// enable conditions.
RecordBytes registry_of_one_quest() {
    // In order: registry version and quest count, then the quest's version, name, header, detail,
    // enabled flag and status. Damaged cases append to this prefix, so a new field in the quest
    // record has to be added here and in `saved_bytes`.
    return RecordBytes().i32(0).i32(1).i32(0).str("q").wstr(L"").wstr(L"").flag(false).i32(0);
}

// The same up to its sub-quest count, without conditions and start lists.
RecordBytes quest_head() { return registry_of_one_quest().i32(0).i32(0).i32(0); }

// The same with one sub-quest "s" without actions, up to its dialogue record.
RecordBytes sub_quest_with_dialog() { return quest_head().i32(1).i32(0).str("s").wstr(L"").str("").i32(0).flag(true); }

// One quest with a condition, both start lists and two sub-quests, one with a dialogue of a
// phrase and a question.
const char* const saved_document = R"(<quests>
  <q header="H" enabled_sub_quests="a; b">
    <enable_condition><quest_status name="r" status="done"/></enable_condition>
    <sub_quests>
      <b/>
      <a holder="farmer" header="A">
        <dialog>
          <phrase talker="farmer" text="hello"/>
          <question talker="mayor" text="ok?"><answer text="yes"/></question>
        </dialog>
        <actions><set_mark mark="m"/></actions>
      </a>
    </sub_quests>
  </q>
</quests>)";

// The expected bytes of `saved_document`, written by hand and not with the code under test. The
// defaults describe a quest that is enabled with "b" still pending; version 0 for phrases or
// answers adds the texts that version 1 leaves out.
std::string saved_bytes(std::int32_t phrase_version = 1, std::int32_t answer_version = 1, bool enabled = true,
                        const std::vector<std::string>& pending = {"b"}) {
    RecordBytes bytes;
    bytes.i32(0).i32(1);
    bytes.i32(0).str("q").wstr(L"H").wstr(L"D").flag(enabled).i32(1);
    // A count comes before the commands, here one enable condition.
    bytes.i32(1).command("quest_status", {{"name", "r"}, {"status", "done"}});
    // The start list and the pending list are stored one after the other, each with its own count,
    // since the pending one may be shorter.
    bytes.i32(2).str("a").str("b").i32(static_cast<std::int32_t>(pending.size()));
    for (const std::string& name : pending)
        bytes.str(name);
    // "a" is stored before "b" although the document lists "b" first, so the stored order is not
    // the document's order.
    bytes.i32(2);
    // The last flag announces that a dialogue record follows directly; sub-quest "b" further down
    // has false there and ends.
    bytes.i32(0).str("a").wstr(L"A").str("farmer").i32(1).command("set_mark", {{"mark", "m"}}).flag(true);
    bytes.i32(0).i32(2);
    // A step holds two flags, each followed by its record when true: first the phrase, then the
    // question. Here the phrase is present, and the false flag after it says there is no question.
    bytes.i32(0).flag(true).i32(phrase_version).str("farmer");
    if (phrase_version == 0)
        bytes.wstr(L"hello");
    bytes.flag(false);
    // The second step has the flags the other way round: no phrase, then a question with its own
    // version, followed by the question's phrase record.
    bytes.i32(0).flag(false).flag(true).i32(0).i32(phrase_version).str("mayor");
    if (phrase_version == 0)
        bytes.wstr(L"ok?");
    bytes.i32(1).i32(answer_version);
    if (answer_version == 0)
        bytes.wstr(L"yes");
    // The answer ends with a flag for a nested dialogue and two empty command lists. A nested
    // dialogue would stand between the flag and these counts, which matters for `nested_bytes`.
    bytes.flag(false).i32(0).i32(0);
    bytes.i32(0).str("b").wstr(L"").str("").i32(0).flag(false);
    return bytes.str();
}

// ---- records ----

TEST(QuestState, AnEmptyRegistryIsItsVersionAndACountOfZero) {
    QuestRegistry registry;
    EXPECT_EQ(registry_bytes(registry), RecordBytes().i32(0).i32(0).str());
    QuestRegistry read;
    // The target starts with a quest of its own. After reading zero quests it must be empty, so
    // reading replaces the content and does not add to it.
    ASSERT_TRUE(load_text(read, "<quests><old/></quests>"));
    EXPECT_TRUE(read_registry(registry_bytes(registry), read));
    EXPECT_TRUE(read.items().empty());
}

// The quest was never checked, so it is stored as not enabled with its whole start list "a", "b"
// still pending. The phrase and answer texts of the document do not appear in the bytes.
TEST(QuestState, WritesEveryRecordWithoutPhraseAndAnswerTexts) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, saved_document));
    registry.find("q")->set_detail(L"D");
    registry.find("q")->set_status(QuestStatus::done);
    EXPECT_EQ(registry_bytes(registry), saved_bytes(1, 1, false, {"a", "b"}));
}

// Reading and writing back must give the same bytes. The dump then shows that fields landed in the
// right places, which a matching pair of mistakes in reader and writer could hide. The phrase,
// question and answer texts are empty because current records don't carry them.
TEST(QuestState, ReadsEveryRecordAndWritesItBackUnchanged) {
    QuestRegistry saved;
    ASSERT_TRUE(read_registry(saved_bytes(), saved));
    EXPECT_EQ(registry_bytes(saved), saved_bytes());
    EXPECT_EQ(dump_quests(saved), R"(quest q
  header | H
  detail | D
  enabled 1 status 1
  pending <b>
  start <a> <b>
  enable_if quest_status [name=r] [status=done]
  sub a holder farmer
    header | A
    opened 0
    dialog
      phrase farmer | 
      question mayor | 
        answer | 
    do set_mark [mark=m]
  sub b holder 
    header | 
    opened 0
)");
}

// Version 0 stores a text after the talker and in the answer, and the reader must consume it or
// the following fields would shift. Writing produces version 1, so an old record loses its texts
// when saved again.
TEST(QuestState, OldPhraseAndAnswerRecordsCarryTheirTexts) {
    QuestRegistry saved;
    ASSERT_TRUE(read_registry(saved_bytes(0, 0), saved));
    const QuestDialog& dialog = *saved.find("q")->sub_quest("a")->dialog();
    EXPECT_EQ(dialog.phrase(0)->text, L"hello");
    EXPECT_EQ(dialog.question(1)->phrase().text, L"ok?");
    EXPECT_EQ(dialog.question(1)->answer(0)->text(), L"yes");
    // The record does not store this link; reading has to restore it, or the answers would not
    // know which sub-quest they act on.
    EXPECT_EQ(dialog.question(1)->sub_quest(), saved.find("q")->sub_quest("a"));
    // Written back as current records, without the texts.
    EXPECT_EQ(registry_bytes(saved), saved_bytes());
}

// A count of -2 is a marker: the real count follows in the next integer. The bytes use it for the
// conditions (-2, 2), the start list (-2, 1) and the pending list (-2, 0), while the final 0 is a
// plain sub-quest count. Reading the marker as a count would shift the rest.
TEST(QuestState, CountMarkersAnnounceTheRealCount) {
    QuestRegistry saved;
    const std::string bytes = registry_of_one_quest()
                                  .i32(-2)
                                  .i32(2)
                                  .command("have_mark", {{"mark", "x"}})
                                  .command("day_delay")
                                  .i32(-2)
                                  .i32(1)
                                  .str("s")
                                  .i32(-2)
                                  .i32(0)
                                  .i32(0)
                                  .str();
    ASSERT_TRUE(read_registry(bytes, saved));
    const Quest& quest = *saved.find("q");
    ASSERT_EQ(quest.enable_conditions().size(), 2u);
    EXPECT_EQ(quest.enable_conditions()[1].name, "day_delay");
    EXPECT_EQ(quest.enabled_sub_quests(), (std::list<std::string>{"s"}));
    EXPECT_TRUE(quest.pending_sub_quests().empty());
}

TEST(QuestState, ReadingLogsEachQuestAsDoneOrInProgress) {
    QuestRegistry registry;
    ASSERT_TRUE(load_text(registry, "<quests><first/><second/></quests>"));
    registry.find("second")->set_status(QuestStatus::done);
    const std::string bytes = registry_bytes(registry);
    // Set up after the registry is written, so the captured text comes from the reading alone.
    tandry_test::LogCapture log;
    QuestRegistry saved;
    ASSERT_TRUE(read_registry(bytes, saved));
    EXPECT_NE(log.text().find("first in progress\n"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("second done\n"), std::string::npos) << log.text();
}

// Bytes of a quest "q" whose sub-quest "s" holds dialogues nested to the depth.
std::string nested_bytes(int depth) {
    // Every level is a dialogue with one question whose single answer opens the next dialogue. An
    // empty dialogue closes the innermost level, so a depth of 1 gives two dialogues in all.
    RecordBytes bytes = sub_quest_with_dialog();
    for (int level = 0; level < depth; ++level) {
        bytes.i32(0).i32(1).i32(0).flag(false).flag(true).i32(0).i32(1).str("").i32(1).i32(1).flag(true);
    }
    bytes.i32(0).i32(0);
    // Each opened answer still owes its two command counts, which follow its nested dialogue. They
    // are therefore written after the nesting, once per level.
    for (int level = 0; level < depth; ++level)
        bytes.i32(0).i32(0);
    return bytes.str();
}

struct DamagedCase {
    const char* label;
    std::string bytes;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.label; }

class QuestStateDamaged : public ::testing::TestWithParam<DamagedCase> {};

// The same bytes are read three ways: with the stream's initial settings, where the failure must
// throw; with exceptions off, where it must show in the state; and from a buffer that can't tell
// its length. In the last case a wrong count can't be compared with the bytes left and must still
// end in failure.
TEST_P(QuestStateDamaged, FailsTheStreamCleanly) {
    {
        QuestRegistry registry;
        std::stringbuf buffer(GetParam().bytes);
        IStream in(&buffer);
        EXPECT_THROW(read_quest_registry(in, registry), tovek::io::Failure);
    }
    QuestRegistry registry;
    EXPECT_FALSE(read_registry(GetParam().bytes, registry));
    UnseekableBuf buffer(GetParam().bytes);
    IStream in(&buffer);
    in.exceptions(0);
    read_quest_registry(in, registry);
    EXPECT_FALSE(in.good());
}

// Counts may not exceed `max_stored_records` or be negative, apart from the marker -2, and a huge
// count after that marker fails too. A step must hold exactly one of phrase and question, so both
// "neither" and "both" are damage. "cut_short" is a good record without its last 3 bytes, and the
// last case nests 40 levels past `max_dialog_depth`.
INSTANTIATE_TEST_SUITE_P(
    Records, QuestStateDamaged,
    ::testing::Values(DamagedCase{"huge_quest_count", RecordBytes().i32(0).i32(0x7FFFFFFF).str()},
                      DamagedCase{"negative_quest_count", RecordBytes().i32(0).i32(-5).str()},
                      DamagedCase{"quest_count_above_cap",
                                  RecordBytes().i32(0).i32(max_stored_records + 1).raw(std::string(64, '\0')).str()},
                      DamagedCase{"cut_short", saved_bytes().substr(0, saved_bytes().size() - 3)},
                      DamagedCase{"huge_command_count_after_marker",
                                  registry_of_one_quest().i32(-2).i32(0x40000000).str()},
                      DamagedCase{"huge_sub_quest_count", quest_head().i32(0x10000000).str()},
                      DamagedCase{"huge_step_count", sub_quest_with_dialog().i32(0).i32(0x10000000).str()},
                      DamagedCase{"step_without_phrase_or_question",
                                  sub_quest_with_dialog().i32(0).i32(1).i32(0).flag(false).flag(false).str()},
                      DamagedCase{"step_with_both", sub_quest_with_dialog()
                                                        .i32(0)
                                                        .i32(1)
                                                        .i32(0)
                                                        .flag(true)
                                                        .i32(1)
                                                        .str("")
                                                        .flag(true)
                                                        .i32(0)
                                                        .i32(1)
                                                        .str("")
                                                        .i32(0)
                                                        .str()},
                      DamagedCase{"nested_too_deep", nested_bytes(max_dialog_depth + 40)}),
    [](const auto& info) { return std::string(info.param.label); });

// The other side of the depth limit: the outermost dialogue counts as well, so `max_dialog_depth -
// 1` answers that open a dialogue make exactly `max_dialog_depth` dialogues, which must still
// read.
TEST(QuestState, DialoguesNestedUpToTheLimitRead) {
    QuestRegistry registry;
    ASSERT_TRUE(read_registry(nested_bytes(max_dialog_depth - 1), registry));
    const QuestDialog* dialog = registry.find("q")->sub_quest("s")->dialog();
    int depth = 0;
    // Follows the single question of each level and stops at the innermost dialogue, whose size is
    // 0. `depth` thus counts the answers passed on the way.
    while (dialog && dialog->size() == 1) {
        EXPECT_EQ(dialog->question(0)->sub_quest(), registry.find("q")->sub_quest("s"));
        dialog = dialog->question(0)->answer(0)->dialog();
        ++depth;
    }
    EXPECT_EQ(depth, max_dialog_depth - 1);
}

// ---- reloading the document over a saved state ----

TEST(QuestReload, QuestsOfTheDocumentKeepStatusAndEnabledAndStartWithAnEmptyDetail) {
    const char* const document = R"(<quests>
  <q header="H" enabled_sub_quests="a">
    <sub_quests>
      <a holder="farmer">
        <dialog><phrase text="hello"/></dialog>
        <actions><set_detail text="Bring 3"/><set_quest_status status="done"/></actions>
      </a>
    </sub_quests>
  </q>
</quests>)";
    QuestRegistry played;
    ASSERT_TRUE(load_text(played, document));
    RecordingQuestsEvents events;
    // Enables the quest and uses up its pending list; the actions run next set the detail to
    // "Bring 3" and the status to done. The saved bytes then differ from a fresh document in all
    // four places.
    played.check_all(events);
    played.find("q")->sub_quest("a")->run_actions(events);
    const std::string bytes = registry_bytes(played);

    QuestRegistry loaded;
    ASSERT_TRUE(read_registry(bytes, loaded));
    // The order matters: the saved state is read first and the document is loaded over it. Status,
    // enabled flag and pending list survive the load, while the phrase text "hello" can come from
    // the document alone.
    ASSERT_TRUE(load_text(loaded, document));
    const Quest& reloaded = *loaded.find("q");
    EXPECT_TRUE(reloaded.enabled());
    EXPECT_EQ(reloaded.status(), QuestStatus::done);
    // The saved detail is not taken over: it waits for the next "set_detail".
    EXPECT_EQ(played.find("q")->detail(), L"Bring 3");
    EXPECT_EQ(reloaded.detail(), L"");
    EXPECT_TRUE(reloaded.pending_sub_quests().empty());
    EXPECT_EQ(reloaded.sub_quest("a")->dialog()->phrase(0)->text, L"hello");
}

// The document's start list is "a", "b" and the saved pending list is "b". With the same saved
// start list, "b" stays pending. If the saved start list was "a", "c", the saved progress no
// longer fits, and pending falls back to the document's "a", "b".
TEST(QuestReload, ThePendingListIsTakenOnlyWhenBothStartListsAreTheSame) {
    for (const bool same : {true, false}) {
        QuestRegistry loaded;
        const std::string bytes =
            registry_of_one_quest().i32(0).i32(2).str("a").str(same ? "b" : "c").i32(1).str("b").i32(0).str();
        ASSERT_TRUE(read_registry(bytes, loaded));
        ASSERT_TRUE(load_text(loaded, R"(<quests><q enabled_sub_quests="a; b"/></quests>)"));
        const std::list<std::string> expected = same ? std::list<std::string>{"b"} : std::list<std::string>{"a", "b"};
        EXPECT_EQ(loaded.find("q")->pending_sub_quests(), expected) << same;
    }
}

// A quest found just in the saved state is kept with header, detail and dialogue structure when
// the document does not mention it. Its phrases stay empty because current records have no texts
// and the document offers none.
TEST(QuestReload, AQuestTheDocumentNoLongerNamesStaysWithoutPhraseTexts) {
    QuestRegistry loaded;
    ASSERT_TRUE(read_registry(saved_bytes(), loaded));
    const std::string before = dump_quests(loaded);
    ASSERT_TRUE(load_text(loaded, "<quests><newer/></quests>"));
    EXPECT_NE(loaded.find("newer"), nullptr);
    ASSERT_NE(loaded.find("q"), nullptr);
    QuestRegistry only_saved;
    ASSERT_TRUE(read_registry(saved_bytes(), only_saved));
    EXPECT_EQ(dump_quests(only_saved), before);
    EXPECT_EQ(loaded.find("q")->header(), L"H");
    EXPECT_EQ(loaded.find("q")->detail(), L"D");
    EXPECT_EQ(loaded.find("q")->sub_quest("a")->dialog()->phrase(0)->text, L"");
}

// ---- all quests done ----

struct DoneQuest {
    const char* name;
    bool done;
    // Whether the quest gets a start list. An unfinished quest without one does not stand in the
    // way of "all done".
    bool with_start;
};

struct AllDoneCase {
    const char* label;
    std::vector<DoneQuest> quests;
    bool all_done;
};

// A case prints as its label, not byte by byte (its padding and its strings' unused bytes
// are never set).
void PrintTo(const AllDoneCase& c, std::ostream* os) { *os << c.label; }

class QuestAllDone : public ::testing::TestWithParam<AllDoneCase> {};

// Quests are filled in directly, without a document or a check, since the answer depends on name,
// status and start list and not on whether a quest was enabled.
TEST_P(QuestAllDone, LooksAtUnfinishedQuestsWithAStartList) {
    QuestRegistry registry;
    for (const DoneQuest& entry : GetParam().quests) {
        auto quest = std::make_shared<Quest>(&registry, entry.name);
        if (entry.done)
            quest->set_status(QuestStatus::done);
        // The name need not belong to a sub-quest the quest holds: a non-empty start list is what
        // counts.
        if (entry.with_start)
            quest->add_enabled_sub_quest("s");
        registry.add(quest);
    }
    EXPECT_EQ(registry.all_quests_done(), GetParam().all_done);
}

// An empty registry counts as all done. The quest named "open_all_locations" is skipped by name:
// unfinished, it does not prevent true, and finished, it does not make up for the open "q1".
// "side" is unfinished but has no start list, so the result stays true.
INSTANTIATE_TEST_SUITE_P(
    Table, QuestAllDone,
    ::testing::Values(
        AllDoneCase{"empty", {}, true}, AllDoneCase{"all_done", {{"q1", true, true}, {"q2", true, true}}, true},
        AllDoneCase{"one_open", {{"q1", true, true}, {"q2", false, true}}, false},
        AllDoneCase{"open_all_locations_ignored", {{"q1", true, true}, {"open_all_locations", false, true}}, true},
        AllDoneCase{"open_without_start_list", {{"q1", true, true}, {"side", false, false}}, true},
        AllDoneCase{"only_open_all_locations_done", {{"open_all_locations", true, true}, {"q1", false, true}}, false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
