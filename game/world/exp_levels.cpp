#include "game/world/exp_levels.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <string>

#include "foundation/log.h"
#include "game/base/data_paths.h"
#include "game/base/resource_cache.h"
#include "tandry/xml/xml_node.h"
#include "tandry/xml/xml_text.h"

namespace tovek::harvora {

namespace {

constexpr std::int64_t most_experience = std::numeric_limits<std::int32_t>::max();

// A whole number above 0 (blanks around it allowed), or nothing.
bool read_step(const std::wstring& text, std::int64_t& step) {
    std::size_t begin = text.find_first_not_of(L" \t\r\n");
    std::size_t end = text.find_last_not_of(L" \t\r\n");
    if (begin == std::wstring::npos) return false;
    step = 0;
    for (std::size_t i = begin; i <= end; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
        step = step * 10 + (text[i] - L'0');
        if (step > most_experience) return false;
    }
    return step > 0;
}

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
        const tandry::xml::Attribute* step_text = child->find_attribute("l");
        if (step_text == nullptr) continue;
        std::int64_t step = 0;
        if (!read_step(step_text->value(), step)) {
            warning_log.default_stream() << "'exp_levels' of '" << skills_path() << "': the step '"
                                         << tandry::narrow_text(step_text->value())
                                         << "' is not a whole number above 0 and is skipped" << std::endl;
            continue;
        }
        if (sum + step > most_experience) {
            warning_log.default_stream() << "'exp_levels' of '" << skills_path()
                                         << "': the levels beyond the largest experience are left out" << std::endl;
            break;
        }
        sum += step;
        thresholds_.push_back(static_cast<std::int32_t>(sum));
    }
}

std::int64_t ExpLevels::last_step() const {
    const std::size_t n = thresholds_.size();
    return n == 1 ? thresholds_[0] : std::int64_t{thresholds_[n - 1]} - thresholds_[n - 2];
}

int ExpLevels::level_for(std::int32_t experience) const {
    const auto above = std::upper_bound(thresholds_.begin(), thresholds_.end(), experience);
    if (above != thresholds_.end()) return static_cast<int>(above - thresholds_.begin());
    if (thresholds_.empty()) return 0;
    const std::int64_t n = static_cast<std::int64_t>(thresholds_.size());
    const std::int64_t level = n + (std::int64_t{experience} - thresholds_.back()) / last_step();
    return static_cast<int>(std::min<std::int64_t>(level, std::numeric_limits<int>::max()));
}

std::int32_t ExpLevels::threshold_for(int level) const {
    const std::int64_t n = static_cast<std::int64_t>(thresholds_.size());
    if (level <= 0 || thresholds_.empty()) return 0;
    if (level <= n) return thresholds_[static_cast<std::size_t>(level - 1)];
    const std::int64_t threshold = thresholds_.back() + (level - n) * last_step();
    return static_cast<std::int32_t>(std::min(threshold, most_experience));
}

}  // namespace tovek::harvora
