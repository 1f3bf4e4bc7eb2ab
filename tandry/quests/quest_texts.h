#pragma once
// The texts of a town's quests live in the language document, apart from the quest document,
// addressed by paths built from quest, sub-quest and step names and positions. Under the
// prefix "root/quests/location_1":
//
//     root/quests/location_1/quests/q1/@header                          quest header
//     .../quests/q1/sub_quests/intro/@header                            sub-quest header
//     .../sub_quests/intro/dialog/phrase_2/@text                        phrase of step 2
//     .../sub_quests/intro/dialog/question/@text                        question of a step
//     .../dialog/question/answer_1/@text                                its first answer
//     .../dialog/question/answer_1/phrase_1/@text                       nested dialogue of it
//
// Steps are numbered from 1 counting phrases and questions alike; all questions of one
// dialogue share the one "question" node. An empty prefix gives paths from "quests/".
#include <cstddef>
#include <string>

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::tandry::quests {

class QuestDialog;
class QuestDialogQuestion;
class QuestRegistry;

std::string quest_text_path(const std::string& prefix, const std::string& quest_name);
std::string sub_quest_text_path(const std::string& quest_path, const std::string& sub_quest_name);
std::string dialog_text_path(const std::string& sub_quest_path);
// step counts from 0.
std::string phrase_text_path(const std::string& dialog_path, std::size_t step);
std::string question_text_path(const std::string& dialog_path);
// answer counts from 0; the path also serves as the answer's nested dialogue path.
std::string answer_text_path(const std::string& question_path, std::size_t answer);

// Takes every text the document has for the registry's quests; a missing one leaves the text
// as it is. False (nothing changed) when the document cannot be read.
[[nodiscard]] bool read_quest_texts(const std::string& document_path, const std::string& prefix, QuestRegistry& registry);
[[nodiscard]] bool read_quest_texts(const xml::XmlNodeReader& document, const std::string& prefix, QuestRegistry& registry);
void read_dialog_texts(const xml::XmlNodeReader& document, const std::string& dialog_path, QuestDialog& dialog);
void read_question_texts(const xml::XmlNodeReader& document, const std::string& question_path,
                         QuestDialogQuestion& question);

// Rebuilds the texts under the prefix from the registry (the prefix node is emptied first;
// with an empty prefix, the top-level "quests" node) and saves the document. A file that
// exists but cannot be read is left alone. Whether the document was saved.
bool write_quest_texts(const std::string& document_path, const std::string& prefix, const QuestRegistry& registry);
void write_dialog_texts(xml::XmlNodeReader& document, const std::string& dialog_path, const QuestDialog& dialog);
void write_question_texts(xml::XmlNodeReader& document, const std::string& question_path,
                          const QuestDialogQuestion& question);

}  // namespace tovek::tandry::quests
