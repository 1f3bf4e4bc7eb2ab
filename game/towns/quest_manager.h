#pragma once
// The game's side of a town's quests: it hears what the town's quest registry announces, keeps
// the sub-quests each quest giver (holder) offers, runs the game's quest actions (money, items,
// locations, marks, farm equipment, the helper) and answers the game's conditions. It keeps a
// snapshot of the offered sub-quests so the town screen can tell whether anything changed since
// the player left, and a farm snapshot ("store_state" / "restore_state") so a quest can lend
// equipment and take it back. Everything it holds is saved inside the town's record.
//
//     QuestManager& manager = town.quest_manager();
//     manager.refresh();                                  // announces the quests that now hold
//     QuestManager::SubQuestSet offered;                  // in the quest document's order
//     if (manager.holder_sub_quests("farmer", offered)) ...
//
// Record (write_quest_manager): int32 1; int32 0 and the holder names (string set); the offered
// sub-quests as holder -> (quest -> list of sub-quest names, in document order); the
// "day_delay" start days (string -> int32 map); the enabled quests (string list); changed
// (byte); the snapshot (quest -> (sub-quest -> int32 0, name, int32 bit count and a byte per
// bit)); the farm snapshot (int32 1, stored byte, barrels, max barrels, boxes, max boxes, four
// flag bytes, money, installed ridges, ridges, pests key, names (string list), nine flag bytes).
#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tandry/quests/quest.h"
#include "tandry/quests/quest_events.h"

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry::quests {
class QuestRegistry;
struct QuestCommand;
}  // namespace tovek::tandry::quests

namespace tovek::harvora {

class Game;
class Town;

// The four locations whose farms and towns the farm snapshot keeps.
inline constexpr std::array<const char*, 4> snapshot_locations = {"location_1", "location_2", "location_3",
                                                                  "location_4"};

// What "store_state" keeps of the current farm and the game.
struct ZedaSnapshot {
    bool stored = false;
    std::int32_t barrels = 0;
    std::int32_t max_barrels = 0;
    std::int32_t boxes = 0;
    std::int32_t max_boxes = 0;
    bool has_well = false;
    bool can_buy_well = false;
    bool buy_water_enabled = false;
    bool manual_work_enabled = false;
    std::int32_t money = 0;
    std::int32_t installed_ridges = 0;
    std::int32_t ridges = 0;
    std::string pests_key;
    // Never filled; carried in the record.
    std::vector<std::string> names;
    bool helper = false;
    std::array<bool, 4> zeda_enabled{};
    std::array<bool, 4> town_enabled{};

    friend bool operator==(const ZedaSnapshot&, const ZedaSnapshot&) = default;
};

// An offered sub-quest as take_snapshot saw it: one bit per answer of a dialogue that is a
// single question (set when the answer was offered); no bits for any other dialogue.
struct SubQuestSnapshot {
    std::string name;
    std::vector<bool> answers;

    friend bool operator==(const SubQuestSnapshot&, const SubQuestSnapshot&) = default;
};

class QuestManager : public tandry::quests::QuestsEvents {
public:
    // A holder's offered sub-quests, in the order of the town's quest document: the order the
    // town screen offers them in and the saved game lists them in.
    using SubQuestSet = std::set<tandry::quests::SubQuest*, tandry::quests::DocumentOrder>;
    using Snapshot = std::map<std::string, std::map<std::string, SubQuestSnapshot>>;

    static constexpr std::int32_t record_version = 1;
    static constexpr std::int32_t zeda_snapshot_version = 1;
    // Counts above this fail the record.
    static constexpr std::int32_t max_entries = 1000000;
    // "add_items" makes at most this many items at once.
    static constexpr int max_added_items = 10000;

    explicit QuestManager(Town* town);
    QuestManager(const QuestManager&) = delete;
    QuestManager& operator=(const QuestManager&) = delete;

    void on_quest_enabled(tandry::quests::Quest* quest) override;
    void on_sub_quest_enabled(tandry::quests::SubQuest* sub_quest) override;
    void on_sub_quest_disabled(tandry::quests::SubQuest* sub_quest) override;
    void on_action(const tandry::quests::QuestCommand& command) override;
    bool check_condition(const tandry::quests::QuestCommand& command) override;

    // Announces every quest of the town whose enable conditions now hold.
    void refresh();
    // Some offered sub-quest of the holder was opened by "open_next_sub_quest".
    bool has_opened_sub_quest(const std::string& holder) const;
    // Replaces out with the holder's offered sub-quests; false (out untouched) without any.
    bool holder_sub_quests(const std::string& holder, SubQuestSet& out) const;
    const std::map<std::string, SubQuestSet>& all_holder_sub_quests() const { return holder_sub_quests_; }

    // Keeps the offered sub-quests with their offered answers, and clears `changed`.
    void take_snapshot();
    // A sub-quest was offered since the snapshot, or one of the snapshot is gone or now offers
    // an answer it did not (an answer no longer offered is no change). Asks the answers'
    // conditions, so a "day_delay" first asked here starts counting.
    bool state_changed();

    // The farm snapshot: kept from the current farm and the game, and put back (without one
    // kept, every location is opened instead).
    void store_state();
    void restore_state();

    tandry::quests::QuestRegistry& quests() const;
    Town* town() const { return town_; }
    const std::set<std::string>& holder_names() const { return holder_names_; }
    const std::list<std::string>& enabled_quests() const { return enabled_quests_; }
    const ZedaSnapshot& zeda_snapshot() const { return zeda_snapshot_; }
    const Snapshot& snapshot() const { return snapshot_; }
    bool changed() const { return changed_; }
    const std::map<std::string, std::int32_t>& delay_starts() const { return delay_starts_; }

private:
    friend void write_quest_manager(io::OStream& out, const QuestManager& manager);
    friend void read_quest_manager(io::IStream& in, QuestManager& manager);

    Game& game() const;
    // The actions and conditions by name; false for a name the game does not know.
    bool run_action(const tandry::quests::QuestCommand& command);
    bool decide_condition(const tandry::quests::QuestCommand& command, bool& result);

    Town* town_;
    std::list<std::string> enabled_quests_;
    std::set<std::string> holder_names_;
    ZedaSnapshot zeda_snapshot_;
    Snapshot snapshot_;
    bool changed_ = false;
    std::map<std::string, SubQuestSet> holder_sub_quests_;
    std::map<std::string, std::int32_t> delay_starts_;
};

// Hires a new helper for the quest action; without helpers in this build, logs that it cannot.
void hire_helper(Game& game, const std::string& action);

void write_quest_manager(io::OStream& out, const QuestManager& manager);
// Reads into the manager of a town whose registry is already rebuilt: saved sub-quests the
// registry does not know are dropped (and logged). A damaged record (a count
// beyond the data or its cap) fails the stream.
void read_quest_manager(io::IStream& in, QuestManager& manager);

}  // namespace tovek::harvora
