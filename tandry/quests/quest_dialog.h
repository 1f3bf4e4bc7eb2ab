#pragma once
// The dialogue of a sub-quest: steps that are each a phrase or a question; a question offers
// answers, and an answer may carry conditions (it is offered only while they hold), actions
// and a nested dialogue of its own. Ownership runs downwards; the back pointers (question to
// sub-quest, answer to question) are plain, the owner outliving what it owns.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "tandry/quests/quest_command.h"

namespace tovek::io {
class IStream;
}

namespace tovek::tandry::quests {

class QuestDialog;
class QuestDialogEvents;
class QuestsEvents;
class SubQuest;

struct QuestDialogPhrase {
    std::string talker;  // the name of the speaker's picture
    std::wstring text;

    friend bool operator==(const QuestDialogPhrase&, const QuestDialogPhrase&) = default;
};

class QuestDialogAnswer;

class QuestDialogQuestion {
public:
    // sub_quest is the sub-quest whose dialogue holds the question, also when the question
    // stands in the nested dialogue of an answer.
    explicit QuestDialogQuestion(SubQuest* sub_quest, QuestDialogPhrase phrase = {});
    QuestDialogQuestion(const QuestDialogQuestion&) = delete;
    QuestDialogQuestion& operator=(const QuestDialogQuestion&) = delete;

    SubQuest* sub_quest() const { return sub_quest_; }
    const QuestDialogPhrase& phrase() const { return phrase_; }
    QuestDialogPhrase& phrase() { return phrase_; }
    void set_phrase(QuestDialogPhrase phrase) { phrase_ = std::move(phrase); }

    std::size_t answer_count() const { return answers_.size(); }
    // Null past the last answer.
    QuestDialogAnswer* answer(std::size_t index) const;
    const std::vector<std::shared_ptr<QuestDialogAnswer>>& answers() const { return answers_; }
    void add_answer(std::shared_ptr<QuestDialogAnswer> answer);
    void clear_answers() { answers_.clear(); }

private:
    SubQuest* sub_quest_;
    QuestDialogPhrase phrase_;
    std::vector<std::shared_ptr<QuestDialogAnswer>> answers_;
};

class QuestDialogAnswer {
public:
    explicit QuestDialogAnswer(QuestDialogQuestion* question, std::wstring text = {});
    QuestDialogAnswer(const QuestDialogAnswer&) = delete;
    QuestDialogAnswer& operator=(const QuestDialogAnswer&) = delete;

    QuestDialogQuestion* question() const { return question_; }
    const std::wstring& text() const { return text_; }
    void set_text(std::wstring text) { text_ = std::move(text); }
    // Null when the answer opens no dialogue.
    QuestDialog* dialog() const { return dialog_.get(); }
    void set_dialog(std::shared_ptr<QuestDialog> dialog) { dialog_ = std::move(dialog); }
    const std::vector<QuestCommand>& actions() const { return actions_; }
    void add_action(QuestCommand action) { actions_.push_back(std::move(action)); }
    // The conditions under which the answer is offered ("active_if").
    const std::vector<QuestCommand>& conditions() const { return conditions_; }
    void add_condition(QuestCommand condition) { conditions_.push_back(std::move(condition)); }

    // Every condition holds, in order up to the first that does not; an answer without
    // conditions is always offered.
    bool is_active(QuestsEvents& events) const;
    // Runs the actions as the sub-quest of the dialogue would run them.
    void run_actions(QuestsEvents& events) const;

private:
    friend void read_answer_state(io::IStream& in, QuestDialogAnswer& answer, int depth);

    QuestDialogQuestion* question_;
    std::wstring text_;
    std::shared_ptr<QuestDialog> dialog_;
    std::vector<QuestCommand> actions_;
    std::vector<QuestCommand> conditions_;
};

// One step: exactly one of the two is set.
struct QuestDialogItem {
    std::shared_ptr<QuestDialogPhrase> phrase;
    std::shared_ptr<QuestDialogQuestion> question;
};

class QuestDialog {
public:
    std::size_t size() const { return items_.size(); }
    // The step's phrase or question; null for the other kind and past the last step.
    QuestDialogPhrase* phrase(std::size_t index) const;
    QuestDialogQuestion* question(std::size_t index) const;
    const std::vector<QuestDialogItem>& items() const { return items_; }

    // Appends a step holding a copy of the phrase.
    void add_phrase(const QuestDialogPhrase& phrase);
    // Appends a step sharing the question.
    void add_question(std::shared_ptr<QuestDialogQuestion> question);
    void clear() { items_.clear(); }

    // Tells the events the step at the index; nothing past the last step.
    void visit(QuestDialogEvents& events, std::size_t index) const;

private:
    std::vector<QuestDialogItem> items_;
};

}  // namespace tovek::tandry::quests
