/*
 * Counts events down through lists of steps and collects the gains of the steps that are used up.
 * load() fills the lists from a document, count_event() works on the front step of one list, and
 * the gains wait until take_gained_skills() hands them over. The record functions store the
 * remaining steps together with the gains not yet taken, so a restored game goes on in the middle
 * of a step.
 */
#include "game/world/skill_events.h"

#include <cmath>

#include "foundation/object_stream.h"
#include "game/base/item_documents.h"
#include "game/world/record_checks.h"
#include "game/world/skill_table.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

bool read_events_limited(io::IStream& in, std::int32_t& count, const char* what, bool marker_allowed) {
    // Each unit counted here holds at least one 32-bit value (a gain's float, an event's step
    // count, a step's version), so 4 bytes is a floor. With 20 bytes left, a count of 6 is
    // refused.
    return read_record_count(in, what, SkillEvents::max_entries, 4, count, marker_allowed);
}

// Unlike read_finite_float, this writes to value even when it then fails, so callers pass locals
// that they drop on false.
bool read_finite(io::IStream& in, float& value, const std::string& what) {
    in >> value;
    if (in.failed())
        return false;
    if (std::isfinite(value))
        return true;
    in.fail("The " + what + " is not a finite number.");
    return false;
}

bool read_gains(io::IStream& in, std::map<std::string, float>& gains) {
    std::int32_t count = 0;
    if (!read_events_limited(in, count, "gain count", false))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        float value = 0.0f;
        in >> key;
        if (in.failed() || !read_finite(in, value, "gain of '" + key + "'"))
            return false;
        // A key that occurs twice in a record keeps its last value, whereas load() adds repeated
        // gains together.
        gains.insert_or_assign(std::move(key), value);
    }
    return true;
}

void write_gains(io::OStream& out, const std::map<std::string, float>& gains) {
    out << static_cast<std::int32_t>(gains.size());
    for (const auto& [key, value] : gains)
        out << key << value;
}

}  // namespace

void SkillEvents::load(const tandry::xml::XmlNodeReader& document) {
    // Only the steps are replaced; gains already earned and not yet taken stay.
    events_.clear();
    const auto node = document.find_node("character/events");
    if (!node)
        return;
    for (const auto& event : node->children) {
        // Events of the same name share one list, the later steps following the earlier ones.
        std::list<SkillEventStep>& steps = events_[event->name];
        for (const auto& step_node : event->children) {
            SkillEventStep step;
            // A step without a value starts at 0, so the first event counted on it completes it.
            step.count = float_attribute(*step_node, "value").value_or(0.0f);
            for (const auto& gain : step_node->children)
                if (const auto k = float_attribute(*gain, "k"))
                    step.gains[gain->name] += *k;
            steps.push_back(std::move(step));
        }
    }
}

void SkillEvents::count_event(const SkillTable& skills, const std::string& key, const std::string& fallback) {
    auto found = events_.find(key);
    // A key without steps gets its own copy of the fallback's list, so counting it down leaves the
    // fallback intact for other keys. Since a finished key is erased below, its next event starts
    // a new copy, until the skill is maxed.
    if (found == events_.end() && !skills.is_maxed(key)) {
        const auto generic = events_.find(fallback);
        if (generic == events_.end())
            return;
        found = events_.emplace(key, generic->second).first;
    }
    if (found == events_.end())
        return;
    std::list<SkillEventStep>& steps = found->second;
    if (!steps.empty()) {
        SkillEventStep& step = steps.front();
        step.count -= 1.0f;
        // A count of 2.5 goes 1.5, 0.5, -0.5 and completes on the third event; the excess is not
        // carried into the next step. One call completes one step at most.
        if (step.count <= 0.0f) {
            float& gain = gained_[key];
            // The amounts are summed under the event's key and not under the gains' own names:
            // gains of 1 and 2 add 3 to gained_[key].
            for (const auto& [name, amount] : step.gains)
                gain += amount;
            steps.pop_front();
        }
    }
    if (steps.empty())
        events_.erase(found);
}

bool SkillEvents::take_gained_skills(std::map<std::string, float>& out) {
    if (gained_.empty())
        return false;
    out = std::move(gained_);
    // A moved-from map has no guaranteed content, so it is cleared to make the next call answer
    // false until something new is gained.
    gained_.clear();
    return true;
}

// The order here must match read_skill_events: version, gains, number of events, then for each
// event its key, step count and steps, each step with its own version.
void write_skill_events(io::OStream& out, const SkillEvents& events) {
    out << SkillEvents::record_version;
    write_gains(out, events.gained_);
    out << static_cast<std::int32_t>(events.events_.size());
    for (const auto& [key, steps] : events.events_) {
        out << key << static_cast<std::int32_t>(steps.size());
        for (const SkillEventStep& step : steps) {
            out << SkillEvents::record_version << step.count;
            write_gains(out, step.gains);
        }
    }
}

void read_skill_events(io::IStream& in, SkillEvents& events) {
    std::int32_t version = 0;
    if (!read_record_version(in, "skill events", SkillEvents::record_version, version))
        return;
    std::map<std::string, float> gained;
    if (!read_gains(in, gained))
        return;
    std::int32_t keys = 0;
    if (!read_events_limited(in, keys, "event count", false))
        return;
    std::map<std::string, std::list<SkillEventStep>> read_events;
    for (std::int32_t i = 0; i < keys; ++i) {
        std::string key;
        in >> key;
        std::int32_t count = 0;
        // Of the counts in this record, only the step count may be preceded by the -2 marker.
        if (in.failed() || !read_events_limited(in, count, "step count", true))
            return;
        std::list<SkillEventStep>& steps = read_events[key];
        for (std::int32_t k = 0; k < count; ++k) {
            SkillEventStep step;
            std::int32_t step_version = 0;
            if (!read_record_version(in, "skill event step", SkillEvents::record_version, step_version) ||
                !read_finite(in, step.count, "count of a step of '" + key + "'") || !read_gains(in, step.gains))
                return;
            steps.push_back(std::move(step));
        }
    }
    // Both maps are replaced only after the whole record was read, so a failure part way leaves
    // events as they were.
    events.gained_ = std::move(gained);
    events.events_ = std::move(read_events);
}

}  // namespace tovek::harvora
