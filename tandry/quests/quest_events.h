#pragma once
// The two listeners of the quest framework. QuestsEvents hears what a town's quests announce
// and answers the commands the framework does not run itself (the game's quest manager);
// QuestDialogEvents visits the steps of a dialogue (the dialogue page, the XML writer).
namespace tovek::tandry::quests {

class Quest;
class SubQuest;
class QuestDialogQuestion;
struct QuestCommand;
struct QuestDialogPhrase;

class QuestsEvents {
public:
    virtual ~QuestsEvents() = default;
    // A quest's enable conditions all held.
    virtual void on_quest_enabled(Quest* /*quest*/) {}
    // A sub-quest became available: from the start list of a newly enabled quest, or through
    // enable_sub_quest, next_sub_quest and open_next_sub_quest.
    virtual void on_sub_quest_enabled(SubQuest* /*sub_quest*/) {}
    // Through disable_sub_quest, next_sub_quest, open_next_sub_quest, and set_quest_status "done".
    virtual void on_sub_quest_disabled(SubQuest* /*sub_quest*/) {}
    // An action the framework does not run itself.
    virtual void on_action(const QuestCommand& /*command*/) {}
    // A condition the framework does not decide itself; false unless the listener knows it.
    virtual bool check_condition(const QuestCommand& /*command*/) { return false; }
};

class QuestDialogEvents {
public:
    virtual ~QuestDialogEvents() = default;
    virtual void on_phrase(const QuestDialogPhrase& /*phrase*/) {}
    virtual void on_question(const QuestDialogQuestion& /*question*/) {}
};

}  // namespace tovek::tandry::quests
