#pragma once
// The skills of the player's character and of the farm hand. A skill is what the player picks
// on the level-up screen (one skill point, one level); each level moves one or more
// characteristics ("buy_goods", "attack", ...) by its step k. A characteristic is a factor
// that starts at 1.0 and moves by the steps it gets, never further from 1.0 than its limit.
// The families "new_product_specific_<vegetation>" and "attack_specific_<bug>" use the limits
// "new_product_specific" and "attack_specific".
//
//     SkillTable skills;
//     skills.load(*skills_document());
//     float price_factor = skills.value("buy_goods");   // 1.0 until a level moves it
//     std::map<std::string, SkillLevelProgress> progress;
//     skills.level_progress(progress);
//     skills.apply_level(progress.at("trade"));
//
// Record: int32 0, then the values (string, float32), the experience (string, float32) and the
// levels taken (string, int32), each an int32 count followed by its entries in key order.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovek::io {
class IStream;
class OStream;
}  // namespace tovek::io

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::harvora {

using SkillSteps = std::map<std::string, float>;

struct SkillLevelProgress {
    std::string name;
    std::int32_t level = 0;
    // The steps of the next level; empty when every level is taken.
    SkillSteps next_steps;
    // The share of the skill's range reached with the levels taken, and after the next one.
    // A skill none of whose characteristics has a limit has no range: both are 0, so the
    // level-up screen treats it as learned.
    float progress = 0.0f;
    float next_progress = 0.0f;
};

class SkillTable {
public:
    static constexpr std::int32_t record_version = 0;
    // Most entries one map of the record may hold.
    static constexpr std::int32_t max_entries = 65536;

    SkillTable() = default;

    // Empties every map, then reads the levels and limits of the skills document (a missing node
    // leaves its maps empty; a characteristic without a readable "k" is skipped).
    void load(const tandry::xml::XmlNodeReader& document);

    float value(const std::string& characteristic) const;
    float limit(const std::string& characteristic) const;
    float normalized(const std::string& characteristic, float amount) const;
    float progress(const std::string& characteristic) const;
    bool is_maxed(const std::string& characteristic) const;
    void add(const std::string& characteristic, float step);
    std::int32_t level(const std::string& skill) const;
    bool can_level_up() const;
    void level_progress(std::map<std::string, SkillLevelProgress>& out) const;
    void apply_level(const SkillLevelProgress& entry);

    const std::map<std::string, float>& values() const { return values_; }
    const std::map<std::string, std::vector<SkillSteps>>& level_tables() const { return level_tables_; }
    const std::map<std::string, std::int32_t>& levels_taken() const { return levels_taken_; }
    const std::map<std::string, float>& limits() const { return limits_; }
    const std::map<std::string, float>& experience() const { return experience_; }

private:
    friend void write_skill_table(io::OStream& out, const SkillTable& table);
    friend void read_skill_table(io::IStream& in, SkillTable& table);

    // The limit entry that applies to the characteristic, or null.
    const float* limit_entry(const std::string& characteristic) const;

    std::map<std::string, float> values_;
    std::map<std::string, std::vector<SkillSteps>> level_tables_;
    std::map<std::string, std::int32_t> levels_taken_;
    std::map<std::string, float> limits_;
    std::map<std::string, float> experience_;
};

void write_skill_table(io::OStream& out, const SkillTable& table);
// Replaces the values, experience and levels taken; a damaged record (a count
// beyond the data, a value that is not finite) fails the stream and changes nothing.
void read_skill_table(io::IStream& in, SkillTable& table);

}  // namespace tovek::harvora
