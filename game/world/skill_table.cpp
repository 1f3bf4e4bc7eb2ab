/*
 * Turns the skill levels a player takes into factors that the rest of the game multiplies by. load
 * fills the level tables and limits; level_progress lays out the next level of each skill, and
 * apply_level feeds the steps of such an entry to add, which moves the factor and its experience
 * together. The record holds values, experience and levels taken, while tables and limits come
 * from the document. Since load empties all five maps, it has to run before read_skill_table, or
 * the restored progress is lost.
 */
#include "game/world/record_checks.h"
#include "game/world/skill_table.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "foundation/object_stream.h"
#include "foundation/stream_operators.h"
#include "game/base/item_documents.h"
#include "game/world/inventory_item.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

constexpr std::string_view product_family = "new_product_specific";
constexpr std::string_view attack_family = "attack_specific";

// A text shorter than the prefix compares unequal, so no length check is needed.
bool begins_with(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Steps that make the characteristic smaller: cheaper purchases and shorter product delays.
bool lowers(const std::string& characteristic) {
    return characteristic == "buy_goods" || characteristic == "new_product" || begins_with(characteristic, product_family);
}

// One map of the record, read whole or not at all.
template <class Value>
bool read_skill_map(io::IStream& in, std::map<std::string, Value>& out, const char* what) {
    std::int32_t count = 0;
    if (!read_record_count(in, what, SkillTable::max_entries, 8, count, false)) return false;
    // Filled aside so that a failure halfway leaves the caller's map alone.
    std::map<std::string, Value> read;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        Value value{};
        in >> key >> value;
        if (in.failed()) return false;
        if constexpr (std::is_floating_point_v<Value>) {
            // A NaN would slip past the cap in add, where every comparison with it is false, and
            // would then stay in the factor.
            if (!std::isfinite(value)) {
                in.fail(std::string("The ") + what + " of '" + key + "' is not a finite number.");
                return false;
            }
        }
        read.insert_or_assign(std::move(key), value);
    }
    out = std::move(read);
    return true;
}

}  // namespace

void SkillTable::load(const tandry::xml::XmlNodeReader& document) {
    values_.clear();
    level_tables_.clear();
    levels_taken_.clear();
    limits_.clear();
    experience_.clear();
    if (const auto skills = document.find_node("character/skills")) {
        for (const auto& skill : skills->children) {
            // The zero entry matters: can_level_up and level_progress walk levels_taken_, so a
            // skill without one would not be offered.
            levels_taken_[skill->name] = 0;
            std::vector<SkillSteps>& levels = level_tables_[skill->name];
            for (const auto& level : skill->children) {
                SkillSteps steps;
                for (const auto& characteristic : level->children) {
                    if (const std::optional<float> k = float_attribute(*characteristic, "k"))
                        steps[characteristic->name] = *k;
                }
                // A level without readable steps is still stored, because a level's position in
                // the vector is its number.
                levels.push_back(std::move(steps));
            }
        }
    }
    if (const auto limits = document.find_node("character/skill_limits")) {
        for (const auto& attribute : limits->attributes) {
            if (const std::optional<float> limit = float_attribute(*limits, attribute.name()))
                limits_[attribute.name()] = *limit;
        }
    }
}

float SkillTable::value(const std::string& characteristic) const {
    const auto found = values_.find(characteristic);
    return found == values_.end() ? 1.0f : found->second;
}

// Members of a family share one limit: "attack_specific_ant" is looked up as "attack_specific",
// while plain "attack" keeps its own name. The null result lets callers tell a missing limit from
// a limit of 0.
const float* SkillTable::limit_entry(const std::string& characteristic) const {
    std::string key = characteristic;
    if (begins_with(characteristic, product_family))
        key = product_family;
    else if (begins_with(characteristic, attack_family))
        key = attack_family;
    const auto found = limits_.find(key);
    return found == limits_.end() ? nullptr : &found->second;
}

float SkillTable::limit(const std::string& characteristic) const {
    const float* entry = limit_entry(characteristic);
    return entry ? *entry : 0.0f;
}

float SkillTable::normalized(const std::string& characteristic, float amount) const {
    const float* entry = limit_entry(characteristic);
    if (entry == nullptr) return 0.0f;
    return std::clamp(amount / *entry, 0.0f, 1.0f);
}

// Measures the experience, not the factor, so a characteristic that sinks and one that rises both
// run from 0 to 1.
float SkillTable::progress(const std::string& characteristic) const {
    const auto found = experience_.find(characteristic);
    return found == experience_.end() ? 0.0f : normalized(characteristic, found->second);
}

// The tolerance absorbs float rounding, as steps added one by one may miss the limit by a hair. A
// characteristic that has never been stepped has no experience entry and is not maxed.
bool SkillTable::is_maxed(const std::string& characteristic) const {
    const auto found = experience_.find(characteristic);
    return found != experience_.end() && std::fabs(found->second - limit(characteristic)) < 0.0005f;
}

// Experience sums the sizes of the steps whatever their direction; once it passes the limit, both
// numbers are set from the limit. With a "buy_goods" limit of 0.3 and experience 0.25, a step of
// 0.1 takes the factor from 0.75 to 0.65 and experience to 0.35, then the cap makes them 0.7 and
// 0.3. Without a limit the cap is 0, so the factor returns to 1.0.
void SkillTable::add(const std::string& characteristic, float step) {
    if (lowers(characteristic)) step = -step;
    float& current = values_.try_emplace(characteristic, 1.0f).first->second;
    current += step;
    float& gained = experience_.try_emplace(characteristic, 0.0f).first->second;
    gained += std::fabs(step);
    const float cap = limit(characteristic);
    if (cap < gained) {
        if (step > 0.0f) {
            gained = cap;
            current = 1.0f + gained;
        } else if (step < 0.0f) {
            gained = cap;
            current = 1.0f - gained;
        }
    }
}

std::int32_t SkillTable::level(const std::string& skill) const {
    const auto found = levels_taken_.find(skill);
    return found == levels_taken_.end() ? 0 : found->second;
}

bool SkillTable::can_level_up() const {
    for (const auto& [skill, taken] : levels_taken_) {
        const auto table = level_tables_.find(skill);
        // Compared as signed 64-bit numbers, so a negative level from a record is not turned into
        // a huge unsigned one.
        if (table != level_tables_.end() && static_cast<std::int64_t>(table->second.size()) > taken) return true;
    }
    return false;
}

// For example, with two levels of 0.1 on one characteristic limited to 0.2 and one level taken,
// before is 0.1, after 0.2 and range 0.2, giving progress 0.5 and next progress 1.0.
void SkillTable::level_progress(std::map<std::string, SkillLevelProgress>& out) const {
    out.clear();
    for (const auto& [skill, taken] : levels_taken_) {
        const auto table = level_tables_.find(skill);
        if (table == level_tables_.end()) continue;
        const std::vector<SkillSteps>& levels = table->second;
        const auto n = static_cast<std::int64_t>(levels.size());
        SkillLevelProgress entry;
        entry.name = skill;
        entry.level = taken;
        // Keeps the loop below inside the table when the level taken lies outside it, as a saved
        // game may hold more levels than the document now lists.
        const std::int64_t counted = std::clamp<std::int64_t>(taken, 0, n);
        float before = 0.0f;
        for (std::int64_t i = 0; i < counted; ++i)
            for (const auto& [name, k] : levels[static_cast<std::size_t>(i)]) before += k;
        float after = before;
        if (taken >= 0 && taken < n) {
            entry.next_steps = levels[static_cast<std::size_t>(taken)];
            for (const auto& [name, k] : entry.next_steps) after += k;
        }
        // A set, so that a characteristic moved by several levels adds its limit to the range
        // once.
        std::set<std::string> characteristics;
        for (const SkillSteps& steps : levels)
            for (const auto& [name, k] : steps) characteristics.insert(name);
        float range = 0.0f;
        for (const std::string& name : characteristics)
            if (const float* entry_limit = limit_entry(name)) range += *entry_limit;
        if (range != 0.0f) {
            entry.progress = before / range;
            entry.next_progress = after / range;
        }
        out.emplace(skill, std::move(entry));
    }
}

// The steps come from the entry and not from the tables, so use one made by level_progress after
// the last level was taken; an older one would pay the same steps again.
void SkillTable::apply_level(const SkillLevelProgress& entry) {
    for (const auto& [characteristic, k] : entry.next_steps) add(characteristic, k);
    ++levels_taken_.try_emplace(entry.name, 0).first->second;
}

void write_skill_table(io::OStream& out, const SkillTable& table) {
    out << SkillTable::record_version << table.values_ << table.experience_ << table.levels_taken_;
}

void read_skill_table(io::IStream& in, SkillTable& table) {
    std::int32_t version = 0;
    if (!read_record_version(in, "skill table", SkillTable::record_version, version)) return;
    std::map<std::string, float> values;
    std::map<std::string, float> experience;
    std::map<std::string, std::int32_t> levels;
    // All three maps must be read before any is replaced, since values and experience have to stay
    // in step with each other.
    if (!read_skill_map(in, values, "skill value") || !read_skill_map(in, experience, "skill experience") ||
        !read_skill_map(in, levels, "skill level"))
        return;
    table.values_ = std::move(values);
    table.experience_ = std::move(experience);
    table.levels_taken_ = std::move(levels);
}

}  // namespace tovek::harvora
