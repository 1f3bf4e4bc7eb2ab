/*
 * Plays a farm's bug waves. load binds the location's properties, whose updaters build the wave
 * and group definitions; start_next_wave copies one matching wave into active_, and update uses up
 * that copy, one bug or one step of a pause at a time. The definitions are never consumed, so a
 * wave can come round again, and a live property change reaches a wave only when it is next
 * started. The wave's own timer runs after its last group, and only while the farm has no bugs. A
 * record holds the progress alone, so reading it loads the definitions first.
 */
#include "game/zeda/bug_arriver.h"

#include <algorithm>
#include <cstdio>

#include "foundation/game_random.h"
#include "foundation/object_stream.h"
#include "foundation/value_text.h"
#include "foundation/value_updater.h"
#include "game/world/game.h"
#include "game/world/record_checks.h"
#include "game/zeda/zeda.h"
#include "tandry/properties/tandry_property_holder.h"

namespace tovek::harvora {

namespace {

const char* const arriver_record = "Bug waves";

// "wave.00001": the number in five digits.
std::string numbered(const char* prefix, std::int32_t number) {
    // Sixteen characters hold the longest int, 11 with its sign, and the end mark. Twelve becomes
    // "00012"; a number above 99999 simply takes more digits.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", static_cast<int>(number));
    return std::string(prefix) + digits;
}

}  // namespace

BugArriver::BugArriver(Zeda& farm) : farm_(farm) {}

BugArriver::~BugArriver() {
    // These updaters write into the arrive positions and rebuild the waves, so they must be gone
    // before those lists are.
    position_properties_.reset();
    properties_.reset();
}

std::string BugArriver::group_name() const { return "root/locations/" + farm_.location_name() + "/bug_arriver"; }

void BugArriver::load() {
    position_properties_.reset();
    properties_.reset();
    properties_ = std::make_unique<tandry::TandryPropertyHolder>(group_name(), false);
    position_properties_ = std::make_unique<tandry::TandryPropertyHolder>(group_name() + "/arrive_positions", false);
    // Must come before the counts are read: binding waves_count fills waves_, and a later reset
    // would empty it again.
    reset();
    // The updaters run at once, so reading a count builds its list.
    properties_->get_int("waves_count", 1,
                         properties::make_property_value_updater<int>([this](int count) { build_waves(count); }));
    // The updaters below keep the addresses of these two elements, so the vector must have its
    // full size before they are bound and must not be resized while they live.
    arrive_positions_.assign(2, math::Point2I(0, 0));
    position_properties_->get_point("pos_1", math::Point2I(0, 0),
                                    properties::make_value_updater(&arrive_positions_[0]));
    position_properties_->get_point("pos_2", math::Point2I(0, 0),
                                    properties::make_value_updater(&arrive_positions_[1]));
}

// The active key, next_wave_ and pests_key_ are left alone, so after a load the arriver goes on
// from the same place in the wave order.
void BugArriver::reset() {
    waves_.clear();
    active_.pending.clear();
    arrive_positions_.clear();
    active_.timer = 0.0f;
    groups_released_ = 0;
    current_wave_ = 0;
}

void BugArriver::build_waves(std::int32_t count) {
    waves_.clear();
    // A count of 0 or less builds no waves, and one above max_waves stops at 1000.
    for (std::int32_t i = 1; i <= std::min(count, max_waves); ++i) {
        auto wave = std::make_shared<Wave>();
        const std::string wave_group = group_name() + "/waves/" + numbered("wave.", i);
        wave->properties = std::make_shared<tandry::TandryPropertyHolder>(wave_group, false);
        // The updaters hold this raw pointer. It stays valid while waves_ grows because the vector
        // holds shared pointers and the wave itself never moves.
        Wave* built = wave.get();
        wave->properties->get_string("key", "", properties::make_value_updater(&built->key));
        wave->properties->get_float("delay", 1.0f, properties::make_value_updater(&built->delay));
        // wave_group is captured by value, since the updater can run again long after this loop
        // has ended.
        wave->properties->get_int("groups_count", 1,
                                  properties::make_property_value_updater<int>(
                                      [built, wave_group](int groups) { build_groups(*built, wave_group, groups); }));
        waves_.push_back(std::move(wave));
    }
}

void BugArriver::build_groups(Wave& wave, const std::string& wave_group, std::int32_t count) {
    wave.groups.clear();
    // The cap equals the one read_bug_arriver puts on pending groups, so a started wave never has
    // more groups than a record may hold.
    for (std::int32_t j = 1; j <= std::min(count, max_groups); ++j) {
        auto group = std::make_shared<Group>();
        group->properties =
            std::make_shared<tandry::TandryPropertyHolder>(wave_group + "/" + numbered("group.", j), false);
        Group* built = group.get();
        const auto split_bugs = [built](const std::string& text) {
            properties::split_semicolon_list(built->bugs, text);
        };
        group->properties->get_string("bugs", "",
                                      properties::make_property_value_updater<const std::string&>(split_bugs));
        group->properties->get_float("delay", 1.0f, properties::make_value_updater(&built->delay));
        wave.groups.push_back(std::move(group));
    }
}

float BugArriver::weather_factor() const { return farm_.game().whether().bug_arrive(farm_.weather()); }

void BugArriver::update(float dt) {
    // A new pests key drops the rest of the running wave and its pause. The next wave can then
    // start in this same update, provided the field has no bugs.
    if (active_.key != pests_key_) {
        active_.pending.clear();
        active_.timer = 0.0f;
    }
    if (active_.pending.empty()) {
        // Bugs on the field stop the timer without restarting it: with 3 seconds left, the count
        // goes on from 3 once the field is clear.
        if (farm_.has_bugs())
            return;
        active_.timer -= dt;
        if (active_.timer <= 0.0f)
            start_next_wave();
        return;
    }
    serve(active_.pending.front(), dt);
}

void BugArriver::serve(Group& group, float dt) {
    // An emptied group stays at the front while its pause runs. pop_front destroys the object that
    // group refers to, so nothing may use it after that.
    if (group.bugs.empty()) {
        group.delay -= dt;
        if (group.delay <= 0.0f) {
            active_.pending.pop_front();
            ++groups_released_;
        }
        return;
    }
    const math::Point2I position = random_arrive_position();
    const WayMap& map = farm_.way_map();
    // On a blocked cell nothing is released and no name is drawn; the next update draws a position
    // afresh.
    if (map.is_passable(map.node_at(position))) {
        // The drawn entry is removed, so a type listed twice is released twice. The name is copied
        // first because erase destroys the entry.
        const std::size_t drawn = static_cast<std::size_t>(game_random().next()) % group.bugs.size();
        const std::string name = group.bugs[drawn];
        group.bugs.erase(group.bugs.begin() + static_cast<std::ptrdiff_t>(drawn));
        farm_.spawn_bug(name, position);
    }
    // Reached with an empty list only in the update that released the last bug, so the factor is
    // applied once: a delay of 2 with a factor of 1.5 becomes 3. A group that had no bugs from the
    // start keeps its plain delay.
    if (group.bugs.empty())
        group.delay *= weather_factor();
}

void BugArriver::start_next_wave() {
    if (waves_.empty())
        return;
    const auto count = static_cast<std::int32_t>(waves_.size());
    current_wave_ = -1;
    // Looks at each wave at most once, beginning at next_wave_. With keys a, b, a, the pests key a
    // and next_wave_ 1, it skips wave 1, takes wave 2 and leaves next_wave_ at 3, which wraps to 0
    // next time.
    for (std::int32_t tried = 0; tried < count && current_wave_ < 0; ++tried) {
        // The index can also come unchecked from a record, so values out of range on either side
        // start again at 0.
        if (next_wave_ >= count || next_wave_ < 0)
            next_wave_ = 0;
        if (waves_[static_cast<std::size_t>(next_wave_)]->key == pests_key_)
            current_wave_ = next_wave_;
        ++next_wave_;
    }
    // No wave has the pests key: active_ stays as it was, current_wave_ stays -1, and update
    // searches again while the field is clear.
    if (current_wave_ < 0)
        return;
    const Wave& wave = *waves_[static_cast<std::size_t>(current_wave_)];
    // This is the pause after the wave, not before it; update leaves it untouched until the
    // pending groups are gone.
    active_.timer = wave.delay;
    active_.key = wave.key;
    active_.pending.clear();
    for (const std::shared_ptr<Group>& group : wave.groups) {
        // The copy leaves out the property holder, since its updaters write to the definition and
        // not to this group.
        Group copy;
        copy.bugs = group->bugs;
        copy.delay = group->delay;
        active_.pending.push_back(std::move(copy));
    }
    active_.timer *= weather_factor();
    groups_released_ = 0;
}

void BugArriver::on_day_start() {
    // Only the front group loses its pause; bugs it still holds are released first, and later
    // groups keep their delays.
    if (!active_.pending.empty())
        active_.pending.front().delay = 0.0f;
    active_.timer = 0.0f;
}

std::set<std::string> BugArriver::bug_names() const {
    std::set<std::string> names;
    for (const std::shared_ptr<Wave>& wave : waves_) {
        if (wave->key != pests_key_)
            continue;
        for (const std::shared_ptr<Group>& group : wave->groups)
            names.insert(group->bugs.begin(), group->bugs.end());
    }
    return names;
}

math::Point2I BugArriver::random_arrive_position() const {
    // Also keeps the modulo below from dividing by zero.
    if (arrive_positions_.empty())
        return math::Point2I(0, 0);
    return arrive_positions_[static_cast<std::size_t>(game_random().next()) % arrive_positions_.size()];
}

void write_bug_arriver(io::OStream& out, const BugArriver& arriver) {
    // The order and types written here must match read_bug_arriver; a changed layout needs a
    // higher version number.
    out << BugArriver::record_version << BugArriver::active_wave_version
        << static_cast<std::int32_t>(arriver.active_.pending.size());
    for (const BugArriver::Group& group : arriver.active_.pending) {
        out << BugArriver::group_version << static_cast<std::int32_t>(group.bugs.size());
        for (const std::string& name : group.bugs)
            out << name;
        out << group.delay;
    }
    out << arriver.active_.timer << arriver.active_.key << arriver.next_wave_ << arriver.pests_key_
        << arriver.groups_released_ << arriver.current_wave_;
}

void read_bug_arriver(io::IStream& in, BugArriver& arriver) {
    arriver.load();
    std::int32_t version = 0;
    std::int32_t active_version = 0;
    std::int32_t count = 0;
    if (!read_record_version(in, arriver_record, BugArriver::record_version, version))
        return;
    if (!read_record_version(in, "Active bug wave", BugArriver::active_wave_version, active_version))
        return;
    // Twelve bytes is the least a group takes: an int32 version, an int32 name count and a float32
    // delay.
    if (!read_record_count(in, "Bug wave groups", BugArriver::max_groups, 12, count))
        return;
    // Everything is read into locals and handed over only at the end, so a record that fails
    // halfway leaves no partial progress.
    BugArriver::ActiveWave active;
    for (std::int32_t i = 0; i < count; ++i) {
        BugArriver::Group group;
        std::int32_t group_version = 0;
        std::int32_t names = 0;
        if (!read_record_version(in, "Bug wave group", BugArriver::group_version, group_version))
            return;
        if (!read_record_count(in, "Bug wave group names", BugArriver::max_bugs, 4, names))
            return;
        group.bugs.resize(static_cast<std::size_t>(names));
        for (std::string& name : group.bugs) {
            if (!read_record_string(in, "Bug wave group name", BugArriver::max_text, name))
                return;
        }
        if (!read_finite_float(in, "Bug wave group delay", group.delay))
            return;
        active.pending.push_back(std::move(group));
    }
    if (!read_finite_float(in, "Bug wave timer", active.timer))
        return;
    // A version 0 active wave has no key in the record, so its key stays empty.
    if (active_version >= 1 && !read_record_string(in, "Bug wave key", BugArriver::max_text, active.key))
        return;
    std::int32_t next_wave = 0;
    in >> next_wave;
    if (in.failed())
        return;
    std::string pests_key;
    std::int32_t groups_released = 0;
    std::int32_t current_wave = 0;
    // For older records the pests key stays empty and both numbers 0. An active wave with a key is
    // then dropped by the first update, unless the same pests key is set before it.
    if (version >= 2) {
        if (!read_record_string(in, "Pests key", BugArriver::max_text, pests_key))
            return;
        in >> groups_released >> current_wave;
        if (in.failed())
            return;
    }
    arriver.active_ = std::move(active);
    arriver.next_wave_ = next_wave;
    arriver.pests_key_ = pests_key;
    arriver.groups_released_ = groups_released;
    arriver.current_wave_ = current_wave;
}

}  // namespace tovek::harvora
