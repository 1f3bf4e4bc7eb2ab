#pragma once
// The experience table of a game: the cumulative experience each level needs, from the
// "l" steps of the node "exp_levels" of the skills document, each read as its leading whole
// number. Steps 100, 200, 300 give the thresholds 100, 300, 600; levels beyond the table go on
// in steps of the last one, when that step is above 0.
//
//     ExpLevels levels;                 // from "xml/locations/skills.xml"
//     levels.level_for(650);            // 3
//     levels.threshold_for(4);          // 900
#include <cstdint>
#include <vector>

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::harvora {

class ExpLevels {
public:
    // From the cached skills document.
    ExpLevels();
    // From the node "exp_levels" of the document; without it the table is empty (every
    // experience is level 0). Every child with "l" adds its step, whatever its sign.
    explicit ExpLevels(const tandry::xml::XmlNodeReader& skills);

    // The first level whose threshold is above the experience; beyond the table, one more
    // level per last step (none when that step is 0 or below).
    int level_for(std::int32_t experience) const;
    // The experience at which the level is reached: 0 for levels of 0 and below.
    std::int32_t threshold_for(int level) const;
    const std::vector<std::int32_t>& thresholds() const { return thresholds_; }

private:
    // The last step: the difference of the last two thresholds (the only one when alone).
    std::int64_t last_step() const;

    std::vector<std::int32_t> thresholds_;
};

}  // namespace tovek::harvora
