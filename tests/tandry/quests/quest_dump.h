/*
 * Walks a registry from its quests down through sub-quests, dialogues, questions and answers and
 * appends lines indented by depth, so that two registries can be compared as plain strings.
 * dump_quests drives the walk; the helpers in dump_detail render command lists, name lists and
 * dialogues, and the dialogue helper calls itself for a dialogue nested in an answer. Links back
 * to the owner are compared by pointer and noted only when they point elsewhere, so no address
 * ever enters the text.
 */
#pragma once
// A registry's quests as text, one line per object and field, for comparing two registries
// (tests and the quest_xml fuzz target). Texts are shown narrowed through the system code page,
// as the quest XML writer prints them.
#include <string>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/xml/xml_text.h"

namespace quest_test {

// Switching a part off drops its lines or the ' | ' tail, never the structure: names, talkers,
// holders, commands and the start list are printed whatever is chosen.
struct DumpParts {
    bool texts = true;  // headers, phrase, question and answer texts
    bool state = true;  // detail, enabled, status, pending start list, opened
};

namespace dump_detail {

using namespace tovek::tandry::quests;

inline std::string commands(const std::vector<QuestCommand>& list, const char* kind, const std::string& indent) {
    std::string out;
    for (const QuestCommand& command : list) {
        out += indent + kind + " " + command.name;
        for (const auto& [key, value] : command.params)
            out += " [" + key + "=" + value + "]";
        out += "\n";
    }
    return out;
}

inline std::string text(const std::wstring& wide) { return tovek::tandry::narrow_text(wide); }

// owner is passed unchanged through the nested calls, because questions at each depth are expected
// to belong to the same sub-quest. With an indent of 4, the dialogue stands at 4, its answers at 8
// and a nested dialogue at 10.
inline std::string dialog(const QuestDialog& dialog, const SubQuest* owner, const DumpParts& parts,
                          const std::string& indent) {
    std::string out = indent + "dialog\n";
    for (const QuestDialogItem& item : dialog.items()) {
        if (item.phrase) {
            out += indent + "  phrase " + item.phrase->talker + (parts.texts ? " | " + text(item.phrase->text) : "") +
                   "\n";
        }
        if (item.question) {
            const QuestDialogQuestion& question = *item.question;
            out += indent + "  question " + question.phrase().talker +
                   (parts.texts ? " | " + text(question.phrase().text) : "") +
                   (question.sub_quest() == owner ? "" : " (other sub-quest)") + "\n";
            for (const auto& answer : question.answers()) {
                out += indent + "    answer" + (parts.texts ? " | " + text(answer->text()) : "") +
                       (answer->question() == &question ? "" : " (other question)") + "\n";
                out += commands(answer->conditions(), "if", indent + "      ");
                out += commands(answer->actions(), "do", indent + "      ");
                // The parameter 'dialog' hides the function of that name here, so the nested call
                // has to be qualified. An answer without a dialogue ends the recursion.
                if (answer->dialog())
                    out += dump_detail::dialog(*answer->dialog(), owner, parts, indent + "      ");
            }
        }
    }
    return out;
}

// The angle brackets keep an empty name visible: a list holding just one gives ' <>', an empty
// list gives nothing.
inline std::string names(const std::list<std::string>& list) {
    std::string out;
    for (const std::string& name : list)
        out += " <" + name + ">";
    return out;
}

}  // namespace dump_detail

inline std::string dump_quests(const tovek::tandry::quests::QuestRegistry& registry, DumpParts parts = {}) {
    using namespace dump_detail;
    std::string out;
    for (const auto& [key, quest] : registry.items()) {
        out += "quest " + key + (quest->name() == key ? "" : " (named " + quest->name() + ")") +
               (quest->registry() == &registry ? "" : " (other registry)") + "\n";
        if (parts.texts)
            out += "  header | " + text(quest->header()) + "\n";
        if (parts.state) {
            out += "  detail | " + text(quest->detail()) + "\n";
            out += "  enabled " + std::to_string(quest->enabled()) + " status " +
                   std::to_string(static_cast<int>(quest->status())) + "\n";
            out += "  pending" + names(quest->pending_sub_quests()) + "\n";
        }
        out += "  start" + names(quest->enabled_sub_quests()) + "\n";
        out += commands(quest->enable_conditions(), "enable_if", "  ");
        for (const auto& [sub_key, sub_quest] : quest->sub_quests()) {
            out += "  sub " + sub_key + (sub_quest->name() == sub_key ? "" : " (named " + sub_quest->name() + ")") +
                   (sub_quest->quest() == quest.get() ? "" : " (other quest)") + " holder " + sub_quest->holder() +
                   "\n";
            if (parts.texts)
                out += "    header | " + text(sub_quest->header()) + "\n";
            if (parts.state)
                out += "    opened " + std::to_string(sub_quest->opened()) + "\n";
            // A sub-quest without a dialogue prints no line for it, which sets it apart from an
            // empty dialogue, whose 'dialog' line still appears.
            if (sub_quest->dialog())
                out += dialog(*sub_quest->dialog(), sub_quest.get(), parts, "    ");
            out += commands(sub_quest->actions(), "do", "    ");
        }
    }
    return out;
}

}  // namespace quest_test
