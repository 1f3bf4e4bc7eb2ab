/*
 * Reads a command's string parameters as text, integer or flag. The getters share one pattern:
 * look the key up, leave the output alone when it is absent, convert otherwise.
 */
#include "tandry/quests/quest_command.h"

namespace tovek::tandry::quests {

int quest_int_value(const std::string& text) {
    constexpr long long limit = 2147483647;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping after each digit keeps the next step far inside long long: "99999999999"
        // reaches 9999999999, is cut to 2147483647, then grows to 21474836479 and is cut again.
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

bool QuestCommand::get_string(const std::string& key, std::string& out) const {
    const auto found = params.find(key);
    if (found == params.end())
        return false;
    out = found->second;
    return true;
}

bool QuestCommand::get_int(const std::string& key, int& out) const {
    const auto found = params.find(key);
    if (found == params.end())
        return false;
    out = quest_int_value(found->second);
    return true;
}

bool QuestCommand::get_bool(const std::string& key, bool& out) const {
    const auto found = params.find(key);
    if (found == params.end())
        return false;
    out = found->second == "true";
    return true;
}

}  // namespace tovek::tandry::quests
