/*
 * Converts between a player's total experience and level. The constructor adds up the steps of
 * "exp_levels" into running totals, and both conversions read that table without changing it. Past
 * its end, levels go on at the size of the last step.
 */
#include "game/world/exp_levels.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/log.h"
#include "game/base/data_paths.h"
#include "game/base/resource_cache.h"
#include "tandry/xml/xml_node.h"

namespace tovek::harvora {

namespace {

// Held in 64 bits so that a sum can be compared with the 32-bit limits before it is narrowed.
constexpr std::int64_t most_experience = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t least_experience = std::numeric_limits<std::int32_t>::min();

}  // namespace

ExpLevels::ExpLevels() : ExpLevels(*skills_document()) {}

ExpLevels::ExpLevels(const tandry::xml::XmlNodeReader& skills) {
    const tandry::xml::NodePtr node = skills.find_node("exp_levels");
    if (!node) {
        warning_log.default_stream() << "'" << skills_path() << "' has no 'exp_levels': every player stays at level 0"
                                     << std::endl;
        return;
    }
    std::int64_t sum = 0;
    for (const tandry::xml::NodePtr& child : node->children) {
        const tandry::xml::Attribute* step = child->find_attribute("l");
        if (step == nullptr) continue;
        // The table keeps totals, not steps: steps 100, 150 and 250 become thresholds 100, 250 and
        // 500.
        sum += step->as_int();
        if (sum > most_experience || sum < least_experience) {
            warning_log.default_stream() << "'exp_levels' of '" << skills_path()
                                         << "': the levels beyond the range of experience are left out" << std::endl;
            break;
        }
        thresholds_.push_back(static_cast<std::int32_t>(sum));
    }
    if (last_step() <= 0 && !thresholds_.empty()) {
        warning_log.default_stream() << "'exp_levels' of '" << skills_path()
                                     << "': the last step is not above 0, so no levels follow the table" << std::endl;
    }
}

// With thresholds 100, 250 and 500 this is 500 - 250 = 250. The subtraction is done in 64 bits, as
// thresholds of opposite sign could overflow 32.
std::int64_t ExpLevels::last_step() const {
    const std::size_t n = thresholds_.size();
    if (n == 0) return 0;
    return n == 1 ? thresholds_[0] : std::int64_t{thresholds_[n - 1]} - thresholds_[n - 2];
}

// The index of the first threshold above the experience is the level. With thresholds 100, 250 and
// 500, 99 gives 0 and 100 gives 1; past the table, 1000 gives 3 + (1000 - 500) / 250 = 5.
int ExpLevels::level_for(std::int32_t experience) const {
    const auto above = std::find_if(thresholds_.begin(), thresholds_.end(),
                                    [experience](std::int32_t threshold) { return experience < threshold; });
    if (above != thresholds_.end()) return static_cast<int>(above - thresholds_.begin());
    if (thresholds_.empty()) return 0;
    const std::int64_t n = static_cast<std::int64_t>(thresholds_.size());
    // The levels beyond the table are counted in last steps; a step of 0 or below counts none
    // (it would divide by 0 or count backwards).
    const std::int64_t step = last_step();
    if (step <= 0) return static_cast<int>(n);
    const std::int64_t level = n + (std::int64_t{experience} - thresholds_.back()) / step;
    return static_cast<int>(std::min<std::int64_t>(level, std::numeric_limits<int>::max()));
}

// The experience at which a level starts: in the same table level 2 gives 250 and level 5 gives
// 500 + 2 * 250 = 1000.
std::int32_t ExpLevels::threshold_for(int level) const {
    const std::int64_t n = static_cast<std::int64_t>(thresholds_.size());
    if (level <= 0 || thresholds_.empty()) return 0;
    if (level <= n) return thresholds_[static_cast<std::size_t>(level - 1)];
    // A last step below 0 counts as 0, so levels past the table then share the last threshold.
    const std::int64_t step = std::max<std::int64_t>(last_step(), 0);
    const std::int64_t threshold = thresholds_.back() + (level - n) * step;
    return static_cast<std::int32_t>(std::min(threshold, most_experience));
}

}  // namespace tovek::harvora
