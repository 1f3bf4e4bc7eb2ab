#pragma once
// The schedules by which things the player does on the farm (bugs killed, products harvested)
// grow the character's special skills, and the gains not yet taken. A new game reads the
// schedules from "character/events" of the skills document; the saved game keeps where they
// stand. Counting the events themselves comes with the farm's events.
//
//     SkillEvents events;
//     events.load(*skills_document());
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

struct SkillEventStep {
    // Occurrences still needed before the step pays.
    float count = 0.0f;
    // Named amounts; their sum is what the step pays.
    std::map<std::string, float> gains;

    friend bool operator==(const SkillEventStep&, const SkillEventStep&) = default;
};

class SkillEvents {
public:
    static constexpr std::int32_t record_version = 0;
    // Most keys, steps of a key and gains of a step a record may hold.
    static constexpr std::int32_t max_entries = 65536;

    SkillEvents() = default;

    // Replaces the schedules by those of "character/events": each child is an event key, each
    // of its children a step ("value": the count, 0 when absent), each child of a step with a
    // "k" a gain, added up by name.
    void load(const tandry::xml::XmlNodeReader& document);

    const std::map<std::string, float>& gained() const { return gained_; }
    const std::map<std::string, std::list<SkillEventStep>>& events() const { return events_; }

private:
    friend void write_skill_events(io::OStream& out, const SkillEvents& events);
    friend void read_skill_events(io::IStream& in, SkillEvents& events);

    std::map<std::string, float> gained_;
    std::map<std::string, std::list<SkillEventStep>> events_;
};

void write_skill_events(io::OStream& out, const SkillEvents& events);
// Replaces both maps; a damaged record (newer version, count beyond the data, a number that is
// not finite) fails the stream and changes nothing.
void read_skill_events(io::IStream& in, SkillEvents& events);

}  // namespace tovek::harvora
