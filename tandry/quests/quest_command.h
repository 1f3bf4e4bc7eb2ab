#pragma once
// One condition or action of a quest: a name (the XML element's) and string parameters (its
// attributes). The quest framework runs a few commands itself and hands every other one to the
// game through QuestsEvents.
//
//     QuestCommand command{"add_items", {{"name", "money"}, {"count", "50"}}};
//     int count = 1;
//     command.get_int("count", count);   // 50; count stays 1 when the parameter is absent
#include <map>
#include <string>

namespace tovek::tandry::quests {

struct QuestCommand {
    std::string name;
    std::map<std::string, std::string> params;

    // Each getter answers whether the parameter is present; the output changes only then.
    bool get_string(const std::string& key, std::string& out) const;
    // An optional sign and the leading decimal digits (0 when there are none), held to
    // -2147483647 .. 2147483647 however many digits follow.
    bool get_int(const std::string& key, int& out) const;
    // True only for the exact text "true".
    bool get_bool(const std::string& key, bool& out) const;

    friend bool operator==(const QuestCommand&, const QuestCommand&) = default;
};

enum class QuestCommandKind { action, condition };

// The reading get_int applies to a text.
int quest_int_value(const std::string& text);

}  // namespace tovek::tandry::quests
