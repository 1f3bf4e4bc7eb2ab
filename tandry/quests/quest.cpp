/*
 * Runs the built-in quest actions and the built-in condition, and passes other commands to the
 * QuestsEvents listener. Sub-quests are found by name through their quest, and enabling or
 * disabling one here means announcing it to the listener, not changing a flag. A quest holds back
 * its starting sub-quests as pending names until check_enable() finds its conditions met. Places
 * handed out on insertion give sub-quests a stable order independent of their addresses.
 */
#include "tandry/quests/quest.h"

#include <algorithm>

#include "foundation/code_page.h"
#include "tandry/quests/quest_dialog.h"
#include "tandry/quests/quest_events.h"
#include "tandry/quests/quest_registry.h"

namespace tovek::tandry::quests {

// These names must match the branches of SubQuest::builtin_action(): a name added in one place
// only would make is_builtin_action() disagree with what is run.
const std::vector<std::string>& builtin_action_names() {
    static const std::vector<std::string> names{"enable_sub_quest",    "disable_sub_quest", "next_sub_quest",
                                                "open_next_sub_quest", "set_detail",        "set_quest_status"};
    return names;
}

bool is_builtin_action(const std::string& name) {
    const auto& names = builtin_action_names();
    return std::find(names.begin(), names.end(), name) != names.end();
}

// ---- SubQuest ----

SubQuest::SubQuest(Quest* quest, std::string name) : quest_(quest), name_(std::move(name)) {}

void SubQuest::run_actions(QuestsEvents& events) {
    // The loop walks the live list, so nothing called from here may add actions to this sub-quest
    // while it runs.
    for (const QuestCommand& action : actions_) {
        if (!builtin_action(events, action))
            events.on_action(action);
    }
}

// The result says whether the name was recognised, not whether anything happened. A known action
// with a missing parameter or an unknown target still returns true, which keeps run_actions() from
// passing it to the listener.
bool SubQuest::builtin_action(QuestsEvents& events, const QuestCommand& command) {
    const auto in_quest = [this](const std::string& name) { return quest_ ? quest_->sub_quest(name) : nullptr; };
    // Looked up again by name: the sub-quest the quest holds under it now.
    const auto disable_running = [&] {
        if (SubQuest* running = in_quest(name_))
            events.on_sub_quest_disabled(running);
    };
    std::string value;
    if (command.name == "enable_sub_quest") {
        if (command.get_string("name", value)) {
            if (SubQuest* target = in_quest(value))
                events.on_sub_quest_enabled(target);
        }
    } else if (command.name == "disable_sub_quest") {
        if (command.get_string("name", value)) {
            // An empty name stands for the running sub-quest; a name that is absent altogether
            // disables nothing.
            if (SubQuest* target = value.empty() ? in_quest(name_) : in_quest(value))
                events.on_sub_quest_disabled(target);
        }
    } else if (command.name == "next_sub_quest" || command.name == "open_next_sub_quest") {
        // The successor is announced before the running sub-quest is disabled. The running one is
        // disabled even if no sub-quest has the given name, but not if the name parameter is
        // missing.
        if (command.get_string("name", value)) {
            if (SubQuest* target = in_quest(value)) {
                events.on_sub_quest_enabled(target);
                if (command.name == "open_next_sub_quest")
                    target->set_opened(true);
            }
            disable_running();
        }
    } else if (command.name == "set_detail") {
        if (command.get_string("text", value) && quest_) {
            std::wstring detail;
            // Empty text skips the conversion and leaves detail empty, so the action can be used
            // to clear the quest's detail.
            if (!value.empty())
                multibyte_to_wide(value.c_str(), static_cast<int>(value.size()), detail);
            quest_->set_detail(std::move(detail));
        }
    } else if (command.name == "set_quest_status") {
        if (command.get_string("status", value) && quest_) {
            // Only "done" also disables the running sub-quest, and the status is set first, so the
            // listener already sees the quest as done. Any other word than "done" or "none"
            // changes nothing.
            if (value == "done") {
                quest_->set_status(QuestStatus::done);
                disable_running();
            } else if (value == "none") {
                quest_->set_status(QuestStatus::none);
            }
        }
    } else {
        return false;
    }
    return true;
}

// ---- Quest ----

Quest::Quest(QuestRegistry* registry, std::string name) : registry_(registry), name_(std::move(name)) {}

SubQuest* Quest::sub_quest(const std::string& name) const {
    const auto found = sub_quests_.find(name);
    return found != sub_quests_.end() ? found->second.get() : nullptr;
}

void Quest::add_sub_quest(std::shared_ptr<SubQuest> sub_quest) {
    if (!sub_quest)
        return;
    sub_quest->quest_ = this;
    // The counter never goes back, so a replacement moves to the end: with A at 0 and B at 1,
    // adding a new A gives it 2.
    sub_quest->place_ = next_place_++;
    const std::string name = sub_quest->name();
    sub_quests_[name] = std::move(sub_quest);
}

// The start lists keep the name; check_enable() passes over names that have no sub-quest.
void Quest::remove_sub_quest(const std::string& name) { sub_quests_.erase(name); }

void Quest::add_enabled_sub_quest(const std::string& name) {
    // Removing first keeps the name single in each list and moves a repeated one to the end.
    remove_enabled_sub_quest(name);
    enabled_sub_quests_.push_back(name);
    pending_sub_quests_.push_back(name);
}

void Quest::remove_enabled_sub_quest(const std::string& name) {
    enabled_sub_quests_.remove(name);
    pending_sub_quests_.remove(name);
}

void Quest::check_enable(QuestsEvents& events) {
    // Once enabled, a quest is not announced again by later calls. A quest without conditions
    // passes the loop at once and is enabled on the first call.
    if (enabled_)
        return;
    for (const QuestCommand& condition : enable_conditions_) {
        if (!quest_condition_holds(this, events, condition))
            return;
    }
    events.on_quest_enabled(this);
    // The listener may touch the quest while it hears the announcements.
    const std::list<std::string> pending = pending_sub_quests_;
    for (const std::string& name : pending) {
        // Looked up at its turn, so a sub-quest removed by the listener during an earlier
        // announcement is skipped.
        if (SubQuest* found = sub_quest(name))
            events.on_sub_quest_enabled(found);
    }
    // Clears the live list, not the copy, so names added by the listener during the announcements
    // go too. The enabled flag follows last; until then enabled() answers false to the listener.
    pending_sub_quests_.clear();
    enabled_ = true;
}

bool Quest::builtin_condition(const QuestCommand& command, bool& result) const {
    if (command.name != builtin_condition_name)
        return false;
    // From here on the command counts as built in, so an unknown quest, a missing parameter or an
    // unfamiliar status gives false as the answer. For other commands result is left untouched.
    result = false;
    std::string name;
    std::string status;
    if (command.get_string("name", name) && command.get_string("status", status) && registry_) {
        if (const Quest* named = registry_->find(name)) {
            if (status == "done") {
                result = named->status() == QuestStatus::done;
            } else if (status == "none") {
                result = named->status() == QuestStatus::none;
            }
        }
    }
    return true;
}

void Quest::restore_state(const Quest& saved) {
    // Lists compare in order: a start list of a, b does not match b, a, and then the pending names
    // built for this quest stay.
    if (saved.enabled_sub_quests_ == enabled_sub_quests_)
        pending_sub_quests_ = saved.pending_sub_quests_;
    status_ = saved.status_;
    enabled_ = saved.enabled_;
}

bool DocumentOrder::operator()(const SubQuest* a, const SubQuest* b) const {
    const Quest* quest_a = a->quest();
    const Quest* quest_b = b->quest();
    const auto quest_key = [](const Quest* quest) { return quest ? quest->place() : 0u; };
    // The quest decides first: place 5 in quest 0 comes before place 2 in quest 1. A sub-quest
    // without a quest is ranked as if its quest had place 0. These places must not change while a
    // sub-quest stands in a set sorted this way, or lookups in it would fail.
    if (quest_key(quest_a) != quest_key(quest_b))
        return quest_key(quest_a) < quest_key(quest_b);
    if (a->place() != b->place())
        return a->place() < b->place();
    if (quest_a && quest_b && quest_a->name() != quest_b->name())
        return quest_a->name() < quest_b->name();
    return a->name() < b->name();
}

bool quest_condition_holds(const Quest* quest, QuestsEvents& events, const QuestCommand& command) {
    bool result = false;
    if (quest) {
        if (!quest->builtin_condition(command, result))
            result = events.check_condition(command);
    } else if (command.name != builtin_condition_name) {
        result = events.check_condition(command);
    }
    return result;
}

}  // namespace tovek::tandry::quests
