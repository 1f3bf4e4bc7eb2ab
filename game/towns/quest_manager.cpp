/*
 * Keeps the record of which sub-quests are on offer and passes quest commands on to the game. The
 * quest registry reports through the on_ methods, which update the offers by holder; on_action and
 * check_condition hand commands to run_action and decide_condition and report the names these do
 * not know. take_snapshot must come before state_changed, which compares the saved answers with
 * the present ones.
 */
#include "game/towns/quest_manager.h"

#include "game/towns/town.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_registry.h"
#include "tandry/quests/unknown_quest_command.h"

namespace tovek::harvora {

using tandry::quests::Quest;
using tandry::quests::QuestCommand;
using tandry::quests::QuestDialogQuestion;
using tandry::quests::QuestRegistry;
using tandry::quests::SubQuest;

namespace {

// The question of a dialogue that is exactly one question; null for any other dialogue.
const QuestDialogQuestion* single_question(const SubQuest& sub_quest) {
    const auto* dialog = sub_quest.dialog();
    if (dialog == nullptr || dialog->size() != 1)
        return nullptr;
    return dialog->question(0);
}

}  // namespace

QuestManager::QuestManager(Town* town) : town_(town) {}

Game& QuestManager::game() const { return town_->game(); }

QuestRegistry& QuestManager::quests() const { return town_->quests(); }

// Stores the name rather than the pointer, and appends without looking for duplicates.
void QuestManager::on_quest_enabled(Quest* quest) { enabled_quests_.push_back(quest->name()); }

void QuestManager::on_sub_quest_enabled(SubQuest* sub_quest) {
    // The holder's entry is created on its first offer. The map and the set of names must change
    // together, as they do here and in on_sub_quest_disabled.
    holder_sub_quests_[sub_quest->holder()].insert(sub_quest);
    holder_names_.insert(sub_quest->holder());
    changed_ = true;
}

// Removes the holder along with its last sub-quest, so a holder in the map has at least one on
// offer. An unknown holder is ignored.
void QuestManager::on_sub_quest_disabled(SubQuest* sub_quest) {
    const auto found = holder_sub_quests_.find(sub_quest->holder());
    if (found == holder_sub_quests_.end())
        return;
    found->second.erase(sub_quest);
    if (!found->second.empty())
        return;
    // The name must go first: found->first lives inside the map entry that the next line destroys.
    holder_names_.erase(found->first);
    holder_sub_quests_.erase(found);
}

void QuestManager::on_action(const QuestCommand& command) {
    if (!run_action(command))
        tandry::quests::report_unknown_quest_command(tandry::quests::QuestCommandKind::action, command);
}

bool QuestManager::check_condition(const QuestCommand& command) {
    bool result = false;
    // An unknown condition is reported and counts as not met.
    if (!decide_condition(command, result)) {
        tandry::quests::report_unknown_quest_command(tandry::quests::QuestCommandKind::condition, command);
        return false;
    }
    return result;
}

void QuestManager::refresh() { quests().check_all(*this); }

bool QuestManager::has_opened_sub_quest(const std::string& holder) const {
    const auto found = holder_sub_quests_.find(holder);
    if (found == holder_sub_quests_.end())
        return false;
    for (const SubQuest* sub_quest : found->second)
        if (sub_quest->opened())
            return true;
    return false;
}

bool QuestManager::holder_sub_quests(const std::string& holder, SubQuestSet& out) const {
    const auto found = holder_sub_quests_.find(holder);
    if (found == holder_sub_quests_.end())
        return false;
    out = found->second;
    return true;
}

void QuestManager::take_snapshot() {
    snapshot_.clear();
    changed_ = false;
    for (const auto& [holder, offered] : holder_sub_quests_) {
        for (SubQuest* sub_quest : offered) {
            SubQuestSnapshot entry;
            entry.name = sub_quest->name();
            if (const QuestDialogQuestion* question = single_question(*sub_quest)) {
                // Bits are stored in the order of the answers, since state_changed compares them
                // by index.
                for (const auto& answer : question->answers())
                    entry.answers.push_back(answer->is_active(*this));
            }
            snapshot_[sub_quest->quest()->name()][sub_quest->name()] = std::move(entry);
        }
    }
}

bool QuestManager::state_changed() {
    // A new offer settles the matter at once, without asking the answers' conditions.
    if (changed_)
        return true;
    for (const auto& [quest_name, entries] : snapshot_) {
        const Quest* quest = quests().find(quest_name);
        if (quest == nullptr)
            return true;
        for (const auto& [name, entry] : entries) {
            const SubQuest* sub_quest = quest->sub_quest(name);
            if (sub_quest == nullptr || entry.name != sub_quest->name())
                return true;
            const QuestDialogQuestion* question = single_question(*sub_quest);
            if (question == nullptr || question->answer_count() != entry.answers.size())
                return true;
            // Just a step from not offered to offered counts. With saved bits 1, 0, present
            // answers 0, 0 are no change, but 1, 1 are. An answer already offered is not asked
            // again.
            for (std::size_t i = 0; i < entry.answers.size(); ++i)
                if (!entry.answers[i] && question->answer(i)->is_active(*this))
                    return true;
        }
    }
    return false;
}

}  // namespace tovek::harvora
