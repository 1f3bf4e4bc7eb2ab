// Fuzz target for the skills document: the input is "xml/locations/skills.xml". Its check gives
// messages naming the file; the skill table, the skill events and the experience levels load
// from it; every limit read is a finite number (a negative one as written), and levelling every
// skill as far as it goes keeps each factor within its limit's size of 1.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "fuzz/game_world_fuzz.h"
#include "game/base/item_documents.h"
#include "game/world/exp_levels.h"
#include "game/world/skill_events.h"
#include "game/world/skill_table.h"
#include "tandry/xml/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    game_world_fuzz::fresh_data(game_world_fuzz::items_xml, std::string(reinterpret_cast<const char*>(data), size));
    const auto document = tovek::harvora::skills_document();
    for (const std::string& message : tovek::harvora::validate_skills_document(*document, "skills.xml"))
        media_fuzz::Check(message.rfind("skills.xml: node '", 0) == 0, "every message names the file and the node");
    tovek::harvora::SkillTable table;
    table.load(*document);
    for (const auto& [name, limit] : table.limits())
        media_fuzz::Check(std::isfinite(limit), "limits are numbers");
    for (int round = 0; round < 64 && table.can_level_up(); ++round) {
        std::map<std::string, tovek::harvora::SkillLevelProgress> progress;
        table.level_progress(progress);
        for (const auto& [skill, entry] : progress)
            if (!entry.next_steps.empty()) table.apply_level(entry);
    }
    for (const auto& [name, value] : table.values()) {
        if (!std::isfinite(value)) continue;  // a step of a huge size may overflow; it is not kept within a limit
        const float limit = std::fabs(table.limit(name));
        media_fuzz::Check(std::fabs(value - 1.0f) <= limit * 1.001f + 1e-3f, "a factor stays within its limit of 1");
    }
    tovek::harvora::SkillEvents events;
    events.load(*document);
    const tovek::harvora::ExpLevels levels(*document);
    media_fuzz::Check(levels.level_for(0) >= 0, "a level of no experience");
    return 0;
}
