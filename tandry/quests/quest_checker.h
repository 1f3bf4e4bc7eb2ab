#pragma once
// Finds the mistakes of a quest document that would make its quests misbehave in play: unknown
// commands, missing parameters, names of quests and sub-quests that do not exist, dialogues
// that cannot be walked to their end. Each problem names the file, quest, sub-quest and
// command it was found at.
//
//     QuestChecker checker;                                   // knows the framework's commands
//     checker.add_action("add_items", {"name"}, check_item_name);
//     checker.add_condition("have_mark", {"mark"});
//     log_quest_problems(checker.check(registry, "xml/locations/location_1_quests.xml"));
//
// The game adds the commands it runs, with their required parameters and, where a command
// needs more, a rule of its own.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tandry/quests/quest_command.h"

namespace tovek::tandry::xml {
class XmlNodeReader;
}

namespace tovek::tandry::quests {

class Quest;
class QuestDialog;
class QuestRegistry;
class SubQuest;

struct QuestProblem {
    std::string file;
    std::string quest;      // empty for a problem of the whole document
    std::string sub_quest;  // empty outside a sub-quest
    std::string command;    // empty when no command is at fault
    std::string message;

    // "Quest document 'F', quest 'Q', sub-quest 'S', command 'C': message", leaving out the
    // places that are empty.
    std::string text() const;
    friend bool operator==(const QuestProblem&, const QuestProblem&) = default;
};

// Where a command stands, for rules that look around it.
struct QuestCommandPlace {
    const QuestRegistry& registry;
    const Quest& quest;
    const SubQuest* sub_quest = nullptr;  // null for an enable condition
    QuestCommandKind kind = QuestCommandKind::action;
};

// Adds a message for each further problem of the command.
using QuestCommandRule = std::function<void(const QuestCommand& command, const QuestCommandPlace& place,
                                            std::vector<std::string>& messages)>;

class QuestChecker {
public:
    // Knows the actions and the condition the framework runs itself.
    QuestChecker();

    // A command the game runs, with the parameters it cannot do without and a rule of its own.
    // A second call for a name adds to the first.
    void add_action(const std::string& name, const std::vector<std::string>& required = {}, QuestCommandRule rule = {});
    void add_condition(const std::string& name, const std::vector<std::string>& required = {},
                       QuestCommandRule rule = {});

    // The problems of the registry's quests in name order, each once.
    std::vector<QuestProblem> check(const QuestRegistry& registry, const std::string& file) const;
    // Reads the document into a registry of its own first; a document that cannot be read or
    // has no "quests" element is one problem.
    std::vector<QuestProblem> check_document(const std::string& path) const;
    std::vector<QuestProblem> check_document(const xml::XmlNodeReader& document, const std::string& file) const;

private:
    struct CommandSpec {
        std::vector<std::string> required;
        std::vector<QuestCommandRule> rules;
    };
    using Specs = std::map<std::string, CommandSpec>;
    class Walk;

    static void add_spec(Specs& specs, const std::string& name, const std::vector<std::string>& required,
                         QuestCommandRule rule);

    Specs actions_;
    Specs conditions_;
};

// Writes each problem as one warning line of the log.
void log_quest_problems(const std::vector<QuestProblem>& problems);

}  // namespace tovek::tandry::quests
