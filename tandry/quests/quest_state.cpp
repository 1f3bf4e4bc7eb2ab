/*
 * Stores quests as nested binary records and reads them back. Each read function takes the fields
 * in the order its write function puts them, so the two must change together. Control descends
 * from registry to quest, sub-quest, dialogue, step, question and answer, and an answer may hold a
 * dialogue again, which makes the chain recursive. The readers return nothing: damage is kept in
 * the stream, and the loops test it after each record, before the record is stored in its owner.
 */
#include "tandry/quests/quest_state.h"

#include <cstdint>
#include <memory>
#include <string>

#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"

namespace tovek::tandry::quests {

namespace {

// The least bytes one record of each kind takes in the stream.
constexpr std::int64_t quest_record_bytes = 37;
// The sum of the fixed parts, with strings and lists empty: four bytes for the version, twelve for
// the three strings, four for the action count and one for the dialogue flag make 21. A new field
// in the record raises the figure; one set too high would refuse valid states.
constexpr std::int64_t sub_quest_record_bytes = 21;
// Four bytes of version and the two presence flags.
constexpr std::int64_t step_record_bytes = 6;
// Version, dialogue flag and two command counts: 4 + 1 + 4 + 4. The text of a version 0 answer
// only adds to that, so the minimum holds for both versions.
constexpr std::int64_t answer_record_bytes = 13;
constexpr std::int64_t command_record_bytes = 12;

// Version 1 means that no text follows; the readers look for one only in version 0. Raising the
// number needs a matching branch in the reader.
constexpr std::int32_t phrase_version = 1;
constexpr std::int32_t answer_version = 1;

void write_count(io::OStream& out, std::size_t count) { out << static_cast<std::int32_t>(count); }

// A stored record count; with a marker, -2 announces the real count. Whether records follow
// (the stream fails for a count that is negative, above the cap or beyond the bytes left).
bool read_record_count(io::IStream& in, std::int32_t& count, const char* what, std::int64_t record_bytes, bool marker) {
    // False covers two cases, a failed stream and a count of zero. Callers return on both, so they
    // must have emptied their list beforehand.
    if (!in.good())
        return false;
    std::int32_t value = 0;
    in >> value;
    // With the marker allowed, the values -2, 3 give a count of 3, while a plain 3 is taken
    // directly. Without it, -2 goes on to the check below as an ordinary negative count.
    if (marker && value == -2 && !in.failed())
        in >> value;
    if (in.failed())
        return false;
    if (value > max_stored_records) {
        in.fail(std::string("Invalid ") + what + " (" + std::to_string(value) + ").");
        return false;
    }
    // Rejects a count the remaining bytes cannot hold: 100 sub-quests, for example, need at least
    // 2100 bytes. This comes before the callers' loops, so a damaged count does not set off a long
    // run of allocations.
    if (!in.check_stored_count(value, what, record_bytes))
        return false;
    count = value;
    return count > 0;
}

// The version that opens a record; a negative one fails the stream (no writer writes one).
std::int32_t read_version(io::IStream& in, const char* record) {
    std::int32_t version = 0;
    in.read_version(record, version);
    return version;
}

}  // namespace

// ---- commands ----

void write_command_state(io::OStream& out, const QuestCommand& command) {
    out << std::int32_t(0) << command.name;
    io::write_string_map(out, command.params);
}

void read_command_state(io::IStream& in, QuestCommand& command) {
    read_version(in, "quest command");
    in >> command.name;
    io::read_string_map(in, command.params);
}

void write_command_list_state(io::OStream& out, const std::vector<QuestCommand>& commands) {
    write_count(out, commands.size());
    for (const QuestCommand& command : commands)
        write_command_state(out, command);
}

void read_command_list_state(io::IStream& in, std::vector<QuestCommand>& commands) {
    // Cleared before the count is read, so a failure or a count of zero does not leave old
    // commands behind. Commands read whole before the damage stay in the list.
    commands.clear();
    std::int32_t count = 0;
    if (!read_record_count(in, count, "quest command count", command_record_bytes, true))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        QuestCommand command;
        read_command_state(in, command);
        if (in.failed())
            return;
        commands.push_back(std::move(command));
    }
}

// ---- dialogues ----

void write_phrase_state(io::OStream& out, const QuestDialogPhrase& phrase) { out << phrase_version << phrase.talker; }

void read_phrase_state(io::IStream& in, QuestDialogPhrase& phrase) {
    const std::int32_t version = read_version(in, "quest phrase");
    in >> phrase.talker;
    // A version 1 phrase ends up with an empty text, even if the object had one, until the texts
    // are filled in from elsewhere.
    phrase.text.clear();
    if (version == 0)
        in >> phrase.text;
}

void write_answer_state(io::OStream& out, const QuestDialogAnswer& answer) {
    out << answer_version << (answer.dialog() != nullptr);
    if (answer.dialog())
        write_dialog_state(out, *answer.dialog());
    write_command_list_state(out, answer.actions());
    write_command_list_state(out, answer.conditions());
}

void read_answer_state(io::IStream& in, QuestDialogAnswer& answer, int depth) {
    const std::int32_t version = read_version(in, "quest answer");
    answer.text_.clear();
    if (version == 0)
        in >> answer.text_;
    bool has_dialog = false;
    in >> has_dialog;
    answer.dialog_.reset();
    if (has_dialog && !in.failed()) {
        auto dialog = std::make_shared<QuestDialog>();
        // The nested dialogue gets its sub-quest through the answer's question, so an answer
        // without a question passes null on. This is the one place where depth grows: it counts
        // dialogues inside answers, not steps or questions.
        read_dialog_state(in, *dialog, answer.question_ ? answer.question_->sub_quest() : nullptr, depth + 1);
        answer.dialog_ = std::move(dialog);
    }
    // If the dialogue above failed the stream, both calls merely empty their lists, because
    // read_record_count returns at once on a stream that is not good.
    read_command_list_state(in, answer.actions_);
    read_command_list_state(in, answer.conditions_);
}

void write_question_state(io::OStream& out, const QuestDialogQuestion& question) {
    out << std::int32_t(0);
    write_phrase_state(out, question.phrase());
    write_count(out, question.answer_count());
    for (const auto& answer : question.answers())
        write_answer_state(out, *answer);
}

void read_question_state(io::IStream& in, QuestDialogQuestion& question, int depth) {
    read_version(in, "quest question");
    read_phrase_state(in, question.phrase());
    question.clear_answers();
    std::int32_t count = 0;
    if (!read_record_count(in, count, "quest answer count", answer_record_bytes, false))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        // The answer needs its question from the start, since read_answer_state asks it for the
        // sub-quest of a nested dialogue.
        auto answer = std::make_shared<QuestDialogAnswer>(&question);
        read_answer_state(in, *answer, depth);
        if (in.failed())
            return;
        question.add_answer(std::move(answer));
    }
}

void write_dialog_item_state(io::OStream& out, const QuestDialogItem& item) {
    // Both flags are always written, the question's flag after the phrase record if there is one.
    // The reader depends on this order, as nothing else in the record tells a phrase from a
    // question.
    out << std::int32_t(0) << (item.phrase != nullptr);
    if (item.phrase)
        write_phrase_state(out, *item.phrase);
    out << (item.question != nullptr);
    if (item.question)
        write_question_state(out, *item.question);
}

void read_dialog_item_state(io::IStream& in, QuestDialogItem& item, SubQuest* sub_quest, int depth) {
    item = QuestDialogItem{};
    read_version(in, "quest dialogue step");
    bool has_phrase = false;
    in >> has_phrase;
    // The flag is trusted only while the stream is good; after a failure no phrase or question
    // object is made from it.
    if (has_phrase && !in.failed()) {
        item.phrase = std::make_shared<QuestDialogPhrase>();
        read_phrase_state(in, *item.phrase);
    }
    bool has_question = false;
    in >> has_question;
    if (has_question && !in.failed()) {
        item.question = std::make_shared<QuestDialogQuestion>(sub_quest);
        read_question_state(in, *item.question, depth);
    }
    // A step is a phrase or a question; anything else would leave the dialogue stuck there.
    if (!in.failed() && has_phrase == has_question)
        in.fail("Invalid quest dialogue step.");
}

void write_dialog_state(io::OStream& out, const QuestDialog& dialog) {
    out << std::int32_t(0);
    write_count(out, dialog.size());
    for (const QuestDialogItem& item : dialog.items())
        write_dialog_item_state(out, item);
}

void read_dialog_state(io::IStream& in, QuestDialog& dialog, SubQuest* sub_quest, int depth) {
    dialog.clear();
    // Tested before anything is read, which bounds the recursion a damaged state can cause. The
    // outermost dialogue has depth 0, so depths 0 to 255 pass and a dialogue at depth 256 fails
    // the stream.
    if (depth >= max_dialog_depth) {
        in.fail("Quest dialogues nested deeper than " + std::to_string(max_dialog_depth) + ".");
        return;
    }
    read_version(in, "quest dialogue");
    std::int32_t count = 0;
    if (!read_record_count(in, count, "quest dialogue step count", step_record_bytes, false))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        QuestDialogItem item;
        read_dialog_item_state(in, item, sub_quest, depth);
        if (in.failed())
            return;
        // Exactly one of the two pointers is set here, because read_dialog_item_state fails the
        // stream for a step with both or neither. The else branch relies on that and does not test
        // the question.
        if (item.phrase) {
            dialog.add_phrase(*item.phrase);
        } else {
            dialog.add_question(std::move(item.question));
        }
    }
}

// ---- sub-quests and quests ----

void write_sub_quest_state(io::OStream& out, const SubQuest& sub_quest) {
    out << std::int32_t(0) << sub_quest.name() << sub_quest.header() << sub_quest.holder();
    write_command_list_state(out, sub_quest.actions());
    out << (sub_quest.dialog() != nullptr);
    if (sub_quest.dialog())
        write_dialog_state(out, *sub_quest.dialog());
}

void read_sub_quest_state(io::IStream& in, SubQuest& sub_quest) {
    read_version(in, "sub-quest");
    in >> sub_quest.name_ >> sub_quest.header_ >> sub_quest.holder_;
    read_command_list_state(in, sub_quest.actions_);
    bool has_dialog = false;
    in >> has_dialog;
    sub_quest.dialog_.reset();
    if (has_dialog && !in.failed()) {
        auto dialog = std::make_shared<QuestDialog>();
        // Depth starts at its default of 0 here, so each sub-quest has the full nesting limit to
        // itself.
        read_dialog_state(in, *dialog, &sub_quest);
        sub_quest.dialog_ = std::move(dialog);
    }
}

void write_quest_state(io::OStream& out, const Quest& quest) {
    out << std::int32_t(0) << quest.name() << quest.header() << quest.detail() << quest.enabled()
        << static_cast<std::int32_t>(quest.status());
    write_command_list_state(out, quest.enable_conditions());
    io::write_string_list(out, quest.enabled_sub_quests());
    io::write_string_list(out, quest.pending_sub_quests());
    write_count(out, quest.sub_quests().size());
    for (const auto& entry : quest.sub_quests())
        write_sub_quest_state(out, *entry.second);
}

void read_quest_state(io::IStream& in, Quest& quest) {
    read_version(in, "quest");
    in >> quest.name_ >> quest.header_ >> quest.detail_ >> quest.enabled_;
    std::int32_t status = static_cast<std::int32_t>(quest.status_);
    in >> status;
    quest.status_ = static_cast<QuestStatus>(status);
    read_command_list_state(in, quest.enable_conditions_);
    io::read_string_list(in, quest.enabled_sub_quests_);
    io::read_string_list(in, quest.pending_sub_quests_);
    quest.sub_quests_.clear();
    std::int32_t count = 0;
    if (!read_record_count(in, count, "sub-quest count", sub_quest_record_bytes, false))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        // Made with its parent but without a name, which comes from the stream. It joins the quest
        // only after it has been read whole, so a damaged sub-quest is dropped while those before
        // it stay.
        auto sub_quest = std::make_shared<SubQuest>(&quest, std::string());
        read_sub_quest_state(in, *sub_quest);
        if (in.failed())
            return;
        quest.add_sub_quest(std::move(sub_quest));
    }
}

// ---- the registry ----

void write_quest_registry(io::OStream& out, const QuestRegistry& registry) {
    out << std::int32_t(0);
    write_count(out, registry.items().size());
    for (const auto& entry : registry.items())
        write_quest_state(out, *entry.second);
}

void read_quest_registry(io::IStream& in, QuestRegistry& registry) {
    read_version(in, "quest registry");
    // From here on, a failure leaves the registry with just the quests that were read whole before
    // the damage.
    registry.clear();
    std::int32_t count = 0;
    if (!read_record_count(in, count, "quest count", quest_record_bytes, false))
        return;
    for (std::int32_t i = 0; i < count; ++i) {
        auto quest = std::make_shared<Quest>(&registry, std::string());
        read_quest_state(in, *quest);
        if (in.failed())
            return;
        // Any status other than done is logged as in progress, also that of a quest which is not
        // enabled yet.
        const bool done = quest->status() == QuestStatus::done;
        info_log.default_stream() << quest->name() << (done ? " done" : " in progress") << std::endl;
        // Must follow the reading, because add files the quest under the name it has at that
        // moment. It also hands out places in stored order.
        registry.add(std::move(quest));
    }
}

}  // namespace tovek::tandry::quests
