/*
 * Moves quest texts between a registry and a language document, using the same path functions for
 * reading and writing so that both sides agree on every address. Both directions walk from quests
 * to sub-quests to dialogues, and from a question's answers back into nested dialogues. The
 * registry decides what is visited: texts in the document that match nothing in it are not looked
 * at. Steps and answers are found by position, so inserting or moving one shifts the addresses of
 * those after it.
 */
#include "tandry/quests/quest_texts.h"

#include "platform/files.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/xml/xml_node.h"

namespace tovek::tandry::quests {

std::string quest_text_path(const std::string& prefix, const std::string& quest_name) {
    return (prefix.empty() ? std::string() : prefix + "/") + "quests/" + quest_name;
}

std::string sub_quest_text_path(const std::string& quest_path, const std::string& sub_quest_name) {
    return quest_path + "/sub_quests/" + sub_quest_name;
}

std::string dialog_text_path(const std::string& sub_quest_path) { return sub_quest_path + "/dialog"; }

std::string phrase_text_path(const std::string& dialog_path, std::size_t step) {
    return dialog_path + "/phrase_" + std::to_string(step + 1);
}

std::string question_text_path(const std::string& dialog_path) { return dialog_path + "/question"; }

std::string answer_text_path(const std::string& question_path, std::size_t answer) {
    return question_path + "/answer_" + std::to_string(answer + 1);
}

// ---- reading ----

void read_question_texts(const xml::XmlNodeReader& document, const std::string& question_path,
                         QuestDialogQuestion& question) {
    document.get_attribute(question_path, "text", question.phrase().text);
    for (std::size_t j = 0; j < question.answer_count(); ++j) {
        QuestDialogAnswer& answer = *question.answer(j);
        const std::string path = answer_text_path(question_path, j);
        // A local text is filled first and handed over only when the attribute exists, so an
        // answer keeps its text when the document has none.
        std::wstring text;
        if (document.get_attribute(path, "text", text))
            answer.set_text(std::move(text));
        // The answer's own path is passed on, without the "/dialog" that a sub-quest's dialogue
        // gets. The write side does the same; changing only one of them would lose the nested
        // texts.
        if (answer.dialog())
            read_dialog_texts(document, path, *answer.dialog());
    }
}

void read_dialog_texts(const xml::XmlNodeReader& document, const std::string& dialog_path, QuestDialog& dialog) {
    for (std::size_t i = 0; i < dialog.size(); ++i) {
        // The index runs over all steps, so a question uses up a number too: phrase, question,
        // phrase are read from phrase_1, question and phrase_3, and there is no phrase_2.
        if (QuestDialogPhrase* phrase = dialog.phrase(i)) {
            document.get_attribute(phrase_text_path(dialog_path, i), "text", phrase->text);
        } else if (QuestDialogQuestion* question = dialog.question(i)) {
            read_question_texts(document, question_text_path(dialog_path), *question);
        }
    }
}

bool read_quest_texts(const xml::XmlNodeReader& document, const std::string& prefix, QuestRegistry& registry) {
    for (const auto& [name, quest] : registry.items()) {
        const std::string quest_path = quest_text_path(prefix, name);
        std::wstring text;
        if (document.get_attribute(quest_path, "header", text))
            quest->set_header(std::move(text));
        for (const auto& [sub_name, sub_quest] : quest->sub_quests()) {
            const std::string path = sub_quest_text_path(quest_path, sub_name);
            // The variable is used again after its content may have been moved out. That works
            // because it is read only after get_attribute has succeeded and filled it anew.
            if (document.get_attribute(path, "header", text))
                sub_quest->set_header(std::move(text));
            if (sub_quest->dialog())
                read_dialog_texts(document, dialog_text_path(path), *sub_quest->dialog());
        }
    }
    // True says that the document was gone through, not that any text was found.
    return true;
}

bool read_quest_texts(const std::string& document_path, const std::string& prefix, QuestRegistry& registry) {
    xml::XmlNodeReader document;
    if (!document.load(document_path))
        return false;
    return read_quest_texts(document, prefix, registry);
}

// ---- writing ----

void write_question_texts(xml::XmlNodeReader& document, const std::string& question_path,
                          const QuestDialogQuestion& question) {
    document.set_attribute(question_path, "text", question.phrase().text);
    for (std::size_t j = 0; j < question.answer_count(); ++j) {
        const QuestDialogAnswer& answer = *question.answer(j);
        const std::string path = answer_text_path(question_path, j);
        // Empty texts are written like any others, so on the next reading they replace a text
        // instead of leaving it as it was.
        document.set_attribute(path, "text", answer.text());
        if (answer.dialog())
            write_dialog_texts(document, path, *answer.dialog());
    }
}

void write_dialog_texts(xml::XmlNodeReader& document, const std::string& dialog_path, const QuestDialog& dialog) {
    for (std::size_t i = 0; i < dialog.size(); ++i) {
        if (const QuestDialogPhrase* phrase = dialog.phrase(i)) {
            document.set_attribute(phrase_text_path(dialog_path, i), "text", phrase->text);
        } else if (const QuestDialogQuestion* question = dialog.question(i)) {
            write_question_texts(document, question_text_path(dialog_path), *question);
        }
    }
}

bool write_quest_texts(const std::string& document_path, const std::string& prefix, const QuestRegistry& registry) {
    xml::XmlNodeReader document;
    // Saving a document that could not be read whole would drop everything it holds.
    if (!document.load(document_path) && platform::exists(document_path))
        return false;
    // Emptying the node removes texts of quests, sub-quests and steps the registry no longer has.
    // Only this subtree is touched, so the rest of the document, such as texts under another
    // prefix, is saved as it was read. If the node does not exist, there is nothing to empty.
    if (const xml::NodePtr node = document.find_node(prefix.empty() ? "quests" : prefix)) {
        node->attributes.clear();
        node->children.clear();
        node->text.clear();
    }
    for (const auto& [name, quest] : registry.items()) {
        const std::string quest_path = quest_text_path(prefix, name);
        document.set_attribute(quest_path, "header", quest->header());
        for (const auto& [sub_name, sub_quest] : quest->sub_quests()) {
            const std::string path = sub_quest_text_path(quest_path, sub_name);
            document.set_attribute(path, "header", sub_quest->header());
            if (sub_quest->dialog())
                write_dialog_texts(document, dialog_text_path(path), *sub_quest->dialog());
        }
    }
    return document.save(document_path);
}

}  // namespace tovek::tandry::quests
