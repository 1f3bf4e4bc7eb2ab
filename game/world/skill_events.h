#pragma once
// The schedules by which things the player does on the farm (bugs killed, products harvested)
// grow the character's special skills, and the gains not yet taken. A new game reads the
// schedules from "character/events" of the skills document; the saved game keeps where they
// stand. The farms' SkillEventCounter counts into it: every product harvested from a planted
// vegetation counts "new_product_specific_<vegetation>" (a kind without a schedule of its own
// runs a fresh copy of "gather_product"), and every bug killed on a farm counts
// "attack_specific_<bug>" (likewise with "kill_bugs_specific").
//
//     SkillEvents events;
//     events.load(*skills_document());
//     events.count_event(game.skills(), "attack_specific_ant", SkillEvents::bug_fallback);
//     std::map<std::string, float> gains;
//     if (events.take_gained_skills(gains)) ...
//
// Record: int32 0; the gains (int32 count, then per key the string and a float32); the
// schedules (int32 count, then per key the string and its steps: int32 count (-2 announces the
// real count), then per step int32 0, the count as float32 and its gains as above).
#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::harvora {

class SkillTable;

struct SkillEventStep {
    // Occurrences still needed before the step pays.
    float count = 0.0f;
    // Named amounts; their sum is what the step pays.
    std::map<std::string, float> gains;

    friend bool operator==(const SkillEventStep&, const SkillEventStep&) = default;
};

class SkillEvents {
public:
    static constexpr const char* bug_prefix = "attack_specific_";
    static constexpr const char* bug_fallback = "kill_bugs_specific";
    static constexpr const char* product_prefix = "new_product_specific_";
    static constexpr const char* product_fallback = "gather_product";

    static constexpr std::int32_t record_version = 0;
    // Most keys, steps of a key and gains of a step a record may hold.
    static constexpr std::int32_t max_entries = 65536;

    SkillEvents() = default;

    // Replaces the schedules by those of "character/events": each child is an event key, each
    // of its children a step ("value": the count, 0 when absent), each child of a step with a
    // "k" a gain, added up by name.
    void load(const tandry::xml::XmlNodeReader& document);

    // Counts one occurrence of the event key: a key without steps copies the fallback's steps
    // unless the skill of the key is maxed; the first step counts down and, at 0 or below,
    // pays the sum of its gains into the key's gain and goes; a key without steps left goes.
    void count_event(const SkillTable& skills, const std::string& key, const std::string& fallback);

    // False (out untouched) without gains; else out becomes the gains, which are taken.
    bool take_gained_skills(std::map<std::string, float>& out);

    const std::map<std::string, float>& gained() const { return gained_; }
    const std::map<std::string, std::list<SkillEventStep>>& events() const { return events_; }

private:
    friend void write_skill_events(io::OStream& out, const SkillEvents& events);
    friend void read_skill_events(io::IStream& in, SkillEvents& events);

    std::map<std::string, float> gained_;
    std::map<std::string, std::list<SkillEventStep>> events_;
};

void write_skill_events(io::OStream& out, const SkillEvents& events);
// Replaces both maps; a damaged record (count beyond the data, a number that is
// not finite) fails the stream and changes nothing.
void read_skill_events(io::IStream& in, SkillEvents& events);

}  // namespace tovek::harvora
