// The farm's bugs: making them for the waves, the quest items they drop, the player's hits.
#include <algorithm>
#include <cmath>
#include <ostream>

#include "foundation/log.h"
#include "game/world/events_broadcaster.h"
#include "game/world/game.h"
#include "game/world/item_kinds.h"
#include "game/zeda/drop_bug_item_controller.h"
#include "game/zeda/helper.h"
#include "game/zeda/path_search.h"
#include "game/zeda/path_walk.h"
#include "game/zeda/zeda.h"
#include "platform/message_box.h"

namespace tovek::harvora {

namespace {

// A dropped quest item keeps this square free around it, and lands within this many cells.
constexpr std::int32_t dropped_item_radius = 20;
constexpr std::int32_t dropped_item_range = 3;

float distance_to(const Bug& bug, const math::Point2I& point) {
    const float dx = bug.position().x - static_cast<float>(point.x);
    const float dy = bug.position().y - static_cast<float>(point.y);
    return std::sqrt(dx * dx + dy * dy);
}

// The bound is strict: with a click radius of 5 and the bug at (10, 10), the point (13, 14) lies
// exactly 5 away and misses.
bool within_reach(const Bug& bug, const math::Point2I& point) {
    return static_cast<float>(bug.click_radius()) > distance_to(bug, point);
}

}  // namespace

bool Zeda::spawn_bug(const std::string& type, const math::Point2I& point) {
    auto bug =
        std::make_shared<Bug>(type, math::Point2F(static_cast<float>(point.x), static_cast<float>(point.y)), this);
    // A bug whose init throws is logged and shown to the player; it never enters bugs_, and the
    // caller gets false.
    try {
        bug->init();
    } catch (const std::exception& failure) {
        warning_log.default_stream() << "Bug \"" << type << "\": " << failure.what() << std::endl;
        platform::show_message_box("Error", "Can't init bug: " + type, platform::MessageBoxButtons::Ok,
                                   platform::MessageBoxIcon::Information);
        return false;
    }
    bugs_.push_back(std::move(bug));
    return true;
}

void Zeda::drop_bug_items(const std::vector<std::string>& items, const math::Point2I& point) {
    for (const std::string& name : items) {
        if (!game_.bug_item_enabled(name))
            continue;
        auto item = std::make_shared<QuestItem>(name);
        WayMap::NodeIndex spot;
        // An item with no free spot in range is passed over: it gets neither a controller nor an
        // entry in dropped_items_.
        if (!find_free_spot(spot, way_map_, point, dropped_item_radius, dropped_item_range))
            continue;
        const math::Point2I target = way_map_.cell_to_point(spot);
        controllers_.add(std::make_shared<DropBugItemController>(point, target, item));
        // The spot is taken at once, so the search for the next item already sees it. The occupant
        // number is the key by which start_day frees it again.
        dropped_items_[way_map_.add_occupant(target, dropped_item_radius)] = item;
    }
}

// Null when the game's helper is missing, is of another type or belongs to another farm, so
// callers must check the result.
Helper* Zeda::helper() const {
    auto* helper = dynamic_cast<Helper*>(game_.helper());
    return helper && helper->zeda() == this ? helper : nullptr;
}

void Zeda::queue_bug_hint(const Bug& bug) {
    TutorialBalloons& tutorial = game_.tutorial();
    const std::string context = "zeda_" + location_name();
    tutorial.queue_hint(context, "bug");
    tutorial.set_hint_position(context, "bug", rounded_point(bug.position()));
}

void Zeda::whistle_to_helper(const math::Point2I&) {
    Helper* hand = helper();
    if (hand && hand->can_whistle())
        hand->whistle();
}

// Takes the first bug in list order, not the nearest. The list keeps ownership, so the pointer is
// for use only while the bug stays in bugs_.
Bug* Zeda::bug_at(const math::Point2I& point) const {
    for (const std::shared_ptr<Bug>& bug : bugs_) {
        if (within_reach(*bug, point))
            return bug.get();
    }
    return nullptr;
}

// Each bug in reach is hit, not just the first, and the result is true if at least one was,
// whether or not it died. Without a weapon nothing is hit.
bool Zeda::hit_bugs_at(const math::Point2I& point) {
    const Weapon* weapon = game_.weapon();
    if (!weapon)
        return false;
    bool hit = false;
    // A hit may drop items and tell listeners: the list is walked on a copy.
    const std::list<std::shared_ptr<Bug>> bugs = bugs_;
    for (const std::shared_ptr<Bug>& bug : bugs) {
        if (!within_reach(*bug, point))
            continue;
        // The factors multiply: an attack of 10 with skill values 1.5 and 2 gives 30.
        const float damage =
            weapon->attack() * game_.skills().value("attack") * game_.skills().value("attack_specific_" + bug->name());
        bug->hit(damage);
        hit = true;
        // A dead bug is not taken off the list here; that is left to update_field.
        if (bug->is_dead()) {
            game_.events().bug_die(bug.get());
            game_.add_experience(bug->exp());
        }
    }
    return hit;
}

}  // namespace tovek::harvora
