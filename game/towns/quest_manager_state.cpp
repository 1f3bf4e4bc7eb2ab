// The quest manager's farm snapshot ("store_state", "restore_state") and its saved record.
#include <ostream>

#include "foundation/log.h"
#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "game/towns/quest_manager.h"
#include "game/towns/town.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/zeda/zeda.h"
#include "tandry/quests/quest.h"
#include "tandry/quests/quest_registry.h"

namespace tovek::harvora {

using tandry::quests::Quest;
using tandry::quests::SubQuest;

namespace {

// holder -> (quest -> names of its offered sub-quests, written in document order)
using SavedOffers = std::map<std::string, std::map<std::string, std::list<std::string>>>;

// The cast gives null both when no farm is current and when the current site is not a Zeda, so
// callers must test the result. The raw pointer takes no ownership.
Zeda* farm_of(Game& game) { return dynamic_cast<Zeda*>(game.current_zeda().get()); }

// The count goes first because read_bits needs it to know how many bools follow.
void write_bits(io::OStream& out, const std::vector<bool>& bits) {
    out << static_cast<std::int32_t>(bits.size());
    for (const bool bit : bits)
        out << bit;
}

bool read_bits(io::IStream& in, std::vector<bool>& bits) {
    bits.clear();
    std::int32_t count = 0;
    // A refused count ends the read before any bit is taken, leaving the list empty.
    if (!read_record_count(in, "answer bit count", QuestManager::max_entries, 1, count, true))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        bool bit = false;
        in >> bit;
        // Checked after each bit, so a record that ends early stops the loop at once instead of
        // filling the list with false up to the announced count.
        if (in.failed())
            return false;
        bits.push_back(bit);
    }
    return true;
}

void write_sub_quest_snapshot(io::OStream& out, const SubQuestSnapshot& entry) {
    // The leading 0 is the version that read_sub_quest_snapshot checks before it reads the name
    // and the bits.
    out << std::int32_t{0} << entry.name;
    write_bits(out, entry.answers);
}

bool read_sub_quest_snapshot(io::IStream& in, SubQuestSnapshot& entry) {
    std::int32_t version = 0;
    if (!read_record_version(in, "sub-quest snapshot", 0, version))
        return false;
    in >> entry.name;
    return !in.failed() && read_bits(in, entry.answers);
}

bool read_snapshot(io::IStream& in, QuestManager::Snapshot& snapshot) {
    // Filled in place, so after a failed read it may hold the quests read so far;
    // read_quest_manager passes a local and drops it in that case.
    snapshot.clear();
    std::int32_t quests = 0;
    if (!read_record_count(in, "snapshot quest count", QuestManager::max_entries, 4, quests, false))
        return false;
    for (std::int32_t i = 0; i < quests; ++i) {
        std::string quest;
        std::int32_t count = 0;
        in >> quest;
        if (in.failed() || !read_record_count(in, "snapshot sub-quest count", QuestManager::max_entries, 4, count, false))
            return false;
        // Creating the entry before the loop keeps a quest with a count of 0 as an empty map. A
        // quest name that occurs twice adds to the same map.
        auto& entries = snapshot[quest];
        for (std::int32_t k = 0; k < count; ++k) {
            std::string name;
            SubQuestSnapshot entry;
            in >> name;
            if (in.failed() || !read_sub_quest_snapshot(in, entry))
                return false;
            // For a repeated sub-quest name the later entry wins.
            entries.insert_or_assign(std::move(name), std::move(entry));
        }
    }
    return true;
}

void write_zeda_snapshot(io::OStream& out, const ZedaSnapshot& snapshot) {
    // The order of the fields is the format, and read_zeda_snapshot must take them in the same
    // order. A field added here also needs a higher version and a version test in the reader, as
    // the water and manual work flags have.
    out << QuestManager::zeda_snapshot_version << snapshot.stored << snapshot.barrels << snapshot.max_barrels
        << snapshot.boxes << snapshot.max_boxes << snapshot.has_well << snapshot.can_buy_well
        << snapshot.buy_water_enabled << snapshot.manual_work_enabled << snapshot.money << snapshot.installed_ridges
        << snapshot.ridges << snapshot.pests_key << snapshot.names << snapshot.helper;
    // No count precedes these flags: the reader takes as many as its own array holds, so the
    // array's length is part of the format.
    for (const bool enabled : snapshot.zeda_enabled)
        out << enabled;
    for (const bool enabled : snapshot.town_enabled)
        out << enabled;
}

bool read_zeda_snapshot(io::IStream& in, ZedaSnapshot& snapshot) {
    std::int32_t version = 0;
    if (!read_record_version(in, "farm snapshot", QuestManager::zeda_snapshot_version, version))
        return false;
    // Reading into a local leaves the caller's snapshot unchanged when the stream fails halfway.
    ZedaSnapshot read;
    in >> read.stored >> read.barrels >> read.max_barrels >> read.boxes >> read.max_boxes >> read.has_well >>
        read.can_buy_well;
    // Records of version 0 do not hold these two flags; they keep the defaults of ZedaSnapshot,
    // and the next value in the stream is the money.
    if (version > 0)
        in >> read.buy_water_enabled >> read.manual_work_enabled;
    in >> read.money >> read.installed_ridges >> read.ridges >> read.pests_key >> read.names >> read.helper;
    for (bool& enabled : read.zeda_enabled)
        in >> enabled;
    for (bool& enabled : read.town_enabled)
        in >> enabled;
    if (in.failed())
        return false;
    snapshot = std::move(read);
    return true;
}

}  // namespace

// Records the present state for a later restore_state. There is one snapshot, so a second call
// before the restore overwrites the first.
void QuestManager::store_state() {
    Game& world = game();
    ZedaSnapshot& kept = zeda_snapshot_;
    // Set even when no farm is current, since the money, the helper and the open locations are
    // kept in that case too.
    kept.stored = true;
    if (Zeda* farm = farm_of(world)) {
        kept.barrels = farm->water_storage().barrel_count();
        kept.max_barrels = farm->water_storage().max_barrels();
        kept.boxes = farm->product_storage().box_count();
        kept.max_boxes = farm->product_storage().max_boxes();
        kept.has_well = farm->has_well();
        kept.can_buy_well = farm->can_buy_well();
        kept.buy_water_enabled = farm->buy_water_enabled();
        kept.manual_work_enabled = farm->manual_work_enabled();
        kept.installed_ridges = farm->installed_ridge_count();
        kept.ridges = farm->ridge_count();
        kept.pests_key = farm->bug_arriver().pests_key();
    }
    kept.money = world.money();
    // Only whether there is a helper is kept; restore_state hires one again rather than bringing
    // back the same object.
    kept.helper = world.helper() != nullptr;
    // Slot i of both flag arrays belongs to snapshot_locations[i], here and in restore_state, so
    // reordering the locations would change the meaning of saved snapshots.
    for (std::size_t i = 0; i < snapshot_locations.size(); ++i) {
        kept.zeda_enabled[i] = world.zeda_enabled(snapshot_locations[i]);
        kept.town_enabled[i] = world.town_enabled(snapshot_locations[i]);
    }
}

// Puts back what store_state kept, once. With nothing stored it instead opens the locations, sets
// both storage limits to 3 and hires a helper, leaving the money, ridges and stored amounts alone.
void QuestManager::restore_state() {
    Game& world = game();
    Zeda* farm = farm_of(world);
    if (!zeda_snapshot_.stored) {
        // Nothing lent: every location opens.
        if (farm != nullptr) {
            farm->product_storage().set_max_boxes(3);
            farm->water_storage().set_max_barrels(3);
        }
        for (const char* location : snapshot_locations)
            world.enable_zeda(location);
        for (const char* location : snapshot_locations)
            world.enable_town(location);
        hire_helper(world, "restore_state");
        if (farm != nullptr) {
            farm->set_can_buy_well(true);
            farm->bug_arriver().set_pests_key("");
        }
        return;
    }
    // Clearing the flag uses the snapshot up: another call without a new store_state takes the
    // branch above. The other fields stay readable through the reference below, which is no copy.
    zeda_snapshot_.stored = false;
    const ZedaSnapshot& kept = zeda_snapshot_;
    if (farm != nullptr) {
        farm->water_storage().set_barrels(kept.barrels);
        farm->water_storage().set_max_barrels(kept.max_barrels);
        farm->product_storage().set_boxes(kept.boxes);
        farm->product_storage().set_max_boxes(kept.max_boxes);
        if (kept.has_well)
            farm->add_well();
        else
            farm->remove_well();
        farm->set_can_buy_well(kept.can_buy_well);
        farm->set_buy_water_enabled(kept.buy_water_enabled);
        farm->set_manual_work_enabled(kept.manual_work_enabled);
    }
    world.set_money(kept.money);
    if (farm != nullptr) {
        // The snapshot holds the installed ridges and the total, while the second argument is the
        // rest: 4 installed of 6 gives set_ridges(4, 2).
        farm->set_ridges(kept.installed_ridges, kept.ridges - kept.installed_ridges);
        farm->bug_arriver().set_pests_key(kept.pests_key);
    }
    if (kept.helper)
        hire_helper(world, "restore_state");
    else
        world.set_helper(nullptr);
    // These loops only enable. A location whose flag is false is left as it is, not closed.
    for (std::size_t i = 0; i < snapshot_locations.size(); ++i)
        if (kept.zeda_enabled[i])
            world.enable_zeda(snapshot_locations[i]);
    for (std::size_t i = 0; i < snapshot_locations.size(); ++i)
        if (kept.town_enabled[i])
            world.enable_town(snapshot_locations[i]);
}

void write_quest_manager(io::OStream& out, const QuestManager& manager) {
    SavedOffers offers;
    // Offers are pointers in memory, so they are saved as holder, quest name and sub-quest name,
    // which the reader can look up again. A holder with an empty set gets no entry, because the
    // map is touched only in the inner loop.
    for (const auto& [holder, offered] : manager.holder_sub_quests_)
        for (const SubQuest* sub_quest : offered)
            offers[holder][sub_quest->quest()->name()].push_back(sub_quest->name());
    // The 0 after the version fills a slot that the reader takes into an unused variable; dropping
    // it would shift the values after it.
    out << QuestManager::record_version << std::int32_t{0} << manager.holder_names_ << offers << manager.delay_starts_
        << manager.enabled_quests_ << manager.changed_;
    // Laid out for read_snapshot: the quest count, then per quest its name and entry count, then
    // per entry its key and record.
    out << static_cast<std::int32_t>(manager.snapshot_.size());
    for (const auto& [quest, entries] : manager.snapshot_) {
        out << quest << static_cast<std::int32_t>(entries.size());
        for (const auto& [name, entry] : entries) {
            out << name;
            write_sub_quest_snapshot(out, entry);
        }
    }
    // Stays last: a record of version 0 ends before it, and the reader skips it by the version
    // alone.
    write_zeda_snapshot(out, manager.zeda_snapshot_);
}

// Reads everything into locals and assigns them only at the end, so a failed read leaves the
// manager as it was. Nothing is returned; Town::read learns of a failure from the stream.
void read_quest_manager(io::IStream& in, QuestManager& manager) {
    std::int32_t version = 0;
    if (!read_record_version(in, "quest manager", QuestManager::record_version, version))
        return;
    std::int32_t unused = 0;
    std::set<std::string> holder_names;
    SavedOffers offers;
    std::map<std::string, std::int32_t> delay_starts;
    std::list<std::string> enabled_quests;
    bool changed = false;
    in >> unused >> holder_names >> offers >> delay_starts >> enabled_quests >> changed;
    if (in.failed())
        return;
    QuestManager::Snapshot snapshot;
    if (!read_snapshot(in, snapshot))
        return;
    ZedaSnapshot zeda_snapshot;
    // For version 0 the default snapshot stays and replaces the manager's old one below.
    if (version > 0 && !read_zeda_snapshot(in, zeda_snapshot))
        return;

    // The saved offers point into the registry as the document rebuilt it.
    std::map<std::string, QuestManager::SubQuestSet> resolved;
    for (const auto& [holder, quests] : offers) {
        for (const auto& [quest_name, names] : quests) {
            // When the quest itself is gone this is null, and each of its saved sub-quest names is
            // warned about and dropped singly.
            const Quest* quest = manager.quests().find(quest_name);
            for (const std::string& name : names) {
                SubQuest* sub_quest = quest != nullptr ? quest->sub_quest(name) : nullptr;
                if (sub_quest == nullptr) {
                    warning_log.default_stream()
                        << "The saved town '" << manager.town()->name() << "' offers the sub-quest '" << name
                        << "' of the quest '" << quest_name << "', which its quest document no longer has; dropped"
                        << std::endl;
                    continue;
                }
                // The holder's entry appears with its first resolved offer, so a missing entry
                // means none was left. A holder with two offers, one of them gone, stays with the
                // other; with both gone, its name is erased below.
                resolved[holder].insert(sub_quest);
            }
        }
    }
    // A holder left without offers leaves both the offers and the names.
    for (const auto& [holder, quests] : offers)
        if (!resolved.count(holder))
            holder_names.erase(holder);

    // From here on no step can reject the record, so the fields change together.
    manager.holder_names_ = std::move(holder_names);
    manager.holder_sub_quests_ = std::move(resolved);
    manager.delay_starts_ = std::move(delay_starts);
    manager.enabled_quests_ = std::move(enabled_quests);
    manager.changed_ = changed;
    manager.snapshot_ = std::move(snapshot);
    manager.zeda_snapshot_ = std::move(zeda_snapshot);
}

}  // namespace tovek::harvora
