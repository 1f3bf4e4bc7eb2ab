#pragma once
// A quest of a town and its sub-quests. A quest becomes enabled once its enable conditions all
// hold, and then announces the sub-quests it starts with; each sub-quest is offered by one town
// character (its holder), may carry a dialogue, and runs its actions when the dialogue is
// finished. The framework runs six actions and the "quest_status" condition itself and hands
// every other command to the QuestsEvents listener (the game).
//
//     quest.check_enable(listener);       // announces the quest and its start sub-quests once
//     sub_quest->run_actions(listener);   // after the player finished its dialogue
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tandry/quests/quest_command.h"

namespace tovek::io {
class IStream;
}

namespace tovek::tandry::quests {

class Quest;
class QuestDialog;
class QuestRegistry;
class QuestsEvents;

enum class QuestStatus : std::int32_t { none = 0, done = 1 };

class SubQuest {
public:
    SubQuest(Quest* quest, std::string name);
    SubQuest(const SubQuest&) = delete;
    SubQuest& operator=(const SubQuest&) = delete;

    Quest* quest() const { return quest_; }
    const std::string& name() const { return name_; }
    const std::wstring& header() const { return header_; }
    void set_header(std::wstring header) { header_ = std::move(header); }
    const std::string& holder() const { return holder_; }
    void set_holder(std::string holder) { holder_ = std::move(holder); }
    // Set on the sub-quest that open_next_sub_quest enables; never saved.
    bool opened() const { return opened_; }
    void set_opened(bool opened) { opened_ = opened; }
    // Null when the sub-quest has no dialogue.
    QuestDialog* dialog() const { return dialog_.get(); }
    void set_dialog(std::shared_ptr<QuestDialog> dialog) { dialog_ = std::move(dialog); }
    const std::vector<QuestCommand>& actions() const { return actions_; }
    void add_action(QuestCommand action) { actions_.push_back(std::move(action)); }

    // Where the sub-quest stands among its quest's sub-quests: they count up in the order the
    // quest took them, which for a quest read from its document is the document's order.
    std::uint32_t place() const { return place_; }

    // Every action in order: the built-in ones here, the others through the listener.
    void run_actions(QuestsEvents& events);
    // Runs the command when it is one of the built-in actions (whatever its parameters; a
    // missing one makes it do nothing) with this sub-quest as the running one. Whether it was.
    bool builtin_action(QuestsEvents& events, const QuestCommand& command);

private:
    friend class Quest;
    friend void read_sub_quest_state(io::IStream& in, SubQuest& sub_quest);

    Quest* quest_;
    std::uint32_t place_ = 0;
    std::string name_;
    std::wstring header_;
    std::string holder_;
    bool opened_ = false;
    std::shared_ptr<QuestDialog> dialog_;
    std::vector<QuestCommand> actions_;
};

class Quest {
public:
    using SubQuests = std::map<std::string, std::shared_ptr<SubQuest>>;

    Quest(QuestRegistry* registry, std::string name);
    Quest(const Quest&) = delete;
    Quest& operator=(const Quest&) = delete;

    QuestRegistry* registry() const { return registry_; }
    // Where the quest stands in its registry: quests count up in the order the registry took
    // them, which for the quests of a document is the document's order.
    std::uint32_t place() const { return place_; }
    const std::string& name() const { return name_; }
    const std::wstring& header() const { return header_; }
    void set_header(std::wstring header) { header_ = std::move(header); }
    const std::wstring& detail() const { return detail_; }
    void set_detail(std::wstring detail) { detail_ = std::move(detail); }
    bool enabled() const { return enabled_; }
    QuestStatus status() const { return status_; }
    void set_status(QuestStatus status) { status_ = status; }

    const std::vector<QuestCommand>& enable_conditions() const { return enable_conditions_; }
    void add_enable_condition(QuestCommand condition) { enable_conditions_.push_back(std::move(condition)); }
    void clear_enable_conditions() { enable_conditions_.clear(); }

    const SubQuests& sub_quests() const { return sub_quests_; }
    // Null for an unknown name.
    SubQuest* sub_quest(const std::string& name) const;
    // Stores it under its own name (replacing one of that name) and makes this its quest.
    void add_sub_quest(std::shared_ptr<SubQuest> sub_quest);
    void remove_sub_quest(const std::string& name);

    // The sub-quests the quest starts with, and those of them still to be announced.
    const std::list<std::string>& enabled_sub_quests() const { return enabled_sub_quests_; }
    const std::list<std::string>& pending_sub_quests() const { return pending_sub_quests_; }
    // Moves the name to the end of both lists (it stands at most once in each).
    void add_enabled_sub_quest(const std::string& name);
    // Removes every occurrence from both lists.
    void remove_enabled_sub_quest(const std::string& name);

    // Once the enable conditions all hold (checked in order up to the first that does not):
    // announces the quest, then each pending start sub-quest that exists, and becomes enabled.
    void check_enable(QuestsEvents& events);
    // Decides the command when it is the built-in condition "quest_status" (result true when
    // the quest named by "name" of this registry has the status "status", "done" or "none").
    // Whether it was built in; result is written only then (false when it cannot be decided).
    bool builtin_condition(const QuestCommand& command, bool& result) const;

    // Takes over the state of the quest of this name that was held before this one was built
    // from the document: status, enabled flag and progress text, and the pending start list
    // when both start lists are the same.
    void restore_state(const Quest& saved);

private:
    friend class QuestRegistry;
    friend void read_quest_state(io::IStream& in, Quest& quest);

    QuestRegistry* registry_;
    std::uint32_t place_ = 0;
    // The place the next sub-quest the quest takes gets.
    std::uint32_t next_place_ = 0;
    std::string name_;
    std::wstring header_;
    std::wstring detail_;
    bool enabled_ = false;
    QuestStatus status_ = QuestStatus::none;
    std::vector<QuestCommand> enable_conditions_;
    SubQuests sub_quests_;
    std::list<std::string> enabled_sub_quests_;
    std::list<std::string> pending_sub_quests_;
};

// Sub-quests as their town's quest document lists them: by their quest's place in the
// registry, then by their own place in the quest (names break ties between registries). Sets
// of offered sub-quests use it, so that what is offered, saved and played follows the
// document, never the addresses the sub-quests happen to have.
struct DocumentOrder {
    bool operator()(const SubQuest* a, const SubQuest* b) const;
};

// The actions SubQuest::builtin_action runs, and the one built-in condition.
const std::vector<std::string>& builtin_action_names();
bool is_builtin_action(const std::string& name);
inline constexpr const char* builtin_condition_name = "quest_status";

// A condition as the quest (null: none) decides it: the built-in one there, any other through
// the listener. Each condition starts from false.
bool quest_condition_holds(const Quest* quest, QuestsEvents& events, const QuestCommand& command);

}  // namespace tovek::tandry::quests
