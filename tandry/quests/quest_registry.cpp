/*
 * Turns a quest document into live quests and keeps them in a map by name. The path overload of
 * load reads the file and hands it to the document overload, which parses the elements, carries
 * over held state and ends in add, where a quest gets its registry pointer and place. check_all
 * and all_quests_done then walk that same map.
 */
#include "tandry/quests/quest_registry.h"

#include <vector>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_xml_reader.h"
#include "tandry/xml/xml_node.h"

namespace tovek::tandry::quests {

bool QuestRegistry::load(const std::string& path) {
    xml::XmlNodeReader document;
    return document.load(path) && load(document);
}

bool QuestRegistry::load(const xml::XmlNodeReader& document) {
    const xml::NodePtr top = document.find_node("quests");
    if (!top)
        return false;
    for (const xml::NodePtr& element : top->children) {
        if (!element)
            continue;
        std::shared_ptr<Quest> quest = parse_quest(*element, this);
        // State must move over before add, which replaces the held quest in the map. A name that
        // occurs twice in the document takes the first one's state the same way.
        if (const Quest* held = find(quest->name()))
            quest->restore_state(*held);
        add(std::move(quest));
    }
    return true;
}

void QuestRegistry::check_all(QuestsEvents& events) {
    // The listener may add or drop quests while it hears the announcements.
    std::vector<std::shared_ptr<Quest>> quests;
    quests.reserve(quests_.size());
    for (const auto& entry : quests_)
        quests.push_back(entry.second);
    // The copied pointers keep a quest alive if the listener removes it meanwhile; it is still
    // checked, while one added during the pass waits for the next call.
    for (const auto& quest : quests)
        quest->check_enable(events);
}

Quest* QuestRegistry::find(const std::string& name) const {
    const auto found = quests_.find(name);
    return found != quests_.end() ? found->second.get() : nullptr;
}

bool QuestRegistry::all_quests_done() const {
    for (const auto& [name, quest] : quests_) {
        if (name == "open_all_locations")
            continue;
        // A quest with no status but an empty start list does not count as open, and an empty
        // registry counts as done.
        if (quest->status() == QuestStatus::none && !quest->enabled_sub_quests().empty())
            return false;
    }
    return true;
}

void QuestRegistry::add(std::shared_ptr<Quest> quest) {
    if (!quest)
        return;
    quest->registry_ = this;
    // The counter also moves on when a quest is replaced, and clear does not reset it. Three
    // quests added to a new registry get 0, 1 and 2; reloading them gives 3, 4 and 5.
    quest->place_ = next_place_++;
    const std::string name = quest->name();
    quests_[name] = std::move(quest);
}

void QuestRegistry::remove(const std::string& name) { quests_.erase(name); }

}  // namespace tovek::tandry::quests
