/*
 * Holds the steps of a dialogue and passes them to the game. visit() reports one step to the
 * dialogue events; for a question, is_active() tells whether an answer is offered and
 * run_actions() carries out its commands. Both reach the sub-quest through the answer's back
 * pointer to its question.
 */
#include "tandry/quests/quest_dialog.h"

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_events.h"

namespace tovek::tandry::quests {

// ---- QuestDialogQuestion ----

QuestDialogQuestion::QuestDialogQuestion(SubQuest* sub_quest, QuestDialogPhrase phrase)
    : sub_quest_(sub_quest), phrase_(std::move(phrase)) {}

QuestDialogAnswer* QuestDialogQuestion::answer(std::size_t index) const {
    return index < answers_.size() ? answers_[index].get() : nullptr;
}

void QuestDialogQuestion::add_answer(std::shared_ptr<QuestDialogAnswer> answer) {
    if (answer)
        answers_.push_back(std::move(answer));
}

// ---- QuestDialogAnswer ----

namespace {

SubQuest* sub_quest_of(const QuestDialogQuestion* question) { return question ? question->sub_quest() : nullptr; }

}  // namespace

QuestDialogAnswer::QuestDialogAnswer(QuestDialogQuestion* question, std::wstring text)
    : question_(question), text_(std::move(text)) {}

bool QuestDialogAnswer::is_active(QuestsEvents& events) const {
    const SubQuest* sub_quest = sub_quest_of(question_);
    // Stays null when the answer has no question or the question no sub-quest; the conditions are
    // then tested with a null quest.
    const Quest* quest = sub_quest ? sub_quest->quest() : nullptr;
    for (const QuestCommand& condition : conditions_) {
        if (!quest_condition_holds(quest, events, condition))
            return false;
    }
    return true;
}

void QuestDialogAnswer::run_actions(QuestsEvents& events) const {
    SubQuest* sub_quest = sub_quest_of(question_);
    for (const QuestCommand& action : actions_) {
        // The sub-quest gets each action first, and the game receives those it does not take.
        // Without a sub-quest, built-in actions are dropped instead of being handed to the game,
        // which gets only the others.
        if (sub_quest) {
            if (!sub_quest->builtin_action(events, action))
                events.on_action(action);
        } else if (!is_builtin_action(action.name)) {
            events.on_action(action);
        }
    }
}

// ---- QuestDialog ----

QuestDialogPhrase* QuestDialog::phrase(std::size_t index) const {
    return index < items_.size() ? items_[index].phrase.get() : nullptr;
}

QuestDialogQuestion* QuestDialog::question(std::size_t index) const {
    return index < items_.size() ? items_[index].question.get() : nullptr;
}

void QuestDialog::add_phrase(const QuestDialogPhrase& phrase) {
    items_.push_back(QuestDialogItem{std::make_shared<QuestDialogPhrase>(phrase), nullptr});
}

void QuestDialog::add_question(std::shared_ptr<QuestDialogQuestion> question) {
    // A null question would make a step with neither kind set, so it is ignored and the dialogue
    // keeps its size.
    if (question)
        items_.push_back(QuestDialogItem{nullptr, std::move(question)});
}

void QuestDialog::visit(QuestDialogEvents& events, std::size_t index) const {
    if (index >= items_.size())
        return;
    const QuestDialogItem& item = items_[index];
    if (item.phrase) {
        events.on_phrase(*item.phrase);
    } else if (item.question) {
        events.on_question(*item.question);
    }
}

}  // namespace tovek::tandry::quests
