/*
 * Keeps two schedules of marks ordered by day, one for setting and one for clearing, and plays
 * them onto a game. The constructor hooks updaters to the "marks" lists, and a change to a list
 * rebuilds its schedule. Each mark has an updater of its own for "day", which refiles just that
 * mark. apply() only reads the schedules, so it can be repeated for any day.
 */
#include "game/world/set_mark_by_day.h"

#include <vector>

#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/world/game.h"
#include "tandry/properties/property_manager_registry.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

const char* const set_group = "root/set_mark_by_day/set";
const char* const reset_group = "root/set_mark_by_day/reset";

}  // namespace

SetMarkByDay::SetMarkByDay() {
    // Without language properties both schedules stay empty and apply() changes nothing.
    if (tandry::lang_property_manager() == nullptr)
        return;
    set_properties_ = std::make_unique<tandry::TandryPropertyHolder>(set_group, false);
    reset_properties_ = std::make_unique<tandry::TandryPropertyHolder>(reset_group, false);
    set_properties_->get_string("marks", "",
                                properties::make_property_value_updater<const std::string&>(
                                    [this](const std::string& marks) { rebuild(set_schedule_, set_group, marks); }));
    reset_properties_->get_string(
        "marks", "", properties::make_property_value_updater<const std::string&>([this](const std::string& marks) {
            rebuild(reset_schedule_, reset_group, marks);
        }));
}

SetMarkByDay::~SetMarkByDay() = default;

void SetMarkByDay::rebuild(Schedule& schedule, const std::string& group, const std::string& marks) {
    std::vector<std::string> names;
    properties::split_semicolon_list(names, marks);
    schedule.clear();
    for (const std::string& name : names) {
        auto mark = std::make_shared<MarkData>();
        mark->name = name;
        mark->properties = std::make_shared<tandry::TandryPropertyHolder>(group + "/" + name, false);
        // The updater keeps the mark under its day; it runs at once, before the mark is filed.
        MarkData* record = mark.get();
        // The bare pointer stays good when the mark is refiled, since only the shared_ptr moves
        // between lists and the MarkData keeps its address. The schedule reference is to a member,
        // so it outlives this call.
        record->properties->get_int("day", 0,
                                    properties::make_property_value_updater<int>(
                                        [&schedule, record](int day) { move_mark(schedule, *record, day); }));
        schedule[mark->day].push_back(std::move(mark));
    }
}

// On the updater's first run the mark is in no list, so only its day is stored and rebuild() files
// it. If the day later goes from 5 to 8, the mark is found under 5, taken out and added under 8,
// and day 5 is erased if it is left empty.
void SetMarkByDay::move_mark(Schedule& schedule, MarkData& mark, int day) {
    if (const auto filed = schedule.find(mark.day); filed != schedule.end()) {
        std::list<std::shared_ptr<MarkData>>& list = filed->second;
        for (auto it = list.begin(); it != list.end(); ++it) {
            if (it->get() != &mark)
                continue;
            // This copy keeps the mark alive while its list entry, and perhaps the whole list, is
            // erased.
            std::shared_ptr<MarkData> moved = *it;
            list.erase(it);
            if (list.empty())
                schedule.erase(filed);
            schedule[day].push_back(std::move(moved));
            break;
        }
    }
    // The stored day has to change last, because the search above uses it to find the old list.
    mark.day = day;
}

void SetMarkByDay::apply(Game& game, int day) const {
    // The map is ordered by day, so the first later day ends the pass.
    for (const auto& [when, marks] : set_schedule_) {
        if (when > day)
            break;
        for (const auto& mark : marks)
            game.set_mark(mark->name);
    }
    for (const auto& [when, marks] : reset_schedule_) {
        if (when > day)
            break;
        for (const auto& mark : marks)
            game.reset_mark(mark->name);
    }
    // The day's own entries are played again so that an older clear does not undo them. With a set
    // on day 3 and 5 for one name and a clear on day 4, apply for 5 sets, clears, then sets again.
    // A clear on the same day still wins, as it comes last.
    if (const auto today = set_schedule_.find(day); today != set_schedule_.end())
        for (const auto& mark : today->second)
            game.set_mark(mark->name);
    if (const auto today = reset_schedule_.find(day); today != reset_schedule_.end())
        for (const auto& mark : today->second)
            game.reset_mark(mark->name);
}

}  // namespace tovek::harvora
