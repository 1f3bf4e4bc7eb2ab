#pragma once
// The quests of one town by name. The town fills it from its quest document, saves its state
// with the game (quest_state.h) and rebuilds it on loading: the saved state first, then the
// document, whose quests take over the state of the saved quests of the same name.
//
//     QuestRegistry registry;
//     registry.load("xml/locations/location_1_quests.xml");
//     registry.check_all(quest_manager);
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::tandry::quests {

class Quest;
class QuestsEvents;

class QuestRegistry {
public:
    using Quests = std::map<std::string, std::shared_ptr<Quest>>;

    QuestRegistry() = default;
    // The quests point back at their registry.
    QuestRegistry(const QuestRegistry&) = delete;
    QuestRegistry& operator=(const QuestRegistry&) = delete;

    // Builds a quest from every child of the document's "quests" element, in document order;
    // each takes over the state of the quest of its name held so far (Quest::restore_state)
    // and replaces it. Quests the document does not name stay. A document that cannot be read,
    // that the XML layer refuses (it logs where) or that has no "quests" element changes
    // nothing. Whether the document was taken.
    bool load(const std::string& path);
    // The same from a document already read; whether it had a "quests" element.
    bool load(const xml::XmlNodeReader& document);

    // Quest::check_enable on every quest in name order.
    void check_all(QuestsEvents& events);
    // Null when there is none of that name.
    Quest* find(const std::string& name) const;
    // No quest but "open_all_locations" is still unfinished with sub-quests to start with.
    bool all_quests_done() const;

    // Stores the quest under its own name (replacing one of that name) and makes this its
    // registry.
    void add(std::shared_ptr<Quest> quest);
    void remove(const std::string& name);
    void clear() { quests_.clear(); }
    const Quests& items() const { return quests_; }

    // The registry as quest XML (quest_xml_writer.h); headers and texts only when asked.
    void write_xml(std::ostream& out, bool with_texts) const;

private:
    Quests quests_;
    // The place (Quest::place) the next quest the registry takes gets.
    std::uint32_t next_place_ = 0;
};

}  // namespace tovek::tandry::quests
